#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mivo {

// A PIN or password kept only as an Argon2id hash in libsodium's string form
// ("$argon2id$v=19$m=...,t=...,p=1$salt$hash"), with a random salt of its own.
// Empty when the hash could not be made (out of memory).
std::optional<std::string> hashSecret(std::string_view secret);

// Whether `secret` is the one `hash` was made from. A malformed hash matches nothing.
bool secretMatches(std::string_view hash, std::string_view secret);

// Whether `text` has the form of a hash hashSecret makes.
bool looksLikeSecretHash(std::string_view text);

} // namespace mivo
