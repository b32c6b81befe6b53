#include "access/LoginGuard.h"

#include <iterator>

namespace mivo {

std::chrono::seconds LoginGuard::lockedFor(const std::string& user, Clock::time_point now) const {
    const auto it = records_.find(user);
    if (it == records_.end() || now >= it->second.lockedUntil) {
        return std::chrono::seconds{0};
    }
    // Rounded up: "locked for 0 s" would invite a retry that fails.
    return std::chrono::ceil<std::chrono::seconds>(it->second.lockedUntil - now);
}

bool LoginGuard::failed(const std::string& user, Clock::time_point now) {
    // Records of names whose failures have aged out and that are not locked go, so names made up
    // by a guesser do not pile up.
    for (auto it = records_.begin(); it != records_.end();) {
        const Record& old = it->second;
        const bool stale = now >= old.lockedUntil &&
                           (old.failures.empty() || now - old.failures.back() >= kWindow);
        it = stale && it->first != user ? records_.erase(it) : std::next(it);
    }
    Record& r = records_[user];
    while (!r.failures.empty() && now - r.failures.front() >= kWindow) {
        r.failures.pop_front();
    }
    r.failures.push_back(now);
    if (static_cast<int>(r.failures.size()) < kMaxFailures) {
        return false;
    }
    r.failures.clear();
    r.lockedUntil = now + kLockout;
    return true;
}

void LoginGuard::succeeded(const std::string& user) {
    records_.erase(user);
}

} // namespace mivo
