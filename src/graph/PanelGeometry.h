#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mivo {

// Truncates a pixel position toward zero, as the panel always has; the value is first held to a
// range every int can take, so a wild or non-finite value cannot make the conversion undefined.
int truncPixel(double value);

// Scales of one panel, from its client size (origin at the top-left corner).
struct PanelGeometry {
    int width = 0;
    int height = 0;
    int plotLeft = 0; // x of the 20 Hz line
    int plotTop = 0;
    int plotRight = 0;
    int plotBottom = 0;
    int rowStep = 0; // one 3 dB grid row, integer pixels
    double pixelsPerDecade = 0.0;
    double pixelsPerDb = 0.0; // not rowStep / 3: the curve scale uses the exact height
    double zeroDbY = 0.0;

    // x of a frequency, before any curve shift, held in single precision as the panel draws
    // it; a frequency that is not positive is placed far left.
    float x(double hz) const;
};

// Client sizes are held to 0..kMaxPanelSide so that no pixel arithmetic can overflow.
inline constexpr int kMaxPanelSide = 1 << 20;
PanelGeometry panelGeometry(int width, int height);

enum class GraphPage : std::uint8_t { Effect, Mic, Music, Output };
inline constexpr std::size_t kGraphPageCount = 4;

struct PanelSize {
    int width;
    int height;
};
// The panel of each page in pixels (its dialog units times two).
PanelSize panelSize(GraphPage page);

enum class GridPen : std::uint8_t { Accent, Plain };

struct GridLine {
    int x1;
    int y1;
    int x2;
    int y2;
    GridPen pen;
};

// Text with its top-left corner.
struct GridLabel {
    std::string_view text;
    int x;
    int y;
};

inline constexpr std::size_t kVerticalGridLines = 28;   // 20 Hz .. 20 kHz
inline constexpr std::size_t kHorizontalGridLines = 17; // -24 dB .. +24 dB in 3 dB rows
inline constexpr std::size_t kFrequencyLabels = 10;
inline constexpr std::size_t kDbLabels = 9;

// Everything the grid draws; the widget draws the labels, then the lines.
struct PanelGrid {
    std::array<GridLine, kVerticalGridLines> verticalLines{};
    std::array<GridLine, kHorizontalGridLines> horizontalLines{};
    std::array<GridLabel, kFrequencyLabels> frequencyLabels{};
    std::array<GridLabel, kDbLabels> dbLabels{};
};

PanelGrid panelGrid(const PanelGeometry& geometry);

} // namespace mivo
