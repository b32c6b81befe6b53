/*
 * Builds the text frames that carry settings and whole parameter blocks. liveFrame is the entry
 * for a single changed byte: it looks up the field at that offset and passes the value to the
 * builder for its frame kind. The block functions instead send a complete part of the image as a
 * prefix, a length and hex text.
 */
#include "link/CommandFrame.h"

#include "link/HexBlock.h"
#include "model/FieldTable.h"

#include <cstdio>

namespace mivo {

// The value 7 becomes "  7" for the blank-padded group and "007" for the others. The widths are
// minimums, so group and item must stay within 0..999 for the frame to keep its fixed length.
std::string oneByteFrame(int group, int item, std::uint8_t value) {
    char buf[32];
    const char* pattern =
        group == frame::kBlankPaddedGroup ? "(01$%03d%03d%3d)" : "(01$%03d%03d%03d)";
    std::snprintf(buf, sizeof buf, pattern, group, item, value);
    return buf;
}

// Sends the four stored codes of a band together. Set 1, band 3 with type 1, freq 40, gain 24 and
// q 10 gives "(01$008103001040024010)".
std::string bandFrame(int set, int band, const EqBand& bytes) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "(01$008%01d%02d%03d%03d%03d%03d)", set, band, bytes.type,
                  bytes.freq, bytes.gain, bytes.q);
    return buf;
}

std::string fullFunctionFrame(std::uint8_t value) {
    return std::string(value == 1 ? frame::kFullFunctionOn : frame::kFullFunctionOff);
}

// Any value other than 1 gives the off frame; liveFrame passes the panel lock byte on without a
// range check.
std::string panelLockFrame(std::uint8_t value) {
    return std::string(value == 1 ? frame::kPanelLockOn : frame::kPanelLockOff);
}

// The value is not padded, for example "(01T3)". liveFrame lets only 0..3 through, so it stays one
// digit there.
std::string contrastFrame(std::uint8_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "(01T%d)", value);
    return buf;
}

// The value is taken from the image, so a change must be stored there before the call. An empty
// result means there is nothing to send for this offset or value.
std::optional<std::string> liveFrame(const ParameterImage& image, std::size_t offset) {
    const FieldInfo& field = fieldAt(offset);
    const std::uint8_t value = image[offset];
    switch (field.frame) {
    case FrameKind::None:
        return std::nullopt;
    case FrameKind::OneByte:
        return oneByteFrame(field.group, field.item, value);
    case FrameKind::Band:
        // Whichever byte of a band changed, bandStart leads to the whole band, since its frame has
        // no form for a single byte.
        return bandFrame(field.group, field.item, image.bandAt(field.bandStart));
    case FrameKind::FullFunction:
        // The mode button sends only for the two codes it toggles between.
        if (value > 1) {
            return std::nullopt;
        }
        return fullFunctionFrame(value);
    case FrameKind::DisplayContrast:
        if (value > 3) {
            return std::nullopt;
        }
        return contrastFrame(value);
    case FrameKind::PanelLock:
        return panelLockFrame(value);
    }
    return std::nullopt;
}

// Writes the length in decimal with at least three digits, so 36 becomes "036".
std::string blockHead(std::string_view prefix, int hexLength) {
    char count[8];
    std::snprintf(count, sizeof count, "%03d", hexLength);
    return std::string(prefix) + count;
}

namespace {
// The announced length comes from the caller and is not derived from the bytes, so the constant
// must match the text EncodeHexBlock makes of the block.
std::string blockFrame(std::string_view prefix, int hexLength,
                       std::span<const std::uint8_t> bytes) {
    return blockHead(prefix, hexLength) + EncodeHexBlock(bytes) + ')';
}
} // namespace

std::string mainBlockWriteFrame(const ParameterImage& image) {
    return blockFrame(frame::kMainWritePrefix, frame::kMainHexLength, image.MainBlock());
}

std::string extensionBlockWriteFrame(const ParameterImage& image) {
    return blockFrame(frame::kExtensionWritePrefix, frame::kExtensionHexLength,
                      image.ExtensionBlock());
}

// Has the same layout as the write frame for this block; only the prefix tells the two apart.
std::string mainReadReply(const ParameterImage& image) {
    return blockFrame(frame::kMainReadPrefix, frame::kMainHexLength, image.MainBlock());
}

std::string extensionReadReply(const ParameterImage& image) {
    return blockFrame(frame::kExtensionReadPrefix, frame::kExtensionHexLength,
                      image.ExtensionBlock());
}

} // namespace mivo
