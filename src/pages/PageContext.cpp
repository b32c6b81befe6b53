/*
 * Hands an edit's frames to the line, paced during a drag, and passes value boxes on to the page's
 * change marks.
 */
#include "pages/PageContext.h"

#include "pages/ChangeMarks.h"
#include "pages/FrameThrottle.h"

#include <QWidget>

namespace mivo {

void PageContext::send(const EditOutcome& edit) const {
    if (throttle != nullptr && throttle->holding()) {
        throttle->offer(edit);
    } else {
        sendWhileLinked(console, sink, edit);
    }
    // Told also of an edit whose frames the throttle still holds.
    if (edited) {
        edited(edit);
    }
}

void PageContext::watch(QWidget* box, std::function<std::size_t()> offset) const {
    if (marks != nullptr) {
        marks->watch(box, std::move(offset));
    }
}

void setControlId(QWidget* widget, int id) {
    widget->setObjectName(QString::number(id));
}

} // namespace mivo
