/*
 * Maps the SHA-256 of each issued token to its user and expiry; every lookup hashes the given
 * token first, and the caller supplies the time.
 */
#include "access/TokenStore.h"

#include "access/Sha256.h"

#include <sodium.h>

#include <array>

namespace mivo {

std::string TokenStore::issue(const std::string& user, Clock::time_point now) {
    // Only a negative result is a failure, since a repeated call returns 1; the caller then gets
    // an empty string and no entry is made.
    if (sodium_init() < 0) {
        return {};
    }
    std::array<unsigned char, 32> bits{};
    randombytes_buf(bits.data(), bits.size());
    std::array<char, 2 * 32 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), bits.data(), bits.size());
    sodium_memzero(bits.data(), bits.size());
    std::string token(hex.data());
    byHash_[sha256Hex(token)] = {user, now + kLifetime};
    // Expired entries go as new ones come, so the map stays the size of the logged-in users.
    for (auto it = byHash_.begin(); it != byHash_.end();) {
        it = it->second.expires <= now ? byHash_.erase(it) : std::next(it);
    }
    return token;
}

std::optional<std::string> TokenStore::userOf(const std::string& token, Clock::time_point now) {
    const auto it = byHash_.find(sha256Hex(token));
    if (it == byHash_.end()) {
        return std::nullopt;
    }
    // The end is exclusive: a token issued at t stops working at exactly t + 12 h, and its entry
    // goes at once.
    if (it->second.expires <= now) {
        byHash_.erase(it);
        return std::nullopt;
    }
    return it->second.user;
}

bool TokenStore::revoke(const std::string& token) {
    return byHash_.erase(sha256Hex(token)) != 0;
}

void TokenStore::revokeUser(const std::string& user) {
    for (auto it = byHash_.begin(); it != byHash_.end();) {
        it = it->second.user == user ? byHash_.erase(it) : std::next(it);
    }
}

} // namespace mivo
