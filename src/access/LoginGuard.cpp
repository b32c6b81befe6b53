#include "access/LoginGuard.h"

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
