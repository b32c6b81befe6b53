#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <string>

namespace mivo {

// Five failed logins of one user within five minutes lock that user for five minutes: a
// four-digit PIN is otherwise guessed in an afternoon. Times come from the caller, so tests
// step them.
class LoginGuard {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMaxFailures = 5;
    static constexpr std::chrono::minutes kWindow{5};
    static constexpr std::chrono::minutes kLockout{5};

    // How long `user` stays locked out from `now`; zero when they may try.
    std::chrono::seconds lockedFor(const std::string& user, Clock::time_point now) const;
    // Counts a failure; true when it locks the user.
    bool failed(const std::string& user, Clock::time_point now);
    void succeeded(const std::string& user);
    // How many users have records: those with recent failures or locked out.
    std::size_t tracked() const { return records_.size(); }

private:
    struct Record {
        std::deque<Clock::time_point> failures;
        Clock::time_point lockedUntil{};
    };
    std::map<std::string, Record> records_;
};

} // namespace mivo
