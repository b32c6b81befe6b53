#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mivo {

// Two upper-case hex characters per byte, high nibble first.
std::string EncodeHexBlock(std::span<const std::uint8_t> bytes);

// Converts the 2n characters of `text` that start at `start` into the n bytes of `dest`.
// Characters are not validated: each gives c - 48 when it is '9' or below, else c - 55, so
// lower-case letters do not decode to their hex values. A text holding fewer than 2n
// characters from `start` decodes nothing and returns false: `dest` keeps its content whole
// rather than being half overwritten.
bool DecodeHexBlock(std::string_view text, std::size_t start, std::span<std::uint8_t> dest);

// Whether every character of `text` is 0-9 or A-F.
bool IsHexDigits(std::string_view text);

// Whether `text` holds, from `start`, exactly `hexDigits` characters 0-9 or A-F and then ")".
// A block reply one digit short would otherwise decode its ")" as a nibble.
bool IsHexBlock(std::string_view text, std::size_t start, std::size_t hexDigits);

} // namespace mivo
