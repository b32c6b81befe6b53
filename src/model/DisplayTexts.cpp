/*
 * Turns stored parameter codes into the strings shown for them. fieldText is the general entry: it
 * switches on the field's TextKind and hands the code to one of the small functions, which can
 * also be called directly. Those work by fixed word pairs, name arrays, or arithmetic and value
 * scales printed through format. Where a name list has no entry for a code, the plain number is
 * shown instead. Nothing here keeps state between calls.
 */
#include "model/DisplayTexts.h"

#include "model/ValueScales.h"

#include "model/TranslationMark.h"
#include <array>
#include <cstdio>

namespace mivo {
namespace {

// The result is cut to 63 characters by the buffer. The pattern is not checked against the
// arguments, so each caller must pair %d with an int and %f with a double.
template <typename... Args> std::string format(const char* pattern, Args... args) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, args...);
    return buf;
}

// The limiter's off code lies just above its levels: 0 gives -18dBV, 18 gives 0dBV, 24 gives 6dBV
// and 25 gives OFF.
constexpr int kLimiterOff = 25;
constexpr int kLimiterZeroDbv = 18;
constexpr int kAttenuationMute = 5;
constexpr int kAttenuationStepDb = 3;
constexpr double kDelayStepMs = 0.5;
constexpr double kMetresPerMs = 0.34; // sound at 340 m/s

constexpr std::array<std::string_view, 4> kInputNames = {"AUTO", "DIGIT", "VOD", "BGM"};
constexpr std::array<std::string_view, 3> kEffectModeNames = {
    MIVO_TRANSLATE_NOOP("mivo::CoreText", "甜美"), MIVO_TRANSLATE_NOOP("mivo::CoreText", "豪迈"),
    MIVO_TRANSLATE_NOOP("mivo::CoreText", "激情")};

} // namespace

std::string levelText(int value) {
    return format("%d", value);
}

// Only 1 counts as on; every other value, even one out of range, reads as OFF. The other on/off
// texts follow the same rule.
std::string_view micSwitchText(int value) {
    return value == 1 ? text::kOnLeading : text::kOff;
}

std::string_view musicSwitchText(int value) {
    return value == 1 ? text::kOn : text::kOff;
}

std::string_view effectExtensionText(int value) {
    return value == 1 ? text::kOn : text::kOff;
}

std::string limiterText(int value) {
    return value == kLimiterOff ? std::string(text::kOff)
                                : format("%ddBV", value - kLimiterZeroDbv);
}

std::string feedbackModeText(int value) {
    return format("FB.EX%d", value);
}

std::string inputSelectText(int value) {
    // The sign is tested before the cast, since a negative value would become a huge index. A code
    // past the list is shown as its number, so 7 gives "7".
    if (value >= 0 && value < static_cast<int>(kInputNames.size())) {
        return std::string(kInputNames[static_cast<std::size_t>(value)]);
    }
    return levelText(value);
}

std::string delayTimeText(int value) {
    return format("%.1fms", value * kDelayStepMs);
}

// The distance sound travels in the delay: code 100 is 50 ms, shown as 17.0m.
std::string delayDistanceText(int value) {
    return format("%.1fm", value * kDelayStepMs * kMetresPerMs);
}

// Zero is caught before the frequency scale is consulted because here it means no filter; the
// low-pass text below has no such code.
std::string bassHighPassText(int value) {
    return value == 0 ? std::string(text::kOff) : format("%.1fHz", frequencyAt(value));
}

std::string bassLowPassText(int value) {
    return format("%.1fHz", frequencyAt(value));
}

std::string_view bassPhaseText(int value) {
    return value == 1 ? text::kReverse : text::kNormal;
}

std::string autoAttenuationText(int value) {
    if (value == 0) {
        return std::string(text::kOff);
    }
    // Mute must be tested before the arithmetic, which would turn code 5 into -15dB. Codes 1 to 4
    // give -3dB to -12dB.
    if (value == kAttenuationMute) {
        return std::string(text::kMute);
    }
    return format("-%ddB", value * kAttenuationStepDb);
}

std::string_view panelLockText(int value) {
    return value == 1 ? text::kOn : text::kOff;
}

std::string contrastText(int value) {
    return levelText(value);
}

std::string effectModeName(int value) {
    if (value >= 0 && value < static_cast<int>(kEffectModeNames.size())) {
        return std::string(kEffectModeNames[static_cast<std::size_t>(value)]);
    }
    return levelText(value);
}

std::string fullFunctionCaption(int value) {
    if (value == 0) {
        return std::string(text::kRestrictedMode);
    }
    if (value == 1) {
        return std::string(text::kFullFunctionMode);
    }
    return levelText(value);
}

std::string gainText(int code) {
    return format("%.0f", gainDb(code));
}

std::string toneGainText(int code) {
    return format("%.0fdB", gainDb(code));
}

std::string qText(int code) {
    return format("%.2f", qAt(code));
}

std::string fieldText(const FieldInfo& field, std::uint8_t code) {
    const int v = code;
    // Each case returns, and there is no default: a kind without a case leaves the switch and is
    // shown as its plain number.
    switch (field.text) {
    case TextKind::Code:
        return levelText(v);
    case TextKind::Level:
        return levelText(v);
    case TextKind::FxExtension:
        return std::string(effectExtensionText(v));
    case TextKind::MicSwitch:
        return std::string(micSwitchText(v));
    case TextKind::MusicSwitch:
        return std::string(musicSwitchText(v));
    case TextKind::Limiter:
        return limiterText(v);
    case TextKind::FeedbackMode:
        return feedbackModeText(v);
    case TextKind::InputSelect:
        return inputSelectText(v);
    case TextKind::SurroundDelay:
        // Both readings come from the same code: 20 gives "10.0ms 3.4m".
        return delayTimeText(v) + " " + delayDistanceText(v);
    case TextKind::BassHighPass:
        return bassHighPassText(v);
    case TextKind::BassLowPass:
        return bassLowPassText(v);
    case TextKind::BassPhase:
        return std::string(bassPhaseText(v));
    case TextKind::AutoAttenuation:
        return autoAttenuationText(v);
    case TextKind::PanelLock:
        return std::string(panelLockText(v));
    case TextKind::DisplayContrast:
        return contrastText(v);
    case TextKind::EffectMode:
        return effectModeName(v);
    case TextKind::FullFunction:
        return fullFunctionCaption(v);
    case TextKind::BandType: {
        // A type code without a name yields an empty result, which must be tested before it is
        // dereferenced.
        const auto name = filterTypeName(v);
        return name ? std::string(*name) : levelText(v);
    }
    case TextKind::EffectBandFreq:
        return formatFrequency(v, 2, text::kEffectKiloSuffix);
    case TextKind::BandFreq:
        return formatFrequency(v, 2, text::kKiloSuffix);
    case TextKind::BandGain:
        return gainText(v);
    case TextKind::ToneGain:
        return toneGainText(v);
    case TextKind::BandQ:
        return qText(v);
    }
    return levelText(v);
}

} // namespace mivo
