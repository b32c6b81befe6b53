/*
 * Turns a page's parameters into a painted response panel: curves are computed as pixels, labels
 * and legend are laid out around them, and then grid, curves, markers and legend are drawn in that
 * order. The free functions do all of this on every call. ResponsePanelPainter does the same over
 * a ready background and keeps the last curves, layout and outlines, and later the finished panel,
 * to redraw cheaply. Its setBackground must come before paint, and again whenever the geometry
 * changes. The other functions paint extras over a finished panel: highlights, compared curves,
 * curves given on the frequency grid and a legend for them.
 */
#include "render/ResponseGraphPainter.h"

#include "graph/CurveComputation.h"
#include "graph/LabelPlacement.h"
#include "graph/PanelStyle.h"
#include "graph/ResponseCurveSet.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QPolygonF>
#include <QTextLayout>

#include <algorithm>
#include <cstring>
#include <optional>
#include <variant>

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
    // Whole-number arithmetic, so the multiplication has to come first: 14 * 2048 / 2355 gives 12,
    // while 2048 / 2355 alone would give 0.
    font.setPixelSize(panel::kFontPixelHeight * 2048 / 2355);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// With clipping off, the 200 by 40 rectangle used below only anchors the text at its top-left
// corner; a longer text is not cut.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
// The width QPainter gives a line it does not wrap.
constexpr double kUnboundedLine = 0x01000000;

// The box of text whose top-left corner is at (x, y).
QRect textBox(const QFontMetrics& metrics, int x, int y, const QString& text) {
    // The rectangle and flags must stay the same as in drawTextAt, or the measured boxes no longer
    // match the drawn text.
    return metrics.boundingRect(QRect(x, y, 200, 40), kTextFlags, text);
}

void drawTextAt(QPainter& p, int x, int y, const QString& text) {
    p.drawText(QRect(x, y, 200, 40), kTextFlags, text);
}

// Band labels may move into the gap between the dB labels and the 20 Hz line, no further.
constexpr int kLabelAreaLeftMargin = 10;
// Labels closer than this read as one ("4" beside "1" reads "41").
constexpr int kLabelGap = 2;

// The legend: a short stroke of each curve's pen, then its name, one curve a row, in the
// plot's top-right corner.
constexpr int kLegendStroke = 18;
constexpr int kLegendGap = 4;
constexpr int kLegendPadding = 3;
constexpr std::uint32_t kLegendBackground = 0xC0000000;

using PageCurve = std::variant<CurvePixels, CrossoverPixels>;

// Two lists in step: ids[i] names the curve whose pixels are pixels[i].
struct PageCurves {
    std::vector<CurveId> ids;
    std::vector<PageCurve> pixels;
};

// Keeps the order in which the page lists its curves. That order decides which curve is painted
// over which, the rows of the legend and the order of the band labels.
PageCurves computePageCurves(GraphPage page, const ParameterImage& image, const PanelGeometry& g) {
    PageCurves curves;
    for (const CurveId id : pageCurves(page)) {
        curves.ids.push_back(id);
        if (id == CurveId::Crossover) {
            curves.pixels.emplace_back(computeCrossoverPixels(image, g));
        } else {
            curves.pixels.emplace_back(computeCurvePixels(id, image, g));
        }
    }
    return curves;
}

