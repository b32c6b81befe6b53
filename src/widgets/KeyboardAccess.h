#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <vector>

class QAbstractButton;

namespace mivo {

// Enter and Return press the button as Space does. A push button outside a dialog ignores them.
void pressOnEnter(QAbstractButton* button);

// The widgets below `root` that Tab can reach, in reading order: rows from top to bottom, each
// row from left to right. Controls whose tops lie within `rowTolerance` pixels share a row.
std::vector<QWidget*> readingOrder(QWidget* root, int rowTolerance = 8);

// The same widgets group box by group box: the groups (and any widget in none) in reading order
// of their top-left corners, each group's widgets in reading order within it. A widget belongs
// to the smallest group box whose frame holds its centre.
std::vector<QWidget*> groupOrder(QWidget* root, int rowTolerance = 8);

// Links the widgets into one Tab chain in the order given.
void chainTabOrder(const std::vector<QWidget*>& widgets);

// A frame over whichever control below `root` has the keyboard focus, drawn on top of it so that
// the controls keep their own painting. The mouse passes through it.
class FocusFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 2;
    static inline const QColor kColour{255, 140, 0}; // orange: stands out on the dark panel

    explicit FocusFrame(QWidget* root);
    // The control framed now, or null.
    QWidget* target() const { return target_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* focused);
    void place();

    QWidget* root_;
    QPointer<QWidget> target_;
};

} // namespace mivo
