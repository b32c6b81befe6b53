#include "render/ResponseGraphPainter.h"

#include "graph/CurveComputation.h"
#include "graph/PanelStyle.h"
#include "graph/ResponseCurveSet.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

namespace mivo {
namespace {

QColor argb(std::uint32_t value) {
    return QColor::fromRgba(value);
}

QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The panel's fonts are given as a 14-pixel character cell; Arial's em is 2048/2355 of its cell.
QFont panelFont(int weight) {
    QFont font(qtext(panel::kFontFamily));
    font.setPixelSize(panel::kFontPixelHeight * 2048 / 2355);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Text whose top-left corner is at (x, y).
void drawTextAt(QPainter& p, int x, int y, std::string_view text) {
    p.drawText(QRect(x, y, 200, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, qtext(text));
}

void drawGrid(QPainter& p, const PanelGeometry& g) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 0, g.width, g.height), argb(panel::kBackground));
    const PanelGrid grid = panelGrid(g);

    p.setFont(panelFont(panel::kGridFontWeight));
    p.setPen(argb(panel::kLabelText));
    for (const GridLabel& label : grid.frequencyLabels) {
        drawTextAt(p, label.x, label.y, label.text);
    }
    for (const GridLabel& label : grid.dbLabels) {
        drawTextAt(p, label.x, label.y, label.text);
    }

    const QPen accent(argb(panel::kGridAccent), 1);
    const QPen plain(argb(panel::kGridPlain), 1);
    const auto drawLine = [&](const GridLine& line) {
        p.setPen(line.pen == GridPen::Accent ? accent : plain);
        p.drawLine(line.x1, line.y1, line.x2, line.y2);
    };
    for (const GridLine& line : grid.verticalLines) {
        drawLine(line);
    }
    for (const GridLine& line : grid.horizontalLines) {
        drawLine(line);
    }
}

void drawCurve(QPainter& p, CurveId id, const ParameterImage& image, const PanelGeometry& g) {
    const CurvePixels curve = computeCurvePixels(id, image, g);

    p.setRenderHint(QPainter::Antialiasing, true);
    QPolygonF line;
    line.reserve(static_cast<qsizetype>(curve.vertices.size()));
    for (const PointF& v : curve.vertices) {
        line << QPointF(v.x, v.y);
    }
    QPen pen(argb(curveDefinition(id).colour));
    pen.setWidthF(panel::kCurvePenWidth);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);

    p.setFont(panelFont(panel::kMarkerFontWeight));
    for (std::size_t i = 0; i < curve.markerCount; ++i) {
        const BandMarker& m = curve.markers[i];
        p.setPen(Qt::NoPen);
        p.setBrush(argb(panel::kMarkerFill));
        p.drawEllipse(QRectF(m.boxX, m.boxY, panel::kMarkerSize, panel::kMarkerSize));
        p.setPen(argb(panel::kLabelText));
        p.setBrush(Qt::NoBrush);
        drawTextAt(p, m.labelX, m.labelY, m.label);
    }
}

void drawCrossover(QPainter& p, const ParameterImage& image, const PanelGeometry& g) {
    const CrossoverPixels overlay = computeCrossoverPixels(image, g);
    p.setRenderHint(QPainter::Antialiasing, false);

    if (overlay.curveDrawn) {
        QPen pen(argb(panel::kOverlayCurve), 1, Qt::DashDotLine);
        p.setPen(pen);
        for (std::size_t j = 1; j + 1 < overlay.rows.size(); ++j) {
            p.drawLine(overlay.pointX[j], overlay.rows[j], overlay.pointX[j + 1],
                       overlay.rows[j + 1]);
        }
    }

    p.setPen(QPen(argb(panel::kOverlayMarker), 1, Qt::DashDotLine));
    for (const CutoffMarker* m : {&overlay.lowPass, &overlay.highPass}) {
        p.drawLine(m->x, CrossoverOverlay::kMarkerTop, m->x, CrossoverOverlay::kMarkerBottom);
        p.drawLine(m->tickLeft, m->tickY, m->tickRight, m->tickY);
    }
}

} // namespace

void paintResponsePanel(QPainter& painter, GraphPage page, const ParameterImage& image,
                        const PanelGeometry& geometry) {
    painter.save();
    painter.setClipRect(QRect(0, 0, geometry.width, geometry.height));
    drawGrid(painter, geometry);
    for (const CurveId id : pageCurves(page)) {
        if (id == CurveId::Crossover) {
            drawCrossover(painter, image, geometry);
        } else {
            drawCurve(painter, id, image, geometry);
        }
    }
    painter.restore();
}

QImage renderResponsePanel(GraphPage page, const ParameterImage& image, int width, int height) {
    QImage out(width, height, QImage::Format_RGB32);
    out.fill(argb(panel::kBackground));
    QPainter painter(&out);
    paintResponsePanel(painter, page, image, panelGeometry(width, height));
    return out;
}

QImage renderResponsePanel(GraphPage page, const ParameterImage& image) {
    const PanelSize size = panelSize(page);
    return renderResponsePanel(page, image, size.width, size.height);
}

void paintComparedCurves(QPainter& painter, GraphPage page, const ParameterImage& other,
                         const PanelGeometry& geometry) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(Qt::white);
    pen.setWidthF(panel::kCurvePenWidth);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const CurveId id : pageCurves(page)) {
        QPolygonF line;
        if (id == CurveId::Crossover) {
            const CrossoverPixels crossover = computeCrossoverPixels(other, geometry);
            if (!crossover.curveDrawn) {
                continue;
            }
            for (std::size_t i = 1; i < crossover.pointX.size(); ++i) {
                line << QPointF(crossover.pointX[i], crossover.rows[i]);
            }
        } else {
            const CurvePixels curve = computeCurvePixels(id, other, geometry);
            for (const PointF& v : curve.vertices) {
                line << QPointF(v.x, v.y);
            }
        }
        painter.drawPolyline(line);
    }
    painter.restore();
}

} // namespace mivo
