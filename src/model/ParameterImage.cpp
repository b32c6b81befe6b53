/*
 * Gives the parameter bytes their structure: defaults, block views, equaliser bands and effect
 * records, all as offsets into one array. The block spans are views, so writing through the
 * mutable ones changes the image itself. Sends are kept in record 0 and copied to the other
 * records, while the other effect bytes are addressed through the current mode.
 */
#include "model/ParameterImage.h"

#include "model/FieldTable.h"

#include <algorithm>

namespace mivo {

void ParameterImage::ResetToDefaults() {
    for (const FieldInfo& field : FieldTable()) {
        bytes_[field.offset] = field.defaultValue;
    }
    // Must follow the loop, which writes the table's own defaults into records 1 and 2 as well.
    MirrorEffectSends();
}

void ParameterImage::MirrorEffectSends() {
    // Offset 5 + 6 = 11; the four bytes from there are copied to 29 and 47.
    const auto sends =
        bytes_.begin() + static_cast<std::ptrdiff_t>(fxSendField(layout::fx::kToLeftRight));
    for (std::size_t m = 1; m < layout::kFxRecordCount; ++m) {
        const std::size_t copy =
            layout::kFxRecordBase + layout::kFxRecordSize * m + layout::fx::kToLeftRight;
        std::copy_n(sends, layout::fx::kSendCount,
                    bytes_.begin() + static_cast<std::ptrdiff_t>(copy));
    }
}

std::span<const std::uint8_t, layout::kMainBlockSize> ParameterImage::MainBlock() const {
    return std::span<const std::uint8_t, layout::kImageSize>(bytes_)
        .subspan<layout::kMainBlockOffset, layout::kMainBlockSize>();
}

std::span<std::uint8_t, layout::kMainBlockSize> ParameterImage::MainBlock() {
    return std::span<std::uint8_t, layout::kImageSize>(bytes_)
        .subspan<layout::kMainBlockOffset, layout::kMainBlockSize>();
}

std::span<const std::uint8_t, layout::kExtensionBlockSize> ParameterImage::ExtensionBlock() const {
    return std::span<const std::uint8_t, layout::kImageSize>(bytes_)
        .subspan<layout::kExtensionBlockOffset, layout::kExtensionBlockSize>();
}

std::span<std::uint8_t, layout::kExtensionBlockSize> ParameterImage::ExtensionBlock() {
    return std::span<std::uint8_t, layout::kImageSize>(bytes_)
        .subspan<layout::kExtensionBlockOffset, layout::kExtensionBlockSize>();
}

// Every access is bounds-checked by get, so the highest offset that works is 200; beyond it
// std::out_of_range is thrown.
EqBand ParameterImage::bandAt(std::size_t offset) const {
    return EqBand{get(offset + layout::kBandType), get(offset + layout::kBandFreq),
                  get(offset + layout::kBandGain), get(offset + layout::kBandQ)};
}

void ParameterImage::setBandAt(std::size_t offset, const EqBand& value) {
    set(offset + layout::kBandType, value.type);
    set(offset + layout::kBandFreq, value.freq);
    set(offset + layout::kBandGain, value.gain);
    set(offset + layout::kBandQ, value.q);
}

std::size_t ParameterImage::effectiveFxMode() const {
    const std::uint8_t mode = bytes_[layout::kFxMode];
    // A stored 3 gives 0. The stored byte itself stays unchanged.
    return mode < layout::kFxRecordCount ? mode : 0;
}

std::size_t ParameterImage::currentFxRecord() const {
    // Modes 0, 1 and 2 give 5, 23 and 41; the last record ends at 58, just before the microphone
    // bytes.
    return layout::kFxRecordBase + layout::kFxRecordSize * effectiveFxMode();
}

} // namespace mivo
