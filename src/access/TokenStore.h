#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace mivo {

// The bearer tokens of logged-in users: 256 random bits each, kept in memory only and only as
// their SHA-256, so a memory dump or a timing probe of the lookup gives no token away.
class TokenStore {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::hours kLifetime{12};

    // A new token for `user`: 64 hexadecimal digits.
    std::string issue(const std::string& user, Clock::time_point now);
    // The user a token belongs to, while it has not expired or been revoked.
    std::optional<std::string> userOf(const std::string& token, Clock::time_point now);
    // Ends a token (a logout); true when it was one.
    bool revoke(const std::string& token);
    // Ends every token of `user` (removed, or given a new secret).
    void revokeUser(const std::string& user);

private:
    struct Entry {
        std::string user;
        Clock::time_point expires;
    };
    std::map<std::string, Entry> byHash_;
};

} // namespace mivo
