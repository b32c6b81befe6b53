/*
 * Hashes a byte string with libsodium's SHA-256 and spells the 32-byte digest as text, two digits
 * a byte.
 */
#include "access/Sha256.h"

#include <sodium.h>

#include <array>

namespace mivo {

std::string sha256Hex(std::string_view bytes) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size());
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * digest.size());
    for (const unsigned char b : digest) {
        // The high half goes first: 0xa7 becomes "a7".
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0x0f];
    }
    return hex;
}

} // namespace mivo
