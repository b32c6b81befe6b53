/*
 * Climbs from the widget's parent past NoFocus ancestors; null when none takes the focus.
 */
#include "widgets/FocusSink.h"

#include <QWidget>

namespace mivo {

QWidget* focusSinkOf(QWidget* widget) {
    QWidget* target = widget->parentWidget();
    while (target != nullptr && target->focusPolicy() == Qt::NoFocus) {
        target = target->parentWidget();
    }
    return target;
}

} // namespace mivo
