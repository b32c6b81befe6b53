#include "pages/PageContext.h"

#include <QWidget>

namespace mivo {

void PageContext::send(const EditOutcome& edit) const {
    if (!console.linkReady) {
        return;
    }
    for (const std::string& frame : edit.frames) {
        sink.Write(frame);
    }
}

void setControlId(QWidget* widget, int id) {
    widget->setObjectName(QString::number(id));
}

} // namespace mivo