// Starts from an inside-out box and widens it over the grid lines: the horizontal ones give left
// and right, both kinds give top and bottom. The two corner points are inclusive, so left 40 and
// right 700 make a rectangle 661 wide and the outermost lines lie inside the clip.
QRect plotAreaOf(const PanelGeometry& g) {
    const PanelGrid grid = panelGrid(g);
    int left = g.width;
    int right = 0;
    int top = g.height;
    int bottom = 0;
    for (const GridLine& line : grid.horizontalLines) {
        left = std::min({left, line.x1, line.x2});
        right = std::max({right, line.x1, line.x2});
        top = std::min(top, line.y1);
        bottom = std::max(bottom, line.y1);
    }
    for (const GridLine& line : grid.verticalLines) {
        top = std::min({top, line.y1, line.y2});
        bottom = std::max({bottom, line.y1, line.y2});
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Without a text function, the legend name from the curve's definition is used as it is.
QString legendText(CurveId id, PanelTextFn text) {
    const std::string_view name = curveDefinition(id).legend;
    return text != nullptr ? text(name) : qtext(name);
}

// The curves the legend names: a crossover with both filters off draws no curve, so it is not
// named.
std::vector<CurveId> legendCurves(const PageCurves& curves) {
    std::vector<CurveId> named;
    // A page with a single curve gets no legend.
    if (curves.ids.size() < 2) {
        return named;
    }
    for (std::size_t i = 0; i < curves.ids.size(); ++i) {
        const auto* overlay = std::get_if<CrossoverPixels>(&curves.pixels[i]);
        if (overlay == nullptr || overlay->curveDrawn) {
            named.push_back(curves.ids[i]);
        }
    }
    return named;
}

// Sized to the widest name. With a widest name of 60 pixels the box is 2 * 3 + 18 + 4 + 60 = 88
// wide; with the plot's right edge at 700 it then covers 611 to 698, two pixels inside the edge,
// as it is at the top.
QRect legendBox(const PageCurves& curves, const QRect& plot, PanelTextFn text,
                const PanelFonts& fonts) {
    const std::vector<CurveId> named = legendCurves(curves);
    if (named.empty()) {
        // The null rectangle stands for "no legend"; layoutOf and drawLegend both test for it.
        return {};
    }
    const QFontMetrics& metrics = fonts.markerMetrics;
    int widest = 0;
    for (const CurveId id : named) {
        widest = std::max(widest, metrics.horizontalAdvance(legendText(id, text)));
    }
    const int width = 2 * kLegendPadding + kLegendStroke + kLegendGap + widest;
    const int height = 2 * kLegendPadding + static_cast<int>(named.size()) * metrics.height();
    return QRect(plot.right() - width - 1, plot.top() + 2, width, height);
}

LabelBox toBox(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace

// The metrics are built from the two fonts, so the fonts must be declared ahead of them in the
// class: members are initialised in order of declaration.
PanelFonts::PanelFonts()
    : grid(panelFont(panel::kGridFontWeight)), marker(panelFont(panel::kMarkerFontWeight)),
      gridMetrics(grid), markerMetrics(marker) {}

// With keepLayouts set, each distinct label is measured once at the origin and its box moved to
// where it is asked for. The list grows inside a const method, and nothing here removes an entry.
QRect PanelFonts::markerLabelBox(int x, int y, std::string_view label) const {
    if (!keepLayouts) {
        return textBox(markerMetrics, x, y, qtext(label));
    }
    // A label's box does not depend on where it stands, only on its text.
    auto found = std::find_if(labelBoxes.begin(), labelBoxes.end(),
                              [&](const auto& entry) { return entry.first == label; });
    if (found == labelBoxes.end()) {
        labelBoxes.emplace_back(label, textBox(markerMetrics, 0, 0, qtext(label)));
        // Looked up again because adding an entry may have invalidated the iterator.
        found = std::prev(labelBoxes.end());
    }
    return found->second.translated(x, y);
}

// Without keepLayouts the text is drawn in the painter's current font, whereas a kept layout
// carries the marker font itself. Callers therefore set the marker font first, so that both ways
// look alike. The colour comes from the painter's pen at the time of drawing, so one layout serves
// any colour.
void PanelFonts::drawMarkerText(QPainter& painter, int x, int y, const QString& text) const {
    if (!keepLayouts) {
        drawTextAt(painter, x, y, text);
        return;
    }
    // Laid out once as drawing it in a box lays it out (one line, from the box's top-left), so
    // that it comes out the same to the pixel.
    auto found = std::find_if(textLayouts.begin(), textLayouts.end(),
                              [&](const auto& entry) { return entry.first == text; });
    if (found == textLayouts.end()) {
        auto layout = std::make_shared<QTextLayout>(text, marker);
        QTextOption option;
        option.setWrapMode(QTextOption::ManualWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout->setTextOption(option);
        // Keeps the shaped glyphs between draws; without it the text would be shaped again each
        // time.
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(kUnboundedLine);
        line.setPosition(QPointF(0.0, 0.0));
        layout->endLayout();
        textLayouts.emplace_back(text, std::move(layout));
        found = std::prev(textLayouts.end());
    }
    found->second->draw(&painter, QPointF(x, y));
}

// The part of the layout that depends on geometry and fonts alone, not on any parameter.
// ResponsePanelPainter can therefore compute it once per background and use it for every edit.
PanelFrame panelFrame(const PanelGeometry& g, const PanelFonts& fonts) {
    PanelFrame frame;
    frame.plotArea = plotAreaOf(g);
    const PanelGrid grid = panelGrid(g);
    const auto addGridLabel = [&](const GridLabel& label) {
        frame.gridLabels.push_back(textBox(fonts.gridMetrics, label.x, label.y, qtext(label.text)));
    };
    for (const GridLabel& label : grid.frequencyLabels) {
        addGridLabel(label);
    }
    for (const GridLabel& label : grid.dbLabels) {
        addGridLabel(label);
    }
    return frame;
}

namespace {

// Places the band labels around everything that may not move: the grid labels, the legend and the
// markers. The markers and bandLabels lists are filled curve by curve in the same order, so entry
// k of one belongs to entry k of the other. drawCurves counts on this when it hands each curve its
// share of the labels.
PanelLayout layoutOf(const PageCurves& curves, const PanelGeometry& g, PanelTextFn text,
                     const PanelFrame& frame, const PanelFonts& fonts) {
    PanelLayout layout;
    layout.plotArea = frame.plotArea;
    layout.legend = legendBox(curves, layout.plotArea, text, fonts);
    layout.gridLabels = frame.gridLabels;

    std::vector<LabelBox> fixed;
    for (const QRect& box : frame.gridLabels) {
        fixed.push_back(toBox(box));
    }
    // A null box is left out so that it does not stand as an obstacle at the origin.
    if (!layout.legend.isNull()) {
        fixed.push_back(toBox(layout.legend));
    }

    std::vector<LabelBox> labels;
    for (const PageCurve& curve : curves.pixels) {
        const auto* pixels = std::get_if<CurvePixels>(&curve);
        if (pixels == nullptr) {
            continue;
        }
        // Only the first markerCount entries hold markers of this curve.
        for (std::size_t i = 0; i < pixels->markerCount; ++i) {
            const BandMarker& m = pixels->markers[i];
            labels.push_back(toBox(fonts.markerLabelBox(m.labelX, m.labelY, m.label)));
            layout.markers.emplace_back(m.boxX, m.boxY, panel::kMarkerSize, panel::kMarkerSize);
            // Every marker becomes an obstacle for all labels, those of other curves included,
            // which is why placing waits until all curves have been gone through.
            fixed.push_back(toBox(layout.markers.back()));
        }
    }
    // From the panel's top, not the plot's, down to the last plot row, and across to the panel's
    // right edge. With the plot starting at 40 in a panel 720 wide, the area starts at 30 and is
    // 690 wide, so it ends at 720.
    const LabelBox area{layout.plotArea.left() - kLabelAreaLeftMargin, 0,
                        g.width - layout.plotArea.left() + kLabelAreaLeftMargin,
                        layout.plotArea.bottom() + 1};
    // Moves the boxes in `labels` in place; their order has to survive, since the result is
    // matched to the markers by index.
    placeLabels(labels, fixed, area, kLabelGap);
    for (const LabelBox& b : labels) {
        layout.bandLabels.emplace_back(b.x, b.y, b.width, b.height);
    }
    return layout;
}

// Fills the whole panel first, so it has to run before anything else is drawn. Labels come next
// and the lines after them, the horizontal ones last, so where two lines cross the horizontal
// one's colour shows.
void drawGrid(QPainter& p, const PanelGeometry& g, const QFont& font) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 0, g.width, g.height), argb(panel::kBackground));
    const PanelGrid grid = panelGrid(g);

    p.setFont(font);
    p.setPen(argb(panel::kLabelText));
    for (const GridLabel& label : grid.frequencyLabels) {
        drawTextAt(p, label.x, label.y, qtext(label.text));
    }
    for (const GridLabel& label : grid.dbLabels) {
        drawTextAt(p, label.x, label.y, qtext(label.text));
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

QPen curvePen(CurveId id) {
    QPen pen(argb(curveDefinition(id).colour));
    pen.setWidthF(panel::kCurvePenWidth);
    return pen;
}

QPolygonF curveLine(const CurvePixels& curve) {
    QPolygonF line;
    line.reserve(static_cast<qsizetype>(curve.vertices.size()));
    for (const PointF& v : curve.vertices) {
        line << QPointF(v.x, v.y);
    }
    return line;
}

// `outline`, when given, is the line's stroke as curveOutline made it: filling it sets the same
// pixels as drawing the line, without stroking it again.
void drawCurveLine(QPainter& p, CurveId id, const CurvePixels& curve, const QRect& plot,
                   const QPainterPath* outline) {
    p.save();
    // Intersected with the clip already set, so that a partial repaint stays within its region.
    p.setClipRect(plot, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (outline != nullptr) {
        // The outline is an area and no longer a line, so it is filled with the pen's colour.
        p.fillPath(*outline, curvePen(id).brush());
    } else {
        p.setPen(curvePen(id));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(curveLine(curve));
    }
    p.restore();
}

// The stroker takes width, joins, caps and dashes from the pen, so this must be the pen
// drawCurveLine uses. The outline is not clipped; that happens when it is filled.
QPainterPath curveOutline(CurveId id, const CurvePixels& curve) {
    QPainterPath line;
    line.addPolygon(curveLine(curve));
    return QPainterPathStroker(curvePen(id)).createStroke(line);
}

// Draws the curve's markers and their labels; `labels` holds the placed label boxes of this
// curve's markers, in order.
void drawMarkers(QPainter& p, const CurvePixels& curve, const QRect* labels,
                 const PanelFonts& fonts) {
    // Not clipped to the plot: drawCurveLine has restored its clip by now, so a marker on the edge
    // is drawn whole and a label may stand left of the plot. Pen, brush, font and render hint are
    // left changed here, and the callers' own save and restore put them back.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(fonts.marker);
    for (std::size_t i = 0; i < curve.markerCount; ++i) {
        const BandMarker& m = curve.markers[i];
        // The disc is filled without a border; a pen would make it larger than the marker box the
        // layout reports.
        p.setPen(Qt::NoPen);
        p.setBrush(argb(panel::kMarkerFill));
        p.drawEllipse(QRectF(m.boxX, m.boxY, panel::kMarkerSize, panel::kMarkerSize));
        p.setPen(argb(panel::kLabelText));
        p.setBrush(Qt::NoBrush);
        fonts.drawMarkerText(p, labels[i].x(), labels[i].y(), qtext(m.label));
    }
}

// Shared by the crossover curve and its sample in the legend, so the two match.
QPen overlayPen() {
    return QPen(argb(panel::kOverlayCurve), 1, Qt::DashDotLine);
}

void drawCrossover(QPainter& p, const CrossoverPixels& overlay, const QRect& plot) {
    p.save();
    p.setClipRect(plot, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing, false);
    // In one call each: a dashed line starts its pattern afresh whether drawn alone or in a
    // batch, and a hundred calls cost more than the pixels they set.
    if (overlay.curveDrawn) {
        p.setPen(overlayPen());
        std::array<QLine, kGridPointCount> segments;
        std::size_t count = 0;
        // Joins each point to the next, leaving out point 0: five points would give the segments
        // 1-2, 2-3 and 3-4.
        for (std::size_t j = 1; j + 1 < overlay.rows.size(); ++j) {
            segments[count++] = QLine(overlay.pointX[j], overlay.rows[j], overlay.pointX[j + 1],
                                      overlay.rows[j + 1]);
        }
        p.drawLines(segments.data(), static_cast<int>(count));
    }
    // The cutoff markers are drawn even when the curve itself is not.
    p.setPen(QPen(argb(panel::kOverlayMarker), 1, Qt::DashDotLine));
    // Two lines for each of the two cutoffs: the upright at its x and the short tick across it.
    std::array<QLine, 4> markers;
    std::size_t count = 0;
    for (const CutoffMarker* m : {&overlay.lowPass, &overlay.highPass}) {
        markers[count++] =
            QLine(m->x, CrossoverOverlay::kMarkerTop, m->x, CrossoverOverlay::kMarkerBottom);
        markers[count++] = QLine(m->tickLeft, m->tickY, m->tickRight, m->tickY);
    }
    p.drawLines(markers.data(), static_cast<int>(count));
    p.restore();
}

// Goes through the same curves and texts as legendBox did when it sized the box; if the two
// differed, rows or names would run out of it.
void drawLegend(QPainter& p, const PageCurves& curves, const QRect& box, PanelTextFn text,
                const PanelFonts& fonts) {
    if (box.isNull()) {
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(box, argb(kLegendBackground));
    const QFontMetrics& metrics = fonts.markerMetrics;
    p.setFont(fonts.marker);
    int y = box.top() + kLegendPadding;
    for (const CurveId id : legendCurves(curves)) {
        // `y` is the top of the row, so half the row's height puts the stroke in its middle.
        const int strokeY = y + metrics.height() / 2;
        const int strokeLeft = box.left() + kLegendPadding;
        p.setPen(id == CurveId::Crossover ? overlayPen() : curvePen(id));
        p.drawLine(strokeLeft, strokeY, strokeLeft + kLegendStroke, strokeY);
        p.setPen(argb(panel::kLabelText));
        fonts.drawMarkerText(p, strokeLeft + kLegendStroke + kLegendGap, y, legendText(id, text));
        y += metrics.height();
    }
    p.restore();
}

// Draws what follows the grid, in the panel's order, over whatever `painter` already holds.
// `outlines`, when given, holds each curve's outline (none for the crossover).
void drawCurves(QPainter& painter, const PageCurves& curves, const PanelLayout& layout,
                PanelTextFn text, const PanelFonts& fonts,
                const std::vector<QPainterPath>* outlines = nullptr) {
    // Index of the current curve's first label in the flat list. If the first curve has 4 markers
    // and the second 3, the second starts at label 4. A crossover has no band labels and leaves
    // the index alone.
    std::size_t label = 0;
    for (std::size_t i = 0; i < curves.ids.size(); ++i) {
        if (const auto* overlay = std::get_if<CrossoverPixels>(&curves.pixels[i])) {
            drawCrossover(painter, *overlay, layout.plotArea);
            continue;
        }
        const auto& curve = std::get<CurvePixels>(curves.pixels[i]);
        drawCurveLine(painter, curves.ids[i], curve, layout.plotArea,
                      outlines != nullptr ? &(*outlines)[i] : nullptr);
        drawMarkers(painter, curve, layout.bandLabels.data() + label, fonts);
        label += curve.markerCount;
    }
    // Last, so that its half-transparent background dims the curves below it and they cannot cross
    // the names.
    drawLegend(painter, curves, layout.legend, text, fonts);
}

// Compares coordinates exactly, as a kept outline may be used again only for the very same line.
// It walks the first curve's vertices, so the second must have at least as many.
bool sameLine(const CurvePixels& a, const CurvePixels& b) {
    return std::equal(a.vertices.begin(), a.vertices.end(), b.vertices.begin(),
                      [](const PointF& p, const PointF& q) { return p.x == q.x && p.y == q.y; });
}

// Markers count as well as the line: a marker or label can change while the vertices stay equal.
// Entries beyond markerCount are not compared.
bool samePixels(const CurvePixels& a, const CurvePixels& b) {
    if (a.markerCount != b.markerCount) {
        return false;
    }
    for (std::size_t i = 0; i < a.markerCount; ++i) {
        const BandMarker& m = a.markers[i];
        const BandMarker& n = b.markers[i];
        if (m.boxX != n.boxX || m.boxY != n.boxY || m.labelX != n.labelX || m.labelY != n.labelY ||
            m.label != n.label) {
            return false;
        }
    }
    return sameLine(a, b);
}

// The cutoff markers are compared even with the curve off, since drawCrossover draws them either
// way.
bool samePixels(const CrossoverPixels& a, const CrossoverPixels& b) {
    const auto same = [](const CutoffMarker& m, const CutoffMarker& n) {
        return m.x == n.x && m.tickY == n.tickY && m.tickLeft == n.tickLeft &&
               m.tickRight == n.tickRight;
    };
    return a.curveDrawn == b.curveDrawn && a.pointX == b.pointX && a.rows == b.rows &&
           same(a.lowPass, b.lowPass) && same(a.highPass, b.highPass);
}

// Whether two sets of curves draw the same pixels.
bool samePixels(const PageCurves& a, const PageCurves& b) {
    // Equal ids also mean equal lengths, so the loop below can use one index for both sets.
    if (a.ids != b.ids) {
        return false;
    }
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        // A curve equals its counterpart only if both hold the same kind of pixels; the overload
        // for that kind then compares them.
        const bool same = std::visit(
            [&](const auto& pixels) {
                using T = std::decay_t<decltype(pixels)>;
                const auto* other = std::get_if<T>(&b.pixels[i]);
                return other != nullptr && samePixels(pixels, *other);
            },
            a.pixels[i]);
        if (!same) {
            return false;
        }
    }
    return true;
}

// Compared separately from the pixels, because the text function may give other words for the same
// curves, as after a change of language.
std::vector<QString> legendTexts(const PageCurves& curves, PanelTextFn text) {
    std::vector<QString> texts;
    for (const CurveId id : legendCurves(curves)) {
        texts.push_back(legendText(id, text));
    }
    return texts;
}

} // namespace

// What the last changed paint produced. The members belong together and are replaced as one: the
// layout and outlines are valid only for these curves, and outlines[i] belongs to
// curves.pixels[i], being empty for a crossover.
struct ResponsePanelPainter::Drawn {
    PageCurves curves;
    std::vector<QString> legend;
    PanelLayout layout;
    // Stroking a curve costs a fifth of drawing it: the curves an edit left alone keep theirs.
    std::vector<QPainterPath> outlines;
};

// Takes the same steps as paintResponsePanel without painting, so for the same arguments the boxes
// are those of the painted panel.
PanelLayout responsePanelLayout(GraphPage page, const ParameterImage& image,
                                const PanelGeometry& geometry, PanelTextFn text) {
    const PanelFonts fonts;
    return layoutOf(computePageCurves(page, image, geometry), geometry, text,
                    panelFrame(geometry, fonts), fonts);
}

PanelLayout paintResponsePanel(QPainter& painter, GraphPage page, const ParameterImage& image,
                               const PanelGeometry& geometry, PanelTextFn text,
                               const QImage* grid) {
    const PanelFonts fonts;
    const PageCurves curves = computePageCurves(page, image, geometry);
    const PanelLayout layout = layoutOf(curves, geometry, text, panelFrame(geometry, fonts), fonts);

    painter.save();
    painter.setClipRect(QRect(0, 0, geometry.width, geometry.height));
    // A grid image of any other size is passed over and the grid drawn afresh, since the image is
    // put down unscaled and its lines would miss the curves.
    if (grid != nullptr && grid->width() == geometry.width && grid->height() == geometry.height) {
        painter.drawImage(0, 0, *grid);
    } else {
        drawGrid(painter, geometry, fonts.grid);
    }
    drawCurves(painter, curves, layout, text, fonts);
    painter.restore();
    return layout;
}

// The new image's pixels start out undefined; that does no harm, because drawGrid fills the whole
// area first.
QImage renderPanelGrid(const PanelGeometry& geometry) {
    QImage out(geometry.width, geometry.height, QImage::Format_RGB32);
    QPainter painter(&out);
    drawGrid(painter, geometry, panelFont(panel::kGridFontWeight));
    return out;
}

ResponsePanelPainter::ResponsePanelPainter(GraphPage page, PanelTextFn text)
    : page_(page), text_(text) {
    // This painter lives through many redraws, so measured boxes and laid-out texts are worth
    // keeping.
    fonts_.keepLayouts = true;
}

// Defined here, where Drawn is a complete type, since destroying the pointer to it needs that.
ResponsePanelPainter::~ResponsePanelPainter() = default;

// Geometry, frame and background change together. The last drawing is dropped because its layout
// and outlines are in the old geometry's pixels, and the kept panel because it shows the old
// background. The image should have the geometry's size, as paint puts it down unscaled.
void ResponsePanelPainter::setBackground(const PanelGeometry& geometry, QImage background) {
    geometry_ = geometry;
    frame_ = panelFrame(geometry, fonts_);
    background_ = std::move(background);
    drawn_.reset();
    panelKept_ = false;
}

// Takes one of three ways. After a change it draws straight into the target; at the next call with
// the same curves it builds the kept panel and shows that; from then on it only copies the panel.
// The returned layout belongs to this object and lasts until a paint with changed curves or the
// next setBackground.
const PanelLayout& ResponsePanelPainter::paint(QPainter& painter, const ParameterImage& image) {
    PageCurves curves = computePageCurves(page_, image, geometry_);
    std::vector<QString> legend = legendTexts(curves, text_);
    // Judged by the computed pixels and legend texts, not by the parameters, so an edit that does
    // not show on this page counts as no change.
    const bool unchanged = drawn_ && samePixels(curves, drawn_->curves) && legend == drawn_->legend;
    if (unchanged && panelKept_) {
        painter.drawImage(0, 0, panel_);
        return drawn_->layout;
    }
    if (!unchanged) {
        PanelLayout layout = layoutOf(curves, geometry_, text_, frame_, fonts_);
        std::vector<QPainterPath> outlines(curves.pixels.size());
        for (std::size_t i = 0; i < curves.pixels.size(); ++i) {
            const auto* pixels = std::get_if<CurvePixels>(&curves.pixels[i]);
            if (pixels == nullptr) {
                continue;
            }
            // An old outline is taken over only from the same curve at the same place in the list;
            // after setBackground there is none, and every curve is stroked anew.
            const CurvePixels* before =
                drawn_ && i < drawn_->curves.pixels.size() && drawn_->curves.ids[i] == curves.ids[i]
                    ? std::get_if<CurvePixels>(&drawn_->curves.pixels[i])
                    : nullptr;
            outlines[i] = before != nullptr && sameLine(*before, *pixels)
                              ? drawn_->outlines[i]
                              : curveOutline(curves.ids[i], *pixels);
        }
        // Replaces the old drawing only after the loop has copied the outlines still valid from
        // it. The local curves, legend, layout and outlines are moved from here, so the code below
        // reads them through drawn_.
        drawn_ = std::make_unique<Drawn>(
            Drawn{std::move(curves), std::move(legend), std::move(layout), std::move(outlines)});
        // An edit comes in a run of edits (a drag, a held key): straight into the target, since
        // keeping a copy would cost a full copy of the panel on each of them.
        panelKept_ = false;
        painter.save();
        painter.setClipRect(QRect(0, 0, geometry_.width, geometry_.height));
        painter.drawImage(0, 0, background_);
        drawCurves(painter, drawn_->curves, drawn_->layout, text_, fonts_, &drawn_->outlines);
        painter.restore();
        return drawn_->layout;
    }
    // The second redraw with nothing changed (a hover, the focus): kept from now on.
    // Into the panel's own pixels: QImage::copy costs ten times a plain copy of the bytes.
    if (panel_.size() != background_.size() || panel_.format() != background_.format()) {
        panel_ = QImage(background_.size(), background_.format());
    }
    // A null background has no bytes to copy. Otherwise the copy overwrites the whole panel, which
    // also wipes out the curves drawn there before.
    if (!background_.isNull()) {
        std::memcpy(panel_.bits(), background_.constBits(),
                    static_cast<std::size_t>(background_.sizeInBytes()));
    }
    QPainter p(&panel_);
    p.setClipRect(QRect(0, 0, geometry_.width, geometry_.height));
    drawCurves(p, drawn_->curves, drawn_->layout, text_, fonts_, &drawn_->outlines);
    // Painting into the panel has to end before the panel serves as the source of another paint.
    p.end();
    panelKept_ = true;
    painter.drawImage(0, 0, panel_);
    return drawn_->layout;
}

// The ring stands 3 pixels outside the marker on every side, so a box 8 wide gets a ring 14 wide.
// It has no fill, and the marker stays visible inside it; selection shows only in the thicker pen.
void paintBandPointHighlight(QPainter& painter, const QRect& markerBox, bool selected) {
    constexpr int kRingMargin = 3;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(argb(panel::kLabelText));
    pen.setWidthF(selected ? 2.0 : 1.0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(
        QRectF(markerBox.adjusted(-kRingMargin, -kRingMargin, kRingMargin, kRingMargin)));
    painter.restore();
}

QImage renderResponsePanel(GraphPage page, const ParameterImage& image, int width, int height,
                           PanelTextFn text) {
    QImage out(width, height, QImage::Format_RGB32);
    out.fill(argb(panel::kBackground));
    QPainter painter(&out);
    paintResponsePanel(painter, page, image, panelGeometry(width, height), text);
    return out;
}

// Uses the page's own panel size.
QImage renderResponsePanel(GraphPage page, const ParameterImage& image, PanelTextFn text) {
    const PanelSize size = panelSize(page);
    return renderResponsePanel(page, image, size.width, size.height, text);
}

constexpr double kOverlayPenWidth = 2.0;

// Draws the values as separate runs, one for each unbroken stretch of covered points; a null
// `covered` means that every point counts. The y is held between one panel height above the panel
// and one below it: at a height of 300, between -300 and 600. The clip hides whatever lies outside
// the plot.
void paintGridCurve(QPainter& painter, GraphPage page, const PanelGeometry& geometry,
                    const GridDb& db, const QPen& pen,
                    const std::array<bool, kGridPointCount>* covered) {
    const double shift = curveDefinition(pageCurves(page).front()).xShift;
    painter.save();
    painter.setClipRect(plotAreaOf(geometry), Qt::IntersectClip);
    // Not antialiased: a measurement is bumpy, and an antialiased wide pen over a bumpy line
    // costs the raster engine some ten times more, on every redraw of an edit.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPolygonF run;
    // Draws and empties the run collected so far. A run of one point has no line to draw and is
    // dropped; at consecutive gaps the run is already empty and nothing happens.
    const auto drawRun = [&] {
        if (run.size() > 1) {
            painter.drawPolyline(run);
        }
        run.clear();
    };
    for (std::size_t j = 1; j < kGridPointCount; ++j) {
        if (covered != nullptr && !(*covered)[j]) {
            drawRun();
            continue;
        }
        // Held to the panel's neighbourhood, so that a deep notch cannot make a wild coordinate.
        const double y = std::clamp(geometry.zeroDbY - db[j] * geometry.pixelsPerDb,
                                    -static_cast<double>(geometry.height), 2.0 * geometry.height);
        run << QPointF(static_cast<double>(geometry.x(gridFrequency(static_cast<int>(j)))) + shift,
                       y);
    }
    // The last run has no gap after it to end it, so it is drawn here.
    drawRun();
    painter.restore();
}

QRect panelPlotArea(const PanelGeometry& geometry) {
    return plotAreaOf(geometry);
}

QPen askedFiltersPen() {
    QPen pen(Qt::white);
    pen.setWidthF(kOverlayPenWidth);
    pen.setStyle(Qt::DashLine);
    return pen;
}

QPen fittedBandsPen() {
    QPen pen(QColor(0, 230, 230));
    pen.setWidthF(kOverlayPenWidth);
    return pen;
}

// Built like the page's legend but at the top left of the plot, two pixels in, with the caller's
// pens and texts in the order given.
void paintCurveLegend(QPainter& painter, const PanelGeometry& geometry,
                      const std::vector<std::pair<QPen, QString>>& entries) {
    // Without entries the box would still be drawn, as an empty patch.
    if (entries.empty()) {
        return;
    }
    const QRect plot = plotAreaOf(geometry);
    const QFont font = panelFont(panel::kMarkerFontWeight);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const auto& entry : entries) {
        widest = std::max(widest, metrics.horizontalAdvance(entry.second));
    }
    const QRect box(plot.left() + 2, plot.top() + 2,
                    2 * kLegendPadding + kLegendStroke + kLegendGap + widest,
                    2 * kLegendPadding + static_cast<int>(entries.size()) * metrics.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(box, argb(kLegendBackground));
    painter.setFont(font);
    int y = box.top() + kLegendPadding;
    for (const auto& [pen, text] : entries) {
        const int strokeY = y + metrics.height() / 2;
        const int strokeLeft = box.left() + kLegendPadding;
        // The sample takes the entry's own pen, dashes included; the text below goes back to the
        // label colour.
        painter.setPen(pen);
        painter.drawLine(strokeLeft, strokeY, strokeLeft + kLegendStroke, strokeY);
        painter.setPen(argb(panel::kLabelText));
        drawTextAt(painter, strokeLeft + kLegendStroke + kLegendGap, y, text);
        y += metrics.height();
    }
    painter.restore();
}

QPen consoleCurvePen(GraphPage page) {
    return curvePen(pageCurves(page).front());
}

QPen comparedCurvePen() {
    QPen pen(Qt::white);
    pen.setWidthF(panel::kCurvePenWidth);
    pen.setStyle(Qt::DashLine);
    return pen;
}

// Draws only the lines of the other parameters, all in one pen: no band markers, labels or legend,
// and no cutoff markers for a crossover.
void paintComparedCurves(QPainter& painter, GraphPage page, const ParameterImage& other,
                         const PanelGeometry& geometry) {
    const PageCurves curves = computePageCurves(page, other, geometry);
    painter.save();
    // Within the grid, as the console's own curves are.
    painter.setClipRect(plotAreaOf(geometry), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(comparedCurvePen());
    painter.setBrush(Qt::NoBrush);
    for (const PageCurve& pixels : curves.pixels) {
        if (const auto* crossover = std::get_if<CrossoverPixels>(&pixels)) {
            if (crossover->curveDrawn) {
                QPolygonF line;
                // Leaves out point 0, as drawCrossover does. Drawn as one polyline, so the dashes
                // run on from point to point; as separate segments each would start the pattern
                // afresh.
                for (std::size_t i = 1; i < crossover->pointX.size(); ++i) {
                    line << QPointF(crossover->pointX[i], crossover->rows[i]);
                }
                painter.drawPolyline(line);
            }
        } else {
            painter.drawPolyline(curveLine(std::get<CurvePixels>(pixels)));
        }
    }
    painter.restore();
}

} // namespace mivo
