#pragma once

#include "graph/PanelGeometry.h"
#include "graph/PanelStyle.h"
#include "model/ParameterImage.h"

#include "model/TranslationMark.h"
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

struct CurveDefinition {
    CurveId id;
    std::string_view name; // as the command line knows it
    // Names the curve in the legend of a page with several curves, as the window's sources
    // hold it (translated where it is shown); empty on pages with one curve.
    std::string_view legend;
    CurveKind kind;
    bool inEffectRecord; // band offsets count from the record of the current effect mode
    std::span<const CurveBand> bands;
    std::uint32_t colour; // 0xAARRGGBB
    double xShift;        // pixels added to x of every point and marker
    MarkerRule markerRule;
};

inline constexpr std::size_t kMaxCurveBands = 10;

namespace curve_bands {
using layout::band;
inline constexpr std::array<CurveBand, 2> kEffect = {{
    {band(layout::fx::kEq, 0), "1"},
    {band(layout::fx::kEq, 1), "2"},
}};
// Markers in column order: micEq[2..6] are columns 2 to 6, micEq[0] is column 1; micEq[1] is
// hidden and never drawn. The bass and treble shelves have no marker.
inline constexpr std::array<CurveBand, 8> kMic = {{
    {band(layout::kMicEq, 2), "2"},
    {band(layout::kMicEq, 3), "3"},
    {band(layout::kMicEq, 4), "4"},
    {band(layout::kMicEq, 5), "5"},
    {band(layout::kMicEq, 6), "6"},
    {band(layout::kMicEq, 0), "1"},
    {band(layout::kMicTone, 1), ""},
    {band(layout::kMicTone, 2), ""},
}};
inline constexpr std::array<CurveBand, 5> kMusic = {{
    {band(layout::kMusEq, 0), "1"},
    {band(layout::kMusEq, 1), "2"},
    {band(layout::kMusEq, 2), "3"},
    {band(layout::kMusEq, 3), "4"},
    {band(layout::kMusEq, 4), "5"},
}};
inline constexpr std::array<CurveBand, 7> kRoom = {{
    {band(layout::kOutRoomEq, 0), "1"},
    {band(layout::kOutRoomEq, 1), "2"},
    {band(layout::kOutRoomEq, 2), "3"},
    {band(layout::kOutRoomEq, 3), "4"},
    {band(layout::kOutRoomEq, 4), "5"},
    {band(layout::kOutRoomEq, 5), "6"},
    {band(layout::kOutRoomEq, 6), "7"},
}};
inline constexpr std::array<CurveBand, 2> kCentre = {{
    {band(layout::kOutCenterEq, 0), "C1"},
    {band(layout::kOutCenterEq, 1), "C2"},
}};
inline constexpr std::array<CurveBand, 2> kBass = {{
    {band(layout::kOutBassEq, 0), "S1"},
    {band(layout::kOutBassEq, 1), "S2"},
}};
inline constexpr std::array<CurveBand, 0> kNone{};
} // namespace curve_bands

// The other pages draw 1.5 pixels left of the frequency; the effect page on it.
inline constexpr double kEffectXShift = 0.0;
inline constexpr double kPageXShift = -1.5;

// Every curve of every page: what it sums and how it is drawn. Indexed by CurveId.
inline constexpr std::array<CurveDefinition, kCurveCount> ResponseCurveSet = {{
    {CurveId::Effect, "effect", "", CurveKind::Equaliser, true, curve_bands::kEffect, 0xFF18B4FF,
     kEffectXShift, MarkerRule::FiveLeft},
    {CurveId::Mic, "mic", "", CurveKind::EqualiserAndTone, false, curve_bands::kMic, 0xFFFFFF00,
     kPageXShift, MarkerRule::ThreeLeft},
    {CurveId::Music, "music", "", CurveKind::Equaliser, false, curve_bands::kMusic, 0xFFFFFF00,
     kPageXShift, MarkerRule::ThreeLeft},
    {CurveId::Room, "room", MIVO_TRANSLATE_NOOP("mivo::CoreText", "房间均衡"), CurveKind::Equaliser,
     false, curve_bands::kRoom, 0xFFFFFF00, kPageXShift, MarkerRule::ThreeLeft},
    {CurveId::Centre, "centre", MIVO_TRANSLATE_NOOP("mivo::CoreText", "中置均衡"),
     CurveKind::Equaliser, false, curve_bands::kCentre, 0xFF0000FF, kPageXShift,
     MarkerRule::ThreeLeft},
    {CurveId::Bass, "bass", MIVO_TRANSLATE_NOOP("mivo::CoreText", "低音均衡"), CurveKind::Equaliser,
     false, curve_bands::kBass, 0xFF00FF00, kPageXShift, MarkerRule::ThreeLeft},
    {CurveId::Crossover, "crossover", MIVO_TRANSLATE_NOOP("mivo::CoreText", "低音分频"),
     CurveKind::Crossover, false, curve_bands::kNone, panel::kOverlayCurve, kPageXShift,
     MarkerRule::ThreeLeft},
}};

constexpr const CurveDefinition& curveDefinition(CurveId id) {
    return ResponseCurveSet[static_cast<std::size_t>(id)];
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
    static constexpr int kLowPassOff = 122;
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
