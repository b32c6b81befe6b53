#include "pages/PageContext.h"

#include <QWidget>

namespace mivo {

void PageContext::send(const EditOutcome& edit) const {
    sendWhileLinked(console, sink, edit);
}

void setControlId(QWidget* widget, int id) {
    widget->setObjectName(QString::number(id));
}

} // namespace mivo
