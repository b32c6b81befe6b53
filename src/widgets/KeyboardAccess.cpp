/*
 * Makes a page usable from the keyboard: Enter clicks buttons, Tab follows the positions on
 * screen, and a frame marks the focused control. The ordering functions read the current geometry,
 * so the layout must be in place before they run; their result is what chainTabOrder() takes. The
 * frame is driven by the application's focus signal and by an event filter on the control it
 * currently surrounds.
 */
#include "widgets/KeyboardAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace mivo {
namespace {

class EnterPresses : public QObject {
public:
    // The button is the parent, so it deletes this filter and pressOnEnter() need not keep the
    // pointer.
    explicit EnterPresses(QAbstractButton* button) : QObject(button), button_(button) {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Repeats from a held key are left out, so that holding Enter clicks once.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !key->isAutoRepeat()) {
                button_->animateClick();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractButton* button_;
};

// Rows from top to bottom, each from left to right: an item starts a new row when its top lies
// more than `rowTolerance` below the row's first top.
template <typename T, typename At>
void sortInReadingOrder(std::vector<T>& items, At at, int rowTolerance) {
    // Sorting by top first makes each row's first item its highest. With a tolerance of 8, tops at
    // 10, 17 and 19 give two rows: 17 is within 18, 19 is not. Measuring from the first top keeps
    // a row from creeping downwards item by item.
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return at(a).y() < at(b).y(); });
    std::vector<std::vector<T>> rows;
    for (T& item : items) {
        if (rows.empty() || at(item).y() > at(rows.back().front()).y() + rowTolerance) {
            rows.emplace_back();
        }
        rows.back().push_back(std::move(item));
    }
    items.clear();
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [&](const T& a, const T& b) { return at(a).x() < at(b).x(); });
        for (T& item : row) {
            items.push_back(std::move(item));
        }
    }
}

bool reachableByTab(const QWidget* w) {
    // A widget with a focus proxy passes the focus on, so the proxy is listed in its own right
    // instead. Hidden and disabled widgets are not left out.
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->focusProxy() == nullptr;
}

} // namespace

void pressOnEnter(QAbstractButton* button) {
    new EnterPresses(button);
}

std::vector<QWidget*> readingOrder(QWidget* root, int rowTolerance) {
    std::vector<QWidget*> found;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (reachableByTab(w)) {
            found.push_back(w);
        }
    }
    sortInReadingOrder(
        found, [root](const QWidget* w) { return w->mapTo(root, QPoint(0, 0)); }, rowTolerance);
    return found;
}

std::vector<QWidget*> groupOrder(QWidget* root, int rowTolerance) {
    struct Unit {
        QPoint at;
        std::vector<QWidget*> members;
    };
    // frames[g] and units[g] describe the same group box. Widgets in no group are appended behind
    // them as units of their own, so the first `groups` indices stay valid.
    std::vector<QRect> frames;
    std::vector<Unit> units;
    for (const QGroupBox* g : root->findChildren<QGroupBox*>()) {
        frames.emplace_back(g->mapTo(root, QPoint(0, 0)), g->size());
        units.push_back({frames.back().topLeft(), {}});
    }
    const std::size_t groups = frames.size();
    for (QWidget* w : readingOrder(root, rowTolerance)) {
        const QPoint centre = w->mapTo(root, w->rect().center());
        std::size_t in = groups;
        // Picks the smallest frame around the centre: inside a 100 by 80 box nested in one of 400
        // by 300, the nested box wins. `in` equal to `groups` means none was found yet.
        for (std::size_t g = 0; g < groups; ++g) {
            const bool smaller = in == groups || frames[g].width() * frames[g].height() <
                                                     frames[in].width() * frames[in].height();
            if (frames[g].contains(centre) && smaller) {
                in = g;
            }
        }
        if (in == groups) {
            units.push_back({w->mapTo(root, QPoint(0, 0)), {w}});
        } else {
            // Widgets arrive in reading order, so each group's members need no sorting of their
            // own.
            units[in].members.push_back(w);
        }
    }
    sortInReadingOrder(
        units, [](const Unit& u) { return u.at; }, rowTolerance);
    std::vector<QWidget*> order;
    for (const Unit& u : units) {
        order.insert(order.end(), u.members.begin(), u.members.end());
    }
    return order;
}

void chainTabOrder(const std::vector<QWidget*>& widgets) {
    // Runs front to back, because each call puts the second widget right after the first and later
    // pairs build on that. An empty list or a single widget links nothing.
    for (std::size_t i = 1; i < widgets.size(); ++i) {
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
    }
}

// Starts hidden and reacts to focus changes only, so a control that already has the focus is
// framed at the next change. Taking neither mouse nor focus keeps the frame from disturbing the
// control beneath it.
FocusFrame::FocusFrame(QWidget* root) : QWidget(root), root_(root) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusFrame::follow(QWidget* focused) {
    // target_ is a QPointer and reads null once its control is deleted, so the filter is removed
    // from a living control only.
    if (target_ != nullptr) {
        target_->removeEventFilter(this);
    }
    // The root itself, widgets outside it and a loss of focus to another application all leave no
    // target.
    target_ =
        focused != nullptr && focused != root_ && root_->isAncestorOf(focused) ? focused : nullptr;
    if (target_ == nullptr) {
        hide();
        return;
    }
    // Moves and resizes of the control, and its page showing or hiding, move the frame.
    target_->installEventFilter(this);
    place();
}

void FocusFrame::place() {
    // Visibility is asked relative to the root, so a control on a hidden page loses its frame
    // while hiding the root as a whole does not count.
    if (target_ == nullptr || !target_->isVisibleTo(root_)) {
        hide();
        return;
    }
    setGeometry(QRect(target_->mapTo(root_, QPoint(0, 0)), target_->size()));
    // Raised each time, since siblings may have been added or raised above the frame in the
    // meantime.
    raise();
    show();
    update();
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::NoPen);
    // Four bars along the inside of the edges leave the middle unpainted, so the control shows
    // through.
    p.setBrush(kColour);
    const QRect r = rect();
    p.drawRect(0, 0, r.width(), kWidth);
    p.drawRect(0, r.height() - kWidth, r.width(), kWidth);
    p.drawRect(0, 0, kWidth, r.height());
    p.drawRect(r.width() - kWidth, 0, kWidth, r.height());
}

} // namespace mivo
