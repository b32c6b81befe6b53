#pragma once

#include "graph/PanelGeometry.h"
#include "model/ParameterImage.h"

#include <QImage>

class QPainter;

namespace mivo {

// Draws one page's response panel: black background, grid with its labels, the page's curves
// with their band markers and, on the output page, the crossover overlay. Needs only QtGui,
// so that the command-line tool renders panels without a display.
void paintResponsePanel(QPainter& painter, GraphPage page, const ParameterImage& image,
                        const PanelGeometry& geometry);

// The curves of `page` drawn from `other` over a panel already painted: dashed and white, so that
// they stand apart from the console's own curves by their line, not by colour alone.
void paintComparedCurves(QPainter& painter, GraphPage page, const ParameterImage& other,
                         const PanelGeometry& geometry);

// The panel of `page` at its own size (or the given one), drawn into a fresh image.
QImage renderResponsePanel(GraphPage page, const ParameterImage& image);
QImage renderResponsePanel(GraphPage page, const ParameterImage& image, int width, int height);

} // namespace mivo
