#pragma once

#include "model/ParameterImage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mivo {

// Every frame the console sends is "(" + "01" + body + ")": no terminator, no checksum.
namespace frame {
inline constexpr std::string_view kHello = "(01hello)";
inline constexpr std::string_view kReadMain = "(01Q)";
inline constexpr std::string_view kReadExtension = "(01q1)";
inline constexpr std::string_view kStore = "(01S)";
inline constexpr std::string_view kBye = "(01bye)";
inline constexpr std::string_view kFullFunctionOn = "(01O1)";
inline constexpr std::string_view kFullFunctionOff = "(01O0)";
inline constexpr std::string_view kPanelLockOn = "(01CD)";
inline constexpr std::string_view kPanelLockOff = "(01CE)";

// Replies the console waits for.
inline constexpr std::string_view kHelloReply = "(01hello13)";
inline constexpr std::string_view kMainReadPrefix = "(01Q";
inline constexpr std::string_view kExtensionReadPrefix = "(01q1";
inline constexpr std::string_view kMainWriteReply = "(01P376)";
inline constexpr std::string_view kExtensionWriteReply = "(01p1032)";

// Bulk frames: command, three-digit count of hex characters, the hex block.
inline constexpr std::string_view kMainWritePrefix = "(01P";
inline constexpr std::string_view kExtensionWritePrefix = "(01p1";
inline constexpr int kMainHexLength = 376;               // 188 bytes
inline constexpr int kExtensionHexLength = 32;           // 16 bytes
inline constexpr std::size_t kMainReadHexStart = 7;      // after "(01Q376"
inline constexpr std::size_t kExtensionReadHexStart = 8; // after "(01q1032"

inline constexpr std::size_t kOneByteLength = 14;
inline constexpr std::size_t kBandLength = 23;
inline constexpr std::size_t kMainWriteLength = 384;
inline constexpr std::size_t kExtensionWriteLength = 41;

// The one group whose value is padded with blanks instead of zeros.
inline constexpr int kBlankPaddedGroup = 3;
} // namespace frame

// "(01$" + group + item + value + ")": 14 characters; "%03d" values, "%3d" in group 003.
std::string oneByteFrame(int group, int item, std::uint8_t value);
// "(01$008" + set + band (2 digits) + the four band bytes as "%03d": 23 characters.
std::string bandFrame(int set, int band, const EqBand& bytes);
std::string fullFunctionFrame(std::uint8_t value); // "(01O0)" / "(01O1)"
std::string panelLockFrame(std::uint8_t value);    // "(01CD)" for 1, "(01CE)" otherwise
std::string contrastFrame(std::uint8_t value);     // "(01T0)" .. "(01T3)"

// The frame that carries the byte at `offset` live, formatted from the image: the whole band
// for a band byte, the fixed command for the header switches. None for bytes that travel only
// in bulk, and for codes that have no fixed command.
std::optional<std::string> liveFrame(const ParameterImage& image, std::size_t offset);

// A bulk frame's command and its three-digit count of hex characters: "(01P376", "(01q1032".
std::string blockHead(std::string_view prefix, int hexLength);

// "(01P376" + hex of bytes 0..187 + ")" and "(01p1032" + hex of bytes 188..203 + ")".
std::string mainBlockWriteFrame(const ParameterImage& image);
std::string extensionBlockWriteFrame(const ParameterImage& image);

// The processor's answers to "(01Q)" and "(01q1)", in the same shape: what the console decodes.
std::string mainReadReply(const ParameterImage& image);
std::string extensionReadReply(const ParameterImage& image);

} // namespace mivo
