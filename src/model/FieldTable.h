#pragma once

#include "model/ParameterImage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mivo {

// How a byte reaches the processor when it is edited live.
enum class FrameKind : std::uint8_t {
    None,            // only with the bulk transfers and files
    OneByte,         // "(01$" group item value ")"
    Band,            // the whole band: "(01$008" set band t f g q ")"
    FullFunction,    // "(01O0)" / "(01O1)"
    DisplayContrast, // "(01T0)" .. "(01T3)"
    PanelLock,       // "(01CE)" / "(01CD)"
};

// How the console shows a byte after a page refresh.
enum class TextKind : std::uint8_t {
    Code,            // no page shows it: the code itself
    Level,           // "%d"
    FxExtension,     // "ON " / "OFF"
    MicSwitch,       // " ON" / "OFF"
    MusicSwitch,     // "ON " / "OFF"
    Limiter,         // "OFF" / "%ddBV"
    FeedbackMode,    // "FB.EX0" ..
    InputSelect,     // "AUTO", "DIGIT", "VOD", "BGM"
    SurroundDelay,   // "%.1fms" and "%.1fm"
    BassHighPass,    // "OFF" / "%.1fHz"
    BassLowPass,     // "%.1fHz"
    BassPhase,       // "Normal" / "Reverse"
    AutoAttenuation, // "OFF", "-%ddB", "MUTE"
    PanelLock,       // "ON " / "OFF"
    DisplayContrast, // "%d"
    EffectMode,      // mode name
    FullFunction,    // mode button caption
    BandType,        // filter type name
    EffectBandFreq,  // "%.2f" + "Hz" / "KH"
    BandFreq,        // "%.2f" + "Hz" / "KHz"
    BandGain,        // "%.0f" of the gain in dB
    ToneGain,        // "%.0fdB" of the gain in dB
    BandQ,           // "%.2f" of the Q table
};

// Where the console shows a byte: one of the four pages, or the command row (the mode button and
// the bytes no control shows).
enum class FieldPage : std::uint8_t { Effect, Mic, Music, Output, CommandRow };
inline constexpr std::size_t kFieldPageCount = 5;

// The equaliser sets a band frame addresses: the `group` of a band's bytes.
namespace band_set {
inline constexpr std::uint16_t kEffect = 0;
inline constexpr std::uint16_t kMic = 1;
inline constexpr std::uint16_t kMusic = 2;
inline constexpr std::uint16_t kRoom = 3;
inline constexpr std::uint16_t kCenter = 4;
inline constexpr std::uint16_t kBass = 5;
} // namespace band_set

// A band's part in the response curve of its equaliser set.
enum class CurvePart : std::uint8_t {
    None,     // not summed: no band, the hidden microphone twin, a tone cut-off (only its
              // frequency counts, as a filter of its own)
    Marked,   // summed, with the numbered marker of its column
    Unmarked, // summed without a marker: the microphone tone shelves
};

struct FieldInfo {
    std::uint8_t offset = 0;
    std::string name;     // e.g. "fxRecord[1].delay", "micEq[2].freq"
    std::uint8_t min = 0; // stored range
    std::uint8_t max = 255;
    std::uint8_t defaultValue = 0;
    FrameKind frame = FrameKind::None;
    std::uint16_t group = 0;    // OneByte: group; Band: equaliser set
    std::uint16_t item = 0;     // OneByte: item; Band: band number within the set
    std::uint8_t bandStart = 0; // Band: offset of the band's type byte
    TextKind text = TextKind::Code;
    FieldPage page = FieldPage::CommandRow;
    CurvePart curve = CurvePart::None; // Band: the same on all four bytes
};

using FieldTableArray = std::array<FieldInfo, layout::kImageSize>;

// One entry for every byte of the image, indexed by offset.
const FieldTableArray& FieldTable();
const FieldInfo& fieldAt(std::size_t offset);
// Exact name lookup; nullptr when no byte has that name.
const FieldInfo* findField(std::string_view name);

} // namespace mivo
