#include "app/CMivoView.h"

#include "pages/ParameterPage.h"
#include "widgets/CHoverButton.h"
#include "widgets/KeyboardAccess.h"
#include "widgets/WheelWithFocus.h"

#include <QApplication>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <vector>

namespace mivo {

void CMivoView::setUpKeyboard() {
    // Buttons and faders take Tab on every platform, not only where the style offers it.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setFocusPolicy(Qt::StrongFocus);
        if (qobject_cast<CHoverButton*>(b) == nullptr) {
            pressOnEnter(b);
        }
    }
    for (QSlider* s : findChildren<QSlider*>()) {
        s->setFocusPolicy(Qt::StrongFocus);
        takeWheelOnlyWithFocus(s);
    }
    // The command row, the page row, then each page group by group; Tab skips hidden pages.
    std::vector<QWidget*> chain;
    for (const auto& [id, button] : commandButtons_) {
        (void)id;
        chain.push_back(button);
    }
    std::sort(chain.begin(), chain.end(),
              [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    chain.insert(chain.end(), pageButtons_.begin(), pageButtons_.end());
    for (ParameterPage* p : pages_) {
        const std::vector<QWidget*> controls = groupOrder(p);
        chain.insert(chain.end(), controls.begin(), controls.end());
    }
    chainTabOrder(chain);
    new FocusFrame(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == this && old != nullptr && isAncestorOf(old)) {
            handedFocus_ = old;
        }
    });
}

bool CMivoView::focusNextPrevChild(bool next) {
    if (hasFocus() && handedFocus_ != nullptr && handedFocus_->isVisible()) {
        // The neighbour of the box in the chain, without the box taking the focus again (which
        // would commit it once more on leaving).
        QWidget* w = handedFocus_;
        do {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        } while (w != handedFocus_ && !(isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
                                        (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus));
        if (w != handedFocus_) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

} // namespace mivo
