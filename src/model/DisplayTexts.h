#pragma once

#include "model/FieldTable.h"

#include "model/TranslationMark.h"
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace mivo {

// Every text the pages show for a stored code, in one place. Blanks inside the on/off texts
// are part of them: the pages differ (" ON" on the microphone page, "ON " elsewhere).
namespace text {
inline constexpr std::string_view kOn = "ON ";           // effect extension, music, panel lock
inline constexpr std::string_view kOnLeading = " ON";    // microphone page
inline constexpr std::string_view kOff = "OFF";          // after a refresh
inline constexpr std::string_view kOffTrailing = "OFF "; // effect extension after a step down
inline constexpr std::string_view kMute = "MUTE";
inline constexpr std::string_view kNormal = "Normal";
inline constexpr std::string_view kReverse = "Reverse";
inline constexpr std::string_view kEffectKiloSuffix = "KH"; // effect-page arrows and refresh
inline constexpr std::string_view kKiloSuffix = "KHz";
inline constexpr std::string_view kRestrictedMode =
    MIVO_TRANSLATE_NOOP("mivo::CoreText", "简易模式");
inline constexpr std::string_view kFullFunctionMode =
    MIVO_TRANSLATE_NOOP("mivo::CoreText", "全功能模式");
} // namespace text

std::string levelText(int value);                // "%d"
std::string_view micSwitchText(int value);       // " ON" / "OFF"
std::string_view musicSwitchText(int value);     // "ON " / "OFF"
std::string_view effectExtensionText(int value); // "ON " / "OFF"
std::string limiterText(int value);              // "OFF" at 25, else "%ddBV" of value - 18
std::string feedbackModeText(int value);         // "FB.EX0" .. "FB.EX3"
std::string inputSelectText(int value);          // "AUTO", "DIGIT", "VOD", "BGM"
std::string delayTimeText(int value);            // "%.1fms" of value x 0.5
std::string delayDistanceText(int value);        // "%.1fm" of value x 0.5 x 0.34
std::string bassHighPassText(int value);         // "OFF" at 0, else "%.1fHz"
std::string bassLowPassText(int value);          // "%.1fHz"
std::string_view bassPhaseText(int value);       // "Normal" / "Reverse"
std::string autoAttenuationText(int value);      // "OFF", "-%ddB" of value x 3, "MUTE"
std::string_view panelLockText(int value);       // "ON " / "OFF"
std::string contrastText(int value);             // "%d"
std::string effectModeName(int value);           // "甜美", "豪迈", "激情"
std::string fullFunctionCaption(int value);      // mode button caption
std::string gainText(int code);                  // "%.0f" of the gain in dB
std::string toneGainText(int code);              // "%.0fdB" of the gain in dB
std::string qText(int code);                     // "%.2f" of the Q table

// The text the console shows for `code` in this field after a page refresh; the code itself
// for bytes no page shows and for codes that have no text.
std::string fieldText(const FieldInfo& field, std::uint8_t code);

// A field's text as a front end shows it (fieldText in the window's language); empty for
// fieldText itself.
using FieldTextOf = std::function<std::string(const FieldInfo& field, std::uint8_t code)>;

} // namespace mivo
