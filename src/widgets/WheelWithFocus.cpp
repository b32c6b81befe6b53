/*
 * Filters the wheel events of one control: with the keyboard focus they reach it, without it they
 * are sent on to the scroll area around it. The filter is a child of the control and is deleted
 * with it.
 */
#include "widgets/WheelWithFocus.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>

namespace mivo {
namespace {

class WheelWithFocus : public QObject {
public:
    explicit WheelWithFocus(QWidget* control) : QObject(control), control_(control) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != control_ || event->type() != QEvent::Wheel || control_->hasFocus()) {
            return QObject::eventFilter(watched, event);
        }
        // Handed to the nearest scroll area's viewport, as if the control were not there.
        QWidget* w = control_->parentWidget();
        while (w != nullptr && qobject_cast<QAbstractScrollArea*>(w) == nullptr) {
            w = w->parentWidget();
        }
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            QWidget* viewport = area->viewport();
            // The position is mapped anew because the original one is relative to the control; the
            // global position and the deltas stay as they were.
            QWheelEvent passed(viewport->mapFromGlobal(wheel->globalPosition()),
                               wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                               wheel->buttons(), wheel->modifiers(), wheel->phase(),
                               wheel->inverted(), wheel->source());
            QCoreApplication::sendEvent(viewport, &passed);
        }
        // Consumed even when no scroll area was found, so the control never changes without the
        // focus.
        return true;
    }

private:
    QWidget* control_;
};

} // namespace

void takeWheelOnlyWithFocus(QWidget* control) {
    new WheelWithFocus(control);
}

} // namespace mivo
