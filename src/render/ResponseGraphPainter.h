#pragma once

#include "graph/PanelGeometry.h"
#include "graph/ResponseMath.h"
#include "model/ParameterImage.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPen>
#include <QRect>
#include <QString>

#include <array>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class QPainter;
class QTextLayout;

namespace mivo {

// Turns one of the core's fixed texts (a curve's legend name) into the text shown; without one
// the text is shown as the core holds it.
using PanelTextFn = QString (*)(std::string_view);

// Where a panel puts what is not a grid line.
struct PanelLayout {
    // The grid's extent: curves and the crossover overlay are clipped to it, so that none runs
    // through the axis labels.
    QRect plotArea;
    // The frequency and dB labels.
    std::vector<QRect> gridLabels;
    // Every band label of the page, in drawing order, after labels that would overlap have been
    // moved apart.
    std::vector<QRect> bandLabels;
    std::vector<QRect> markers;
    // Empty on pages with one curve.
    QRect legend;
};

PanelLayout responsePanelLayout(GraphPage page, const ParameterImage& image,
                                const PanelGeometry& geometry, PanelTextFn text = nullptr);

// Draws one page's response panel: black background, grid with its labels, the page's curves
// with their band markers and, on the output page, the crossover overlay and a legend naming the
// curves. Needs only QtGui, so that the command-line tool renders panels without a display.
// Returns where it put everything, so that the widget can find its band points. `grid`, when
// given, is renderPanelGrid's image for this geometry, copied in place of drawing the grid.
PanelLayout paintResponsePanel(QPainter& painter, GraphPage page, const ParameterImage& image,
                               const PanelGeometry& geometry, PanelTextFn text = nullptr,
                               const QImage* grid = nullptr);
// The panel's background, grid lines and their labels: the same whatever the image holds, so a
// widget that redraws on every edit draws them once.
QImage renderPanelGrid(const PanelGeometry& geometry);

// The panel's two fonts and their metrics: a font built afresh is looked up again in the font
// database, which cost a redraw more than drawing its texts.
struct PanelFonts {
    PanelFonts();
    // The box of a band label whose top-left corner is at (x, y).
    QRect markerLabelBox(int x, int y, std::string_view label) const;
    // Draws a band label or legend text in the marker font with its top-left corner at (x, y).
    void drawMarkerText(QPainter& painter, int x, int y, const QString& text) const;

    QFont grid;
    QFont marker;
    QFontMetrics gridMetrics;
    QFontMetrics markerMetrics;
    // Keeps each label's box and laid-out text (the texts are a handful of fixed ones) instead of
    // laying them out on every redraw.
    bool keepLayouts = false;
    mutable std::vector<std::pair<std::string_view, QRect>> labelBoxes;
    mutable std::vector<std::pair<QString, std::shared_ptr<QTextLayout>>> textLayouts;
};

// What a panel's layout takes from its size alone.
struct PanelFrame {
    QRect plotArea;
    std::vector<QRect> gridLabels;
};
PanelFrame panelFrame(const PanelGeometry& geometry, const PanelFonts& fonts);

// paintResponsePanel for a widget that redraws one page at one size on every edit: it keeps the
// fonts, the frame, the label layouts and the curves' outlines, and once a redraw changes nothing
// it keeps the panel itself, which it copies out until a curve or a legend text would come out
// different.
class ResponsePanelPainter {
public:
    ResponsePanelPainter(GraphPage page, PanelTextFn text);
    ~ResponsePanelPainter();
    ResponsePanelPainter(const ResponsePanelPainter&) = delete;
    ResponsePanelPainter& operator=(const ResponsePanelPainter&) = delete;

    // `background` is what lies under the curves at this geometry: the grid, and whatever the
    // widget drew over it.
    void setBackground(const PanelGeometry& geometry, QImage background);
    // Draws the panel of `image` at (0, 0); the layout stays valid until the next call.
    const PanelLayout& paint(QPainter& painter, const ParameterImage& image);

private:
    struct Drawn;

    GraphPage page_;
    PanelTextFn text_;
    PanelFonts fonts_;
    PanelGeometry geometry_{};
    PanelFrame frame_;
    QImage background_;
    QImage panel_;
    bool panelKept_ = false; // panel_ holds what drawn_ draws
    std::unique_ptr<Drawn> drawn_;
};

// A ring around a band point: the one under the mouse, or (bolder) the one the keyboard moves.
void paintBandPointHighlight(QPainter& painter, const QRect& markerBox, bool selected);

// The curves of `page` drawn from `other` over a panel already painted: dashed and white, so that
// they stand apart from the console's own curves by their line, not by colour alone.
void paintComparedCurves(QPainter& painter, GraphPage page, const ParameterImage& other,
                         const PanelGeometry& geometry);
// The pens a comparison's legend shows: the page's first curve as the console draws it, and the
// compared curves.
QPen consoleCurvePen(GraphPage page);
QPen comparedCurvePen();

// A curve given in decibels at the grid points, over a panel already painted, clipped to the
// grid and placed as the page's own curves are (with their shift). Points not `covered` are
// left out, so that a measurement shows only where it reaches.
void paintGridCurve(QPainter& painter, GraphPage page, const PanelGeometry& geometry,
                    const GridDb& db, const QPen& pen,
                    const std::array<bool, kGridPointCount>* covered = nullptr);
// A file's filters beside what the bands make of them: the filters dashed, told apart by their
// line, not by colour alone.
QPen askedFiltersPen();
QPen fittedBandsPen();
// The grid's extent, which the curves are clipped to.
QRect panelPlotArea(const PanelGeometry& geometry);
// A legend of extra curves in the plot's top-left corner: each entry a stroke of its pen and its
// text.
void paintCurveLegend(QPainter& painter, const PanelGeometry& geometry,
                      const std::vector<std::pair<QPen, QString>>& entries);

// The panel of `page` at its own size (or the given one), drawn into a fresh image.
QImage renderResponsePanel(GraphPage page, const ParameterImage& image, PanelTextFn text = nullptr);
QImage renderResponsePanel(GraphPage page, const ParameterImage& image, int width, int height,
                           PanelTextFn text = nullptr);

} // namespace mivo
