/*
 * Paints a push button by hand instead of through the style, from a draw state that the mouse
 * handlers set and paintEvent corrects against isEnabled(). The mouse handlers update that state
 * and then call QPushButton, which keeps clicks and signals working. paintEvent also records the
 * rectangle that mouseMoveEvent tests against.
 */
#include "widgets/CHoverButton.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace mivo {
namespace {
const QColor kOutlineNormal(192, 192, 192);
const QColor kOutlineHover(255, 255, 255);
// Tones of the raised edge: light on the top and left, dark on the bottom and right, as if lit
// from the upper left.
const QColor kEdgeLight(255, 255, 255);
const QColor kEdgeMidLight(227, 227, 227);
const QColor kEdgeShadow(160, 160, 160);
const QColor kEdgeDarkShadow(105, 105, 105);
constexpr qreal kCornerRadius = 2.5; // corner ellipses 5 pixels wide and high
} // namespace

CHoverButton::CHoverButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    disabledTextColour_ = palette().color(QPalette::Disabled, QPalette::ButtonText);
    // Without tracking, move events arrive only while a mouse button is held, and hovering would
    // go unseen.
    setMouseTracking(true);
    // Tab reaches it on every platform, not only where the style offers it to buttons.
    setFocusPolicy(Qt::StrongFocus);
}

void CHoverButton::SetTextColour(const QColor& colour) {
    textColour_ = colour;
    update();
}

void CHoverButton::SetFaceColour(const QColor& colour) {
    faceColour_ = colour;
    update();
}

void CHoverButton::setDrawState(DrawState state) {
    if (drawState_ != state) {
        drawState_ = state;
        update();
    }
}

void CHoverButton::paintEvent(QPaintEvent*) {
    itemRect_ = rect();
    if (caption_.isEmpty()) {
        caption_ = text(); // taken once: later text changes do not show
    }
    // A Disabled left from an earlier paint is dropped first and set again only if the button is
    // still disabled; this is how an enabled button gets its normal look back.
    if (drawState_ == Disabled) {
        drawState_ = Normal;
    }
    if (!isEnabled()) {
        drawState_ = Disabled;
    }

    QColor outline = kOutlineNormal;
    QColor textColour = textColour_;
    if (drawState_ == Hover) {
        outline = kOutlineHover;
    } else if (drawState_ == Disabled) {
        // An outline in the face colour disappears into the button.
        outline = faceColour_;
        textColour = disabledTextColour_;
    }

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(outline, 1));
    p.setBrush(faceColour_);
    // The half-pixel inset centres the pen on the outermost pixels: a width of 80 gives an outline
    // from 0.5 to 79.5, inside the widget.
    p.drawRoundedRect(QRectF(itemRect_).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                      kCornerRadius);

    if (drawState_ != Pressed) {
        // A raised edge, two pixels deep, inside (left + 2, top + 1, right, bottom).
        const QRect edge = itemRect_.adjusted(2, 1, 0, 0);
        // right() and bottom() name the last pixel inside: an 80 by 24 button gives 2, 1, 79, 23.
        const int l = edge.left(), t = edge.top(), r = edge.right(), b = edge.bottom();
        // Light lines stop one pixel short, leaving the shared corners to the dark ones.
        p.setPen(kEdgeLight);
        p.drawLine(l, t, r - 1, t);
        p.drawLine(l, t, l, b - 1);
        p.setPen(kEdgeDarkShadow);
        p.drawLine(l, b, r, b);
        p.drawLine(r, t, r, b);
        p.setPen(kEdgeMidLight);
        p.drawLine(l + 1, t + 1, r - 2, t + 1);
        p.drawLine(l + 1, t + 1, l + 1, b - 2);
        p.setPen(kEdgeShadow);
        p.drawLine(l + 1, b - 1, r - 1, b - 1);
        p.drawLine(r - 1, t + 1, r - 1, b - 1);
    }

    p.setPen(textColour);
    p.setBrush(Qt::NoBrush);
    const QString shown = fontMetrics().elidedText(caption_, Qt::ElideRight, itemRect_.width());
    p.drawText(itemRect_, Qt::AlignCenter | Qt::TextSingleLine, shown);

    if (hasFocus()) {
        QPen dotted(QColor(0, 0, 0));
        dotted.setStyle(Qt::DotLine);
        p.setPen(dotted);
        // A drawn rectangle covers one pixel more than its width and height, hence the extra -1.
        p.drawRect(itemRect_.adjusted(3, 2, -3 - 1, -2 - 1));
    }
}

void CHoverButton::mouseMoveEvent(QMouseEvent* event) {
    // Before the first paint itemRect_ is null, so the live rectangle serves.
    const bool inside = itemRect_.isNull() ? rect().contains(event->position().toPoint())
                                           : itemRect_.contains(event->position().toPoint());
    // While tracking_ is set, moves inside change nothing, so a held button stays Pressed.
    if (tracking_) {
        if (!inside) {
            tracking_ = false;
            setDrawState(Normal);
        }
    } else if (inside) {
        tracking_ = true;
        setDrawState(Hover);
    }
    QPushButton::mouseMoveEvent(event);
}

void CHoverButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setDrawState(Pressed);
    }
    QPushButton::mousePressEvent(event);
}

void CHoverButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release after dragging out finds Normal and leaves it.
    if (event->button() == Qt::LeftButton && drawState_ == Pressed) {
        setDrawState(Hover);
    }
    QPushButton::mouseReleaseEvent(event);
}

void CHoverButton::keyPressEvent(QKeyEvent* event) {
    // Enter presses as Space does: a push button outside a dialog would ignore it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void CHoverButton::leaveEvent(QEvent* event) {
    // The next move inside then counts as an entry again.
    tracking_ = false;
    if (drawState_ != Disabled) {
        setDrawState(Normal);
    }
    QPushButton::leaveEvent(event);
}

} // namespace mivo
