#include "pages/PageContext.h"

#include "link/CommandFrame.h"

#include <QWidget>

namespace mivo {

void PageContext::LiveSend(std::size_t offset) const {
    if (!console.linkReady) {
        return;
    }
    if (const auto frame = liveFrame(console.image, offset)) {
        sink.Write(*frame);
    }
}

void PageContext::sendFrame(std::string_view frame) const {
    if (console.linkReady) {
        sink.Write(frame);
    }
}

void setControlId(QWidget* widget, int id) {
    widget->setObjectName(QString::number(id));
}

} // namespace mivo
