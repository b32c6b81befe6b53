#pragma once

#include <QColor>
#include <QPushButton>
#include <QRect>
#include <QString>

namespace mivo {

// A flat, rounded push button in a face colour of its owner's choosing: its outline lights
// while the pointer is over it, it looks flat while pressed, and greys out when disabled.
class CHoverButton : public QPushButton {
    Q_OBJECT
public:
    enum DrawState { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

    explicit CHoverButton(const QString& text, QWidget* parent = nullptr);

    void SetTextColour(const QColor& colour);
    void SetFaceColour(const QColor& colour);

    DrawState drawState() const { return drawState_; }
    QColor faceColour() const { return faceColour_; }
    QColor textColour() const { return textColour_; }
    // The caption as drawn: the window text taken at the first paint.
    QString caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setDrawState(DrawState state);

    DrawState drawState_ = Normal;
    bool tracking_ = false;
    QString caption_;
    QColor textColour_{0, 0, 0};
    QColor faceColour_{243, 243, 243};
    QColor disabledTextColour_;
    QRect itemRect_;
};

} // namespace mivo
