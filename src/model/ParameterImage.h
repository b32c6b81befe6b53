#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace mivo {

// Byte layout of the processor's parameter set. Every offset in the program is derived from
// these constants; the field table (FieldTable.h) names each byte.
namespace layout {
inline constexpr std::size_t kImageSize = 204;
inline constexpr std::size_t kMainBlockOffset = 0;
inline constexpr std::size_t kMainBlockSize = 188;
inline constexpr std::size_t kExtensionBlockOffset = 188;
inline constexpr std::size_t kExtensionBlockSize = 16;
inline constexpr std::size_t kBandSize = 4;
// Offsets of the bytes inside an `EqBand`.
inline constexpr std::size_t kBandType = 0;
inline constexpr std::size_t kBandFreq = 1;
inline constexpr std::size_t kBandGain = 2;
inline constexpr std::size_t kBandQ = 3;

// Header
inline constexpr std::size_t kHdrByte0 = 0;
inline constexpr std::size_t kHdrFullFunction = 1;
inline constexpr std::size_t kHdrDisplayContrast = 2;
inline constexpr std::size_t kHdrPanelLock = 3;
inline constexpr std::size_t kFxMode = 4;

// Effect records: three of 18 bytes, one per effect mode.
inline constexpr std::size_t kFxRecordBase = 5;
inline constexpr std::size_t kFxRecordSize = 18;
inline constexpr std::size_t kFxRecordCount = 3;
namespace fx {
inline constexpr std::size_t kMainLevel = 0;
inline constexpr std::size_t kExtension = 1;
inline constexpr std::size_t kDelay = 2;
inline constexpr std::size_t kRepeat = 3;
inline constexpr std::size_t kReverbTime = 4;
inline constexpr std::size_t kReverbEchoMix = 5;
inline constexpr std::size_t kToLeftRight = 6;
inline constexpr std::size_t kToCenter = 7;
inline constexpr std::size_t kToAux1 = 8;
inline constexpr std::size_t kToAux2 = 9;
inline constexpr std::size_t kEq = 10; // two bands
inline constexpr std::size_t kEqCount = 2;
inline constexpr std::size_t kSendCount = 4; // toLeftRight .. toAux2
} // namespace fx

// Microphone
inline constexpr std::size_t kMicMainLevel = 59;
inline constexpr std::size_t kMicMaxLevel = 60;
inline constexpr std::size_t kMicInputGainB = 61;
inline constexpr std::size_t kMicInputGain = 62;
inline constexpr std::size_t kMicExciter = 63;
inline constexpr std::size_t kMicNoiseGate = 64;
inline constexpr std::size_t kMicAutoGain = 65;
inline constexpr std::size_t kMicLimiter = 66;
inline constexpr std::size_t kMicFeedbackMode = 67;
inline constexpr std::size_t kMicToLeftRight = 68;
inline constexpr std::size_t kMicToCenter = 69;
inline constexpr std::size_t kMicToAux1 = 70;
inline constexpr std::size_t kMicToAux2 = 71;
inline constexpr std::size_t kMicGroupLink = 72;
inline constexpr std::size_t kMicEq = 73; // seven bands
inline constexpr std::size_t kMicEqCount = 7;

// Music
inline constexpr std::size_t kMusMainLevel = 101;
inline constexpr std::size_t kMusMaxLevel = 102;
inline constexpr std::size_t kMusInputLevel = 103;
inline constexpr std::size_t kMusInputSelect = 104;
inline constexpr std::size_t kMusBgmLevel = 105;
inline constexpr std::size_t kMusNoiseGate = 106;
inline constexpr std::size_t kMusAutoGain = 107;
inline constexpr std::size_t kMusLimiter = 108;
inline constexpr std::size_t kMusToLeftRight = 109;
inline constexpr std::size_t kMusToAux1 = 110;
inline constexpr std::size_t kMusToAux2 = 111;
inline constexpr std::size_t kMusToCenter = 112;
inline constexpr std::size_t kMusSubwoofer = 113;
inline constexpr std::size_t kMusEq = 114; // five bands
inline constexpr std::size_t kMusEqCount = 5;

// Output
inline constexpr std::size_t kOutRoomEq = 134; // seven bands
inline constexpr std::size_t kOutRoomEqCount = 7;
inline constexpr std::size_t kOutCenterLevel = 162;
inline constexpr std::size_t kOutCenterEq = 163; // two bands
inline constexpr std::size_t kOutCenterEqCount = 2;
inline constexpr std::size_t kOutAux1Level = 171;
inline constexpr std::size_t kOutAux1Delay = 172;
inline constexpr std::size_t kOutAux2Level = 173;
inline constexpr std::size_t kOutAux2Delay = 174;
inline constexpr std::size_t kOutSubwooferLevel = 175;
inline constexpr std::size_t kOutBassHighPass = 176;
inline constexpr std::size_t kOutBassLowPass = 177;
inline constexpr std::size_t kOutBassPhase = 178;
inline constexpr std::size_t kOutAutoAttenuation = 179;
inline constexpr std::size_t kOutBassEq = 180; // two bands
inline constexpr std::size_t kOutBassEqCount = 2;

// Extension block: microphone tone bands (high-pass, bass, treble, low-pass).
inline constexpr std::size_t kMicTone = 188;
inline constexpr std::size_t kMicToneCount = 4;

// Band i of a run of bands starting at `start`.
constexpr std::size_t band(std::size_t start, std::size_t i) {
    return start + kBandSize * i;
}
} // namespace layout

