#pragma once

#include "graph/PanelGeometry.h"
#include "model/ParameterImage.h"

#include <QImage>
#include <QWidget>

namespace mivo {

// The black response panel at the top of a page (control 1000). It takes no mouse input; each
// redraw paints grid, curves and markers into a back buffer that the next paint copies out in
// one step, so the panel never flickers.
class ResponseGraph : public QWidget {
    Q_OBJECT
public:
    ResponseGraph(GraphPage page, const ParameterImage& image, QWidget* parent);

    GraphPage page() const { return page_; }
    // Repaints the whole panel from the image.
    void redraw();
    const QImage& backBuffer() const { return buffer_; }
    // Scales of the last redraw.
    const PanelGeometry& geometry() const { return geometry_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    GraphPage page_;
    const ParameterImage& image_;
    QImage buffer_;
    PanelGeometry geometry_;
};

} // namespace mivo
