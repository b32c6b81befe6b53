/*
 * Lets a page be worked from the keyboard: Enter presses buttons, Tab follows the positions on
 * screen, and a frame marks the focused control. readingOrder works out the order and
 * chainTabOrder applies it, so the controls need their places first. FocusFrame follows the
 * application's focusChanged signal and watches the focused control through an event filter. The
 * Enter filter and the frame are children of the widget they serve and are deleted with it.
 */
#include "widgets/KeyboardAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace mivo {
namespace {

class EnterPresses : public QObject {
public:
    explicit EnterPresses(QAbstractButton* button) : QObject(button), button_(button) {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !key->isAutoRepeat()) {
                button_->animateClick();
                // Consumes the key press, so the button does not handle it a second time.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractButton* button_;
};

bool reachableByTab(const QWidget* w) {
    // StrongFocus and WheelFocus contain the TabFocus bit and pass; ClickFocus does not. A widget
    // with a focus proxy hands the focus on, so it is no stop of its own.
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->focusProxy() == nullptr;
}

} // namespace

void pressOnEnter(QAbstractButton* button) {
    new EnterPresses(button);
}

std::vector<QWidget*> readingOrder(QWidget* root, int rowTolerance) {
    struct Placed {
        QWidget* widget;
        QPoint at;
    };
    std::vector<Placed> placed;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (reachableByTab(w)) {
            // Root coordinates make controls in different nested containers comparable.
            placed.push_back({w, w->mapTo(root, QPoint(0, 0))});
        }
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.at.y() < b.at.y(); });
    // Rows: a control starts a new row when its top lies below the row's first top.
    std::vector<std::vector<Placed>> rows;
    for (const Placed& p : placed) {
        // With a tolerance of 6, tops at 10, 14 and 17 make two rows: 14 is within 16, 17 is not.
        // Measuring from the first top keeps small steps from adding up.
        if (rows.empty() || p.at.y() > rows.back().front().at.y() + rowTolerance) {
            rows.emplace_back();
        }
        rows.back().push_back(p);
    }
    std::vector<QWidget*> order;
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [](const Placed& a, const Placed& b) { return a.at.x() < b.at.x(); });
        for (const Placed& p : row) {
            order.push_back(p.widget);
        }
    }
    return order;
}

void chainTabOrder(const std::vector<QWidget*>& widgets) {
    // Pairs are linked front to back; fewer than two widgets link nothing.
    for (std::size_t i = 1; i < widgets.size(); ++i) {
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
    }
}

FocusFrame::FocusFrame(QWidget* root) : QWidget(root), root_(root) {
    // The frame lies over the control, so clicks must pass through it and its middle must stay
    // unpainted.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusFrame::follow(QWidget* focused) {
    if (target_ != nullptr) {
        target_->removeEventFilter(this);
    }
    // Focus on the root itself, outside it or nowhere leaves no target.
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
    // Looks at visibility up to root_, so a control on a hidden page hides the frame too.
    if (target_ == nullptr || !target_->isVisibleTo(root_)) {
        hide();
        return;
    }
    setGeometry(QRect(target_->mapTo(root_, QPoint(0, 0)), target_->size()));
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
    p.setBrush(kColour);
    const QRect r = rect();
    // Filled bars keep the full width inside the widget's edges, where a wide pen would be half
    // cut off.
    p.drawRect(0, 0, r.width(), kWidth);
    p.drawRect(0, r.height() - kWidth, r.width(), kWidth);
    p.drawRect(0, 0, kWidth, r.height());
    p.drawRect(r.width() - kWidth, 0, kWidth, r.height());
}

} // namespace mivo