// The four bytes of an equaliser band, in image order.
struct EqBand {
    std::uint8_t type = 0;
    std::uint8_t freq = 0;
    std::uint8_t gain = 0;
    std::uint8_t q = 0;
};

// The 204-byte mirror of everything the processor stores.
class ParameterImage {
public:
    using Bytes = std::array<std::uint8_t, layout::kImageSize>;

    // All zero, as the program starts; `ResetToDefaults` runs before anything is shown.
    ParameterImage() = default;

    // Every byte to its start-up default, then the send mirroring.
    void ResetToDefaults();
    // Copies the effect sends of record 0 over the copies in records 1 and 2.
    void MirrorEffectSends();

    std::uint8_t operator[](std::size_t offset) const { return bytes_.at(offset); }
    std::uint8_t get(std::size_t offset) const { return bytes_.at(offset); }
    void set(std::size_t offset, std::uint8_t value) { bytes_.at(offset) = value; }

    std::span<const std::uint8_t> bytes() const { return bytes_; }
    std::span<std::uint8_t> bytes() { return bytes_; }
    std::span<const std::uint8_t, layout::kMainBlockSize> MainBlock() const;
    std::span<std::uint8_t, layout::kMainBlockSize> MainBlock();
    std::span<const std::uint8_t, layout::kExtensionBlockSize> ExtensionBlock() const;
    std::span<std::uint8_t, layout::kExtensionBlockSize> ExtensionBlock();

    EqBand bandAt(std::size_t offset) const;
    void setBandAt(std::size_t offset, const EqBand& band);

    // The effect mode the effect page edits; a code above 2 (only a file or the device can
    // hold one) is treated as mode 0 so that no record beyond the effect region is addressed.
    std::size_t effectiveFxMode() const;
    // Offset of the first byte of the record of the effective effect mode.
    std::size_t currentFxRecord() const;
    // Offset of a per-mode byte of the current record (mainLevel .. reverbEchoMix, eq bands).
    std::size_t currentFxField(std::size_t recordByte) const {
        return currentFxRecord() + recordByte;
    }
    // Offset of an effect send: always record 0, whatever the mode.
    static constexpr std::size_t fxSendField(std::size_t recordByte) {
        return layout::kFxRecordBase + recordByte;
    }

    friend bool operator==(const ParameterImage&, const ParameterImage&) = default;

private:
    Bytes bytes_{};
};

} // namespace mivo
