#pragma once

#include "graph/PanelGeometry.h"
#include "graph/ResponseCurveSet.h"
#include "model/ParameterImage.h"
#include "render/ResponseGraphPainter.h"
#include "tuning/Measurement.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace mivo {

class BandColumn;

// The black response panel at the top of a page (control 1000). Each redraw paints grid, curves
// and markers into a back buffer that the next paint copies out in one step, so the panel never
// flickers. The numbered band points can be dragged: left and right along the frequency grid,
// up and down in whole decibels; the wheel over a point steps its Q and a double-click cycles
// its type. Every change goes through the band's own column, so the page's rules hold. The
// keyboard does the same on the selected point.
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

    // The column that edits the band starting at an image offset, or none: without one the
    // band's point does not move.
    void setBandColumns(std::function<BandColumn*(std::size_t bandOffset)> find) {
        columnOf_ = std::move(find);
    }
    // Told when a drag starts (true) and ends (false), so that it is paced and undone as one.
    std::function<void(bool started)> dragged;

    // A measurement drawn under the curves, and dashed over them what the room gives with the
    // page's equaliser (its first curve) added, which follows every redraw. One a page; none
    // clears it.
    void setMeasurement(std::optional<tuning::Measurement> measurement);
    const std::optional<tuning::Measurement>& measurement() const { return measurement_; }

    // The band points as the last redraw placed them, in drawing order.
    struct BandPoint {
        QRect box;              // the marker's ellipse box
        CurveId curve;          // the curve it sits on
        std::size_t bandOffset; // first byte of its band in the image
    };
    const std::vector<BandPoint>& bandPoints() const { return points_; }
    std::optional<std::size_t> hoveredPoint() const { return hovered_; }
    std::optional<std::size_t> selectedPoint() const { return selected_; }
    // What the tooltip of a point says: its frequency, gain and Q as its boxes show them.
    QString pointText(std::size_t point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Drag {
        std::size_t point;
        double grabDx; // from the pointer to the band's exact point, in pixels
        double grabDy;
    };

    void drawBackground();
    void paintPrediction(QPainter& painter) const;
    std::optional<std::size_t> pointAt(QPointF at) const;
    BandColumn* columnOf(std::size_t point) const;
    double pointX(std::size_t point, int index) const;
    double gainY(int code) const;
    void dragTo(QPointF at);
    void setHovered(std::optional<std::size_t> point, QPoint globalAt);
    void endDrag();

    GraphPage page_;
    const ParameterImage& image_;
    QImage buffer_;
    PanelGeometry geometry_;
    // Holds the grid, its labels and the measurement at the current size (what no edit changes)
    // and the curves as last drawn.
    ResponsePanelPainter panel_;
    std::function<BandColumn*(std::size_t)> columnOf_;
    std::optional<tuning::Measurement> measurement_;
    std::vector<BandPoint> points_;
    std::optional<std::size_t> hovered_;
    std::optional<std::size_t> selected_;
    std::optional<Drag> drag_;
    int wheelAngle_ = 0; // angle not yet turned into Q steps (fine-stepping wheels)
};

} // namespace mivo
