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

QPainterPath pathOf(const GridDb& db, const std::array<bool, kGridPointCount>& covered,
                    const PanelGeometry& g, double xShift) {
    QPainterPath path;
    bool drawing = false;
    for (std::size_t j = 1; j < kGridPointCount; ++j) {
        if (!covered[j]) {
            drawing = false;
            continue;
        }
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

QPen measurementPen() {
    QPen pen(kMeasurementColour);
    pen.setWidthF(panel::kCurvePenWidth);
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

void paintMeasurement(QPainter& painter, GraphPage page, const ParameterImage& image,
                      const tuning::Measurement& measurement, const PanelGeometry& geometry,
                      const MeasurementLegend& legend) {
    const CurveId id = measuredCurve(page);
    const double shift = curveDefinition(id).xShift;
    const GridDb predicted = tuning::predictedDb(measurement, curveDb(id, image));
    const QRect area = responsePanelLayout(page, image, geometry).plotArea;

    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(measurementPen());
    painter.drawPath(pathOf(measurement.gridDb, measurement.covered, geometry, shift));
    painter.setPen(predictedPen());
    painter.drawPath(pathOf(predicted, measurement.covered, geometry, shift));

    QFont font(
        QString::fromUtf8(panel::kFontFamily.data(), static_cast<int>(panel::kFontFamily.size())));
    font.setPixelSize(panel::kFontPixelHeight);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    int y = area.top() + kLegendMargin + metrics.ascent();
    for (const auto& [pen, text] :
         {std::pair{measurementPen(), legend.measurement}, {predictedPen(), legend.predicted}}) {
        const int x = area.left() + kLegendMargin;
        const int lineY = y - metrics.ascent() / 2;
        painter.setPen(pen);
        painter.drawLine(x, lineY, x + kLegendLine, lineY);
        painter.setPen(kMeasurementColour);
        painter.drawText(x + kLegendLine + kLegendMargin, y, text);
        y += metrics.height();
    }
    painter.restore();
}

} // namespace mivo
