/*
 * Folds a UTF-8 string to one case by decoding a code point at a time, looking it up in a table of
 * ranges and encoding the result again. A byte that cannot be decoded is copied as it is and
 * decoding resumes at the next one, so malformed input raises no error. No changing state is
 * shared between calls.
 */
#include "history/CaseFolding.h"

#include <cstdint>

namespace mivo {
namespace {

// Capitals and small letters that lie a fixed distance apart: every capital of [first, last]
// (with `stride` 2, every other one, from `first`) folds to itself plus `delta`.
struct Run {
    char32_t first, last;
    int delta;
    int stride;
};

// Some alphabets keep capitals and small letters in separate blocks (0x41 + 32 = 0x61), others
// interleave them (0x100 + 1 = 0x101). Stride 2 leaves the small letters in between alone: 0x101
// lies 1 past 0x100, and 1 % 2 is not 0. The runs do not overlap, so their order has no effect.
constexpr Run kRuns[] = {
    {0x41, 0x5A, 32, 1},
    {0xC0, 0xD6, 32, 1},
    {0xD8, 0xDE, 32, 1},
    {0x100, 0x12E, 1, 2},
    {0x132, 0x136, 1, 2},
    {0x139, 0x147, 1, 2},
    {0x14A, 0x176, 1, 2},
    {0x178, 0x178, 0xFF - 0x178, 1},
    {0x179, 0x17D, 1, 2},
    {0x1CD, 0x1DB, 1, 2},
    {0x1DE, 0x1EE, 1, 2},
    {0x1F8, 0x21E, 1, 2},
    {0x222, 0x232, 1, 2},
    {0x246, 0x24E, 1, 2},
    {0x386, 0x386, 0x3AC - 0x386, 1},
    {0x388, 0x38A, 37, 1},
    {0x38C, 0x38C, 64, 1},
    {0x38E, 0x38F, 63, 1},
    {0x391, 0x3A1, 32, 1},
    {0x3A3, 0x3AB, 32, 1},
    {0x3C2, 0x3C2, 1, 1}, // final sigma folds with sigma
    {0x3D8, 0x3EE, 1, 2},
    {0x400, 0x40F, 80, 1},
    {0x410, 0x42F, 32, 1},
    {0x460, 0x480, 1, 2},
    {0x48A, 0x4BE, 1, 2},
    {0x4C0, 0x4C0, 15, 1},
    {0x4C1, 0x4CD, 1, 2},
    {0x4D0, 0x52E, 1, 2},
    {0x531, 0x556, 48, 1},
    {0x10A0, 0x10C5, 0x2D00 - 0x10A0, 1},
    {0x1C90, 0x1CBA, 0x10D0 - 0x1C90, 1},
    {0x1CBD, 0x1CBF, 0x10FD - 0x1CBD, 1},
    {0x1E00, 0x1E94, 1, 2},
    {0x1E9E, 0x1E9E, 0xDF - 0x1E9E, 1},
    {0x1EA0, 0x1EFE, 1, 2},
    {0x2160, 0x216F, 16, 1},
    {0x24B6, 0x24CF, 26, 1},
    {0x2C00, 0x2C2F, 48, 1},
    {0xA640, 0xA66C, 1, 2},
    {0xA680, 0xA69A, 1, 2},
    {0xA722, 0xA72E, 1, 2},
    {0xFF21, 0xFF3A, 32, 1},
    {0x10400, 0x10427, 40, 1},
};

// One lookup is enough, as no result needs folding again: capital sigma 0x3A3 + 32 and final sigma
// 0x3C2 + 1 both give 0x3C3.
char32_t folded(char32_t c) {
    for (const Run& run : kRuns) {
        if (c >= run.first && c <= run.last && (c - run.first) % run.stride == 0) {
            return static_cast<char32_t>(static_cast<std::int32_t>(c) + run.delta);
        }
    }
    return c;
}

// The code point at `i` and its length in bytes; length 0 for a byte that starts no valid
// sequence.
char32_t decode(std::string_view s, std::size_t i, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only begin an overlong form, and a
    // lead from 0xF5 up would pass 0x10FFFF.
    length = lead < 0x80   ? 1
             : lead < 0xC2 ? 0
             : lead < 0xE0 ? 2
             : lead < 0xF0 ? 3
             : lead < 0xF5 ? 4
                           : 0;
    // Checked before the loop below, which reads up to s[i + length - 1].
    if (length == 0 || i + length > s.size()) {
        length = 0;
        return 0;
    }
    // The mask drops the length bits of the lead byte. For 0xCE 0xA3 it is 0x1F, leaving 0x0E; the
    // loop then makes (0x0E << 6) | 0x23 = 0x3A3.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) {
            length = 0;
            return 0;
        }
        c = (c << 6) | (next & 0x3F);
    }
    return c;
}

void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string foldedCase(std::string_view utf8) {
    std::string out;
    // An estimate only: 0x1E9E takes three bytes and its folded form 0xDF two.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = 0;
        const char32_t c = decode(utf8, i, length);
        if (length == 0) {
            out += utf8[i++];
            continue;
        }
        encode(folded(c), out);
        i += length;
    }
    return out;
}

} // namespace mivo
