#include "graph/PanelGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mivo {

namespace {

constexpr int kPlotInsetLeft = 50;
constexpr int kPlotInsetTop = 10;
constexpr int kPlotInsetRight = 40;
constexpr int kPlotInsetBottom = 20;
constexpr int kDecades = 3;
constexpr double kDbSpan = 48.0;
constexpr int kGridRows = 16;
constexpr int kZeroDbRow = 8;
// log10(20) as the panel has always rounded it; the 20 Hz line still lands on plotLeft
// because positions are held in single precision.
constexpr double kLog10Of20 = 1.30103;

// Labels hang 10 pixels left of their line, 3 pixels below the plot.
constexpr int kFrequencyLabelLeft = 10;
constexpr int kFrequencyLabelDrop = 3;
// dB labels: 40 pixels left of the plot, centred on their row for a 14-pixel font.
constexpr int kDbLabelLeft = 40;
constexpr int kDbLabelRise = 8;
// Rows run 25 pixels past the plot's right edge; the 20 Hz line reaches one pixel above the grid.
constexpr int kRowOverhang = 25;
// The 20 kHz line sits 3 pixels right of its frequency, near the curve's last point (20480 Hz).
constexpr int kLastLineNudge = 3;

struct FrequencyLabel {
    int hz;
    std::string_view text;
};
constexpr std::array<FrequencyLabel, kFrequencyLabels> kFrequencyLabelTexts = {{
    {20, "20Hz"},
    {50, "50Hz"},
    {100, "100Hz"},
    {200, "200Hz"},
    {500, "500Hz"},
    {1000, "1KHz"},
    {2000, "2KHz"},
    {5000, "5KHz"},
    {10000, "10KHz"},
    {20000, "20KHz"},
}};
// Rows 0, 2, .., 16 from the bottom; the blanks keep "0dB" right-aligned with the others.
constexpr std::array<std::string_view, kDbLabels> kDbLabelTexts = {
    "-24dB", "-18dB", "-12dB", "-6dB", "  0dB", "+6dB", "+12dB", "+18dB", "+24dB"};

constexpr std::array<PanelSize, kGraphPageCount> kPanelSizes = {{
    {954, 264}, // effect
    {612, 264}, // microphone
    {584, 264}, // music
    {516, 264}, // output
}};

} // namespace

int truncPixel(double value) {
    // Well inside int on every platform, and far beyond any panel.
    constexpr double kLimit = 1.0e9;
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

float PanelGeometry::x(double hz) const {
    const double safeHz = hz > 0.0 ? hz : std::numeric_limits<double>::min();
    return static_cast<float>(pixelsPerDecade * (std::log10(safeHz) - kLog10Of20) + plotLeft);
}

PanelGeometry panelGeometry(int width, int height) {
    PanelGeometry g;
    g.width = std::clamp(width, 0, kMaxPanelSide);
    g.height = std::clamp(height, 0, kMaxPanelSide);
    g.plotLeft = kPlotInsetLeft;
    g.plotTop = kPlotInsetTop;
    g.plotRight = g.width - kPlotInsetRight;
    g.plotBottom = g.height - kPlotInsetBottom;
    const int plotHeight = g.plotBottom - g.plotTop;
    g.rowStep = plotHeight / kGridRows;
    g.pixelsPerDecade = static_cast<double>((g.plotRight - g.plotLeft) / kDecades);
    g.pixelsPerDb = plotHeight / kDbSpan;
    g.zeroDbY = g.plotBottom - kZeroDbRow * g.rowStep;
    return g;
}

PanelSize panelSize(GraphPage page) {
    return kPanelSizes[static_cast<std::size_t>(page)];
}

PanelGrid panelGrid(const PanelGeometry& g) {
    PanelGrid grid;
    const int gridTop = g.plotBottom - kGridRows * g.rowStep;

    // 20, 30 .. 100, 200 .. 1000, 2000 .. 10000, 20000 Hz.
    std::size_t label = 0;
    int decade = 1;
    for (std::size_t i = 0; i < kVerticalGridLines; ++i) {
        const int step = static_cast<int>(i % 9);
        if (i != 0 && step == 0) {
            decade *= 10;
        }
        const int hz = 20 * decade + step * 10 * decade;
        const double x = g.x(hz);
        int lineX = truncPixel(x);
        if (label < kFrequencyLabels && kFrequencyLabelTexts[label].hz == hz) {
            grid.frequencyLabels[label] = {kFrequencyLabelTexts[label].text,
                                           truncPixel(x - kFrequencyLabelLeft),
                                           g.plotBottom + kFrequencyLabelDrop};
            ++label;
        }
        if (i == kVerticalGridLines - 1) {
            lineX = truncPixel(x + kLastLineNudge);
        }
        const bool first = i == 0;
        grid.verticalLines[i] = {lineX, g.plotBottom, lineX, first ? gridTop - 1 : gridTop,
                                 first ? GridPen::Accent : GridPen::Plain};
    }

    for (std::size_t r = 0; r < kHorizontalGridLines; ++r) {
        const int y = g.plotBottom - static_cast<int>(r) * g.rowStep;
        grid.horizontalLines[r] = {g.plotLeft, y, g.plotRight + kRowOverhang, y,
                                   r == kZeroDbRow ? GridPen::Accent : GridPen::Plain};
        if (r % 2 == 0) {
            grid.dbLabels[r / 2] = {kDbLabelTexts[r / 2], g.plotLeft - kDbLabelLeft,
                                    y - kDbLabelRise};
        }
    }
    return grid;
}

} // namespace mivo
