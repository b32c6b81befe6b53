/*
 * Converts between bytes and upper-case hex text, and checks that a received block is well formed.
 * Decoding checks only the length, so callers that need real digits test the block first.
 */
#include "link/HexBlock.h"

namespace mivo {
namespace {
constexpr char kDigits[] = "0123456789ABCDEF";

// Not validated on purpose: the processor sends upper case, and anything else decodes to
// whatever this gives (lower-case 'a' is 42).
int nibble(char c) {
    const int code = static_cast<unsigned char>(c);
    return code <= '9' ? code - 48 : code - 55;
}
} // namespace

std::string EncodeHexBlock(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

bool DecodeHexBlock(std::string_view text, std::size_t start, std::span<std::uint8_t> dest) {
    // The start is tested first because the unsigned subtraction would wrap around if it lay past
    // the end.
    if (start > text.size() || text.size() - start < dest.size() * 2) {
        return false;
    }
    for (std::size_t i = 0; i < dest.size(); ++i) {
        const int high = nibble(text[start + 2 * i]);
        const int low = nibble(text[start + 2 * i + 1]);
        // "3F" gives 16 * 3 + 15 = 63; the mask matters only for non-hex characters, as "aa" gives
        // 714, kept as 202.
        dest[i] = static_cast<std::uint8_t>((16 * high + low) & 0xFF);
    }
    return true;
}

bool IsHexDigits(std::string_view text) {
    // Empty text passes.
    return text.find_first_not_of(kDigits) == std::string_view::npos;
}

bool IsHexBlock(std::string_view text, std::size_t start, std::size_t hexDigits) {
    // "<=" demands one character beyond the digits, so reading the ")" stays in bounds.
    if (start > text.size() || text.size() - start <= hexDigits || text[start + hexDigits] != ')') {
        return false;
    }
    return IsHexDigits(text.substr(start, hexDigits));
}

} // namespace mivo
