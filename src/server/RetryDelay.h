#pragma once

#include <algorithm>
#include <chrono>

namespace mivo {

// How long a room that did not answer, or whose line dropped, waits before it is tried again:
// 1 s, doubling after every failure, at most 60 s; back to 1 s once it links.
class RetryDelay {
public:
    static constexpr std::chrono::seconds kFirst{1};
    static constexpr std::chrono::seconds kLongest{60};

    // The wait before the next try, and the one after it doubled.
    std::chrono::seconds next() {
        const std::chrono::seconds now = delay_;
        delay_ = std::min(delay_ * 2, kLongest);
        return now;
    }
    void reset() { delay_ = kFirst; }

private:
    std::chrono::seconds delay_ = kFirst;
};

} // namespace mivo
