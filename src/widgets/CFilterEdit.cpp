#include "widgets/CFilterEdit.h"

#include "widgets/FocusSink.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <string_view>

namespace mivo {
namespace {

// What each mode lets through besides the blank; every other printable character is refused.
std::string_view passesFor(std::uint8_t mode) {
    switch (mode) {
    case 0:
        return ".0123456789FKOfko";
    case 1:
        return ".0123456789Kk";
    case 2:
    case 4:
    case 7:
    case 8:
    case 9:
        return ".0123456789";
    case 3:
    case 6:
        return "-.0123456789";
    default:
        return {};
    }
}

} // namespace

bool filterRefuses(std::uint8_t filterMode, char32_t character) {
    if (character < 0x21 || character > 0x7E) {
        return false;
    }
    const char c = static_cast<char>(character);
    if (filterMode == 5) {
        return c == '(' || c == ')';
    }
    if (filterMode > 9) {
        return false;
    }
    return passesFor(filterMode).find(c) == std::string_view::npos;
}

CFilterEdit::CFilterEdit(QWidget* parent) : QLineEdit(parent) {}

void CFilterEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (typed.size() == 1 && filterRefuses(filterMode_, typed.at(0).unicode())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CFilterEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Text an input method commits goes through the same filter as typed keys.
    const QString committed = event->commitString();
    QString kept;
    for (const QChar c : committed) {
        if (!filterRefuses(filterMode_, c.unicode())) {
            kept += c;
        }
    }
    if (kept == committed) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->accept();
}

void CFilterEdit::keyReleaseEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        // The view above the page takes the focus so that the page commits.
        if (QWidget* target = focusSinkOf(this)) {
            target->setFocus(Qt::OtherFocusReason);
        } else {
            clearFocus();
        }
        event->accept();
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

void CFilterEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason) {
        emit focusLost();
    }
}

void CFilterEdit::contextMenuEvent(QContextMenuEvent* event) {
    // Outside Windows the menu opens on the press, before any release: select first, so that
    // the menu's commands act on the whole value.
    if (event->reason() == QContextMenuEvent::Mouse) {
        setFocus(Qt::MouseFocusReason);
        selectAll();
    }
    QLineEdit::contextMenuEvent(event);
}

void CFilterEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
    }
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        selectAll();
    }
}

} // namespace mivo
