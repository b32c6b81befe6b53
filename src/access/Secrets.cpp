#include "access/Secrets.h"

#include <sodium.h>

#include <array>

namespace mivo {
namespace {

// libsodium's "interactive" cost: about 64 MiB and a tenth of a second per login, which a
// venue server pays once per login, and a stolen users file pays per guess.
constexpr unsigned long long kOpsLimit = crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kMemLimit = crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE;

bool ready() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

} // namespace

std::optional<std::string> hashSecret(std::string_view secret) {
    if (!ready()) {
        return std::nullopt;
    }
    std::array<char, crypto_pwhash_argon2id_STRBYTES> out{};
    if (crypto_pwhash_argon2id_str(out.data(), secret.data(), secret.size(), kOpsLimit,
                                   kMemLimit) != 0) {
        return std::nullopt;
    }
    return std::string(out.data());
}

bool secretMatches(std::string_view hash, std::string_view secret) {
    if (!ready() || !looksLikeSecretHash(hash) || hash.size() >= crypto_pwhash_argon2id_STRBYTES) {
        return false;
    }
    const std::string terminated(hash);
    return crypto_pwhash_argon2id_str_verify(terminated.c_str(), secret.data(), secret.size()) == 0;
}

bool looksLikeSecretHash(std::string_view text) {
    constexpr std::string_view prefix = crypto_pwhash_argon2id_STRPREFIX;
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace mivo
