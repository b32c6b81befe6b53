#pragma once

#include "graph/PanelGeometry.h"
#include "graph/ResponseCurveSet.h"
#include "model/ParameterImage.h"
#include "tuning/Measurement.h"

#include <QPen>
#include <QString>

class QPainter;

namespace mivo {

// A measurement over a panel already painted: the measurement itself (offset to a 0 dB average)
// in a solid line, and the predicted result, the measurement plus the page's equaliser curve, in
// a dashed line of the same colour; drawn only where the measurement reaches, clipped to the
// grid. The legend, top left of the grid, names both with the caller's texts (translated where
// shown).
struct MeasurementLegend {
    QString measurement; // e.g. "Measurement (offset -81.2 dB)"
    QString predicted;
};

void paintMeasurement(QPainter& painter, GraphPage page, const ParameterImage& image,
                      const tuning::Measurement& measurement, const PanelGeometry& geometry,
                      const MeasurementLegend& legend);
// The two halves of it: the measurement with the legend, which no edit changes (a widget draws
// them once, under its curves), and the prediction, which follows every edit.
void paintMeasuredCurve(QPainter& painter, GraphPage page, const tuning::Measurement& measurement,
                        const PanelGeometry& geometry, const MeasurementLegend& legend);
void paintPredictedCurve(QPainter& painter, GraphPage page, const ParameterImage& image,
                         const tuning::Measurement& measurement, const PanelGeometry& geometry);

QPen measurementPen();
QPen predictedPen();

// The page curve the predicted result adds: the page's first (the room curve on the output page).
CurveId measuredCurve(GraphPage page);

} // namespace mivo
