#pragma once

#include "graph/PanelGeometry.h"
#include "graph/PanelStyle.h"
#include "model/ParameterImage.h"
#include "model/ValueScales.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace mivo {

enum class CurveId : std::uint8_t { Effect, Mic, Music, Room, Centre, Bass, Crossover };
inline constexpr std::size_t kCurveCount = 7;

// Where a band's marker box starts, from the band's grid point x.
enum class MarkerRule : std::uint8_t {
    FiveLeft,  // pointX[k] - 5
    ThreeLeft, // pointX[k] - 3, but - 5 at the last point so that the box stays in the panel
};

enum class CurveKind : std::uint8_t {
    Equaliser,        // the sum of its bands
    EqualiserAndTone, // the bands plus the microphone tone high-pass and low-pass
    Crossover,        // the output page's bass crossover overlay, no bands
};

struct CurveBand {
    std::size_t offset;     // first byte of the band, in the image or in the current effect record
    std::string_view label; // empty: the band has no marker
};

// The order of a curve's marked bands.
enum class ColumnOrder : std::uint8_t {
    FirstToLast,
    FirstColumnLast, // the microphone curve: columns 2 and up, then column 1
};

// What a curve is drawn from. The bands come from the field table: every band of the curve's
// equaliser set that takes part in a curve, the marked ones numbered by column (in image order)
// and before the unmarked ones.
struct CurveDefinition {
    CurveId id;
    std::string_view name; // as the command line knows it
    // Names the curve in the legend of a page with several curves, as the window's sources
    // hold it (translated where it is shown); empty on pages with one curve.
    std::string_view legend;
    CurveKind kind;
    std::optional<std::uint16_t> bandSet; // the equaliser set summed (a band's `group`)
    std::string_view labelPrefix;         // before a marker's column number: "C" makes "C1"
    ColumnOrder columnOrder;
    std::uint32_t colour; // 0xAARRGGBB
    double xShift;        // pixels added to x of every point and marker
    MarkerRule markerRule;
    // Taken from the field table.
    bool inEffectRecord = false; // band offsets count from the record of the current effect mode
    std::span<const CurveBand> bands{};
};

inline constexpr std::size_t kMaxCurveBands = 10;

// The other pages draw 1.5 pixels left of the frequency; the effect page on it.
inline constexpr double kEffectXShift = 0.0;
inline constexpr double kPageXShift = -1.5;

// Every curve of every page: what it sums and how it is drawn. Indexed by CurveId.
const std::array<CurveDefinition, kCurveCount>& ResponseCurveSet();

inline const CurveDefinition& curveDefinition(CurveId id) {
    return ResponseCurveSet()[static_cast<std::size_t>(id)];
}

// The microphone tone section's cut-offs: only the frequency bytes of micTone[0] and
// micTone[3] count. A cut-off index i lies at 20 * 2^(i / 12) Hz, one grid step above the
// table frequency of i. The term is drawn at a fixed 2.75 pixels per dB, whatever the panel.
struct MicToneFilters {
    static constexpr std::size_t kHighPassOffset =
        layout::band(layout::kMicTone, 0) + layout::kBandFreq;
    static constexpr std::size_t kLowPassOffset =
        layout::band(layout::kMicTone, 3) + layout::kBandFreq;
    static constexpr int kExponent = 8; // 4th-order Butterworth
    static constexpr double kPixelsPerDb = 2.75;
    // The high-pass counts above index 0, the low-pass below 122; any other byte still gives a
    // finite cut-off, so no further rule is needed.
    static constexpr int kLowPassOff = kMaxFrequencyIndex + 1;
};

// The output page's bass crossover: table frequencies, fixed pixel rows independent of the
// panel's grid. A filter is off outside 1..121 (0 for the high-pass and 122 for the low-pass
// are the processor's "off"; other codes can only come from a file or the device).
struct CrossoverOverlay {
    static constexpr std::size_t kHighPassOffset = layout::kOutBassHighPass;
    static constexpr std::size_t kLowPassOffset = layout::kOutBassLowPass;
    static constexpr int kExponent = 6; // 3rd-order Butterworth
    static constexpr int kZeroDbRow = 128;
    static constexpr double kPixelsPerDb = 2.75;
    static constexpr int kMarkerTop = 10;
    static constexpr int kMarkerBottom = 230;
    static constexpr int kTickHalfWidth = 20;
};

// The curves a page draws, in drawing order.
std::span<const CurveId> pageCurves(GraphPage page);
std::optional<CurveId> curveByName(std::string_view name);

} // namespace mivo
