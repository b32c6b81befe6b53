#pragma once

#include "graph/PanelGeometry.h"
#include "graph/ResponseCurveSet.h"
#include "graph/ResponseMath.h"
#include "model/ParameterImage.h"

#include <array>
#include <cstddef>
#include <string_view>

// Curves computed from the image for one repaint. Nothing here allocates: the results are
// fixed arrays, so the panel can recompute everything on every mouse move.
namespace mivo {

struct PointF {
    float x = 0.0F;
    float y = 0.0F;
};

struct BandMarker {
    int boxX = 0; // top-left of the marker's ellipse box (panel::kMarkerSize square)
    int boxY = 0;
    int labelX = 0; // top-left of the label
    int labelY = 0;
    std::string_view label;
};

using BandRow = std::array<float, kGridPointCount>;

// An equaliser curve in panel pixels.
struct CurvePixels {
    // Straight segments join the vertices; vertex 0 equals vertex 1.
    std::array<PointF, kGridPointCount> vertices{};
    // x of each point, truncated; point 0 is 0 (it only places a band at index 0).
    std::array<int, kGridPointCount> pointX{};
    // Each band's own offset from the 0 dB line (-dB * pixelsPerDb), at w = 2^((j - k) / 12).
    std::array<BandRow, kMaxCurveBands> bandRows{};
    std::size_t bandCount = 0;
    // In band order; bands without a label have none.
    std::array<BandMarker, kMaxCurveBands> markers{};
    std::size_t markerCount = 0;
};

// One of the six equaliser curves (the crossover has its own form below and gives a flat,
// markerless curve here).
CurvePixels computeCurvePixels(CurveId id, const ParameterImage& image,
                               const PanelGeometry& geometry);

struct CutoffMarker {
    bool filterOn = false;
    int x = 0; // vertical line from CrossoverOverlay::kMarkerTop to kMarkerBottom
    int tickY = 0;
    int tickLeft = 0;
    int tickRight = 0;
};

struct CrossoverPixels {
    // Segments join points 1..121; point 0 (0 Hz) is not drawn.
    std::array<int, kGridPointCount> pointX{};
    std::array<int, kGridPointCount> rows{};
    // False when both filters are off: then nothing but the markers is drawn.
    bool curveDrawn = false;
    CutoffMarker lowPass; // drawn first
    CutoffMarker highPass;
};

CrossoverPixels computeCrossoverPixels(const ParameterImage& image, const PanelGeometry& geometry);

// A curve in true decibels at each grid point (point 0 repeats point 1): the sum of its bands
// and, for the microphone, its tone filters; for the crossover, the filters that are on,
// evaluated at the table frequencies.
using CurveDb = std::array<double, kGridPointCount>;
CurveDb curveDb(CurveId id, const ParameterImage& image);

} // namespace mivo
