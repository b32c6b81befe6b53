/*
 * Draws the response panel into an image buffer on redraw or resize, so that an ordinary paint
 * event only copies finished pixels.
 */
#include "pages/ResponseGraph.h"

#include "pages/CoreTexts.h"
#include "render/ResponseGraphPainter.h"

#include <QPainter>

namespace mivo {

namespace {
constexpr const char* kPanelId = "1000";
}

ResponseGraph::ResponseGraph(GraphPage page, const ParameterImage& image, QWidget* parent)
    : QWidget(parent), page_(page), image_(image) {
    setObjectName(kPanelId);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt does not erase the background first, so the buffer has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const PanelSize size = panelSize(page);
    setFixedSize(size.width, size.height);
}

void ResponseGraph::redraw() {
    if (buffer_.size() != size()) {
        buffer_ = QImage(size(), QImage::Format_RGB32);
    }
    geometry_ = panelGeometry(width(), height());
    QPainter painter(&buffer_);
    paintResponsePanel(painter, page_, image_, geometry_, &shownText);
    painter.end();
    update();
}

void ResponseGraph::paintEvent(QPaintEvent*) {
    // Covers a paint before the first redraw. The further paint that redraw() schedules finds the
    // buffer filled, so this does not loop.
    if (buffer_.isNull()) {
        redraw();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, buffer_);
}

void ResponseGraph::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    redraw();
}

} // namespace mivo
