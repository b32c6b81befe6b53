/*
 * Draws a measured response, and the result predicted from it, over a panel that is already
 * painted. Both curves go the same way: dB values on the frequency grid become a painter path with
 * a gap wherever the measurement has no coverage, and that path is stroked inside the plot area.
 * The measured half also draws the legend, while the predicted half first combines the measurement
 * with the page's first curve. The geometry must be the one the panel was painted with, or the
 * curves will not line up with its grid.
 */
#include "render/MeasurementPainter.h"

#include "graph/CurveComputation.h"
#include "graph/PanelStyle.h"
#include "render/ResponseGraphPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace mivo {
namespace {

// Apart from every curve colour the pages use (yellow, blue, green, light blue, the overlay).
const QColor kMeasurementColour(255, 105, 180);
constexpr int kLegendMargin = 6;
constexpr int kLegendLine = 24; // length of the sample line before each legend text

// A gap in the coverage ends the current piece, and the next covered point starts a new one. With
// points 1 to 3 and 6 to 8 covered, the path has two pieces and nothing crosses 4 and 5. A covered
// point between two gaps gives a move without a line, so it leaves no mark.
QPainterPath pathOf(const GridDb& db, const std::array<bool, kGridPointCount>& covered,
                    const PanelGeometry& g, double xShift) {
    QPainterPath path;
    bool drawing = false;
    for (std::size_t j = 1; j < kGridPointCount; ++j) {
        if (!covered[j]) {
            drawing = false;
            continue;
        }
        // Pixels count downwards, so a gain is subtracted: with 0 dB at y = 100 and 3 pixels per
        // dB, +6 dB lands at 82.
        const QPointF p(static_cast<double>(g.x(gridFrequency(static_cast<int>(j)))) + xShift,
                        g.zeroDbY - db[j] * g.pixelsPerDb);
        if (drawing) {
            path.lineTo(p);
        } else {
            path.moveTo(p);
            drawing = true;
        }
    }
    return path;
}

} // namespace

// Wider than the page curves and not antialiased: a measurement is bumpy, and an antialiased
// wide pen over a bumpy line costs the raster engine some ten times more, on every redraw.
constexpr double kPenWidth = 2.0;

QPen measurementPen() {
    QPen pen(kMeasurementColour);
    pen.setWidthF(kPenWidth);
    return pen;
}

QPen predictedPen() {
    QPen pen = measurementPen();
    pen.setStyle(Qt::DashLine);
    return pen;
}

CurveId measuredCurve(GraphPage page) {
    return pageCurves(page).front();
}

namespace {

void drawPath(QPainter& painter, const QPainterPath& path, const QPen& pen,
              const PanelGeometry& geometry) {
    painter.save();
    // Intersected, not replaced, so that a clip the caller has set still holds.
    painter.setClipRect(panelPlotArea(geometry), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    painter.drawPath(path);
    painter.restore();
}

} // namespace

void paintMeasuredCurve(QPainter& painter, GraphPage page, const tuning::Measurement& measurement,
                        const PanelGeometry& geometry, const MeasurementLegend& legend) {
    const double shift = curveDefinition(measuredCurve(page)).xShift;
    drawPath(painter, pathOf(measurement.gridDb, measurement.covered, geometry, shift),
             measurementPen(), geometry);

    const QRect area = panelPlotArea(geometry);
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    QFont font(
        QString::fromUtf8(panel::kFontFamily.data(), static_cast<int>(panel::kFontFamily.size())));
    font.setPixelSize(panel::kFontPixelHeight);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // drawText is given the baseline, not the top of the text, so the first row starts one ascent
    // below the margin.
    int y = area.top() + kLegendMargin + metrics.ascent();
    for (const auto& [pen, text] :
         {std::pair{measurementPen(), legend.measurement}, {predictedPen(), legend.predicted}}) {
        const int x = area.left() + kLegendMargin;
        // Half an ascent above the baseline, so the sample line meets the text at about
        // mid-height.
        const int lineY = y - metrics.ascent() / 2;
        painter.setPen(pen);
        painter.drawLine(x, lineY, x + kLegendLine, lineY);
        painter.setPen(kMeasurementColour);
        painter.drawText(x + kLegendLine + kLegendMargin, y, text);
        y += metrics.height();
    }
    painter.restore();
}

void paintPredictedCurve(QPainter& painter, GraphPage page, const ParameterImage& image,
                         const tuning::Measurement& measurement, const PanelGeometry& geometry) {
    const CurveId id = measuredCurve(page);
    // The prediction keeps the measurement's coverage: where nothing was measured there is nothing
    // to add the curve to.
    const GridDb predicted = tuning::predictedDb(measurement, curveDb(id, image));
    drawPath(painter, pathOf(predicted, measurement.covered, geometry, curveDefinition(id).xShift),
             predictedPen(), geometry);
}

void paintMeasurement(QPainter& painter, GraphPage page, const ParameterImage& image,
                      const tuning::Measurement& measurement, const PanelGeometry& geometry,
                      const MeasurementLegend& legend) {
    paintMeasuredCurve(painter, page, measurement, geometry, legend);
    paintPredictedCurve(painter, page, image, measurement, geometry);
}

} // namespace mivo
