#pragma once

#include "rooms/RoomRun.h"

#include <functional>
#include <memory>
#include <vector>

namespace mivo {

// Runs one venue command over the chosen rooms at the same time, in one event loop on the
// calling thread (which needs a QCoreApplication): at most `jobs` rooms at once, each on its
// own port, so that a room that fails or hangs never holds up another.
class VenueRunner {
public:
    static constexpr int kMaxJobs = 64;

    struct Options {
        RoomRun::Settings room; // `stopping` is filled in by the runner
        int jobs = 0;           // 0: every room at once, up to kMaxJobs
        // Told of each room as it ends, in the order they end.
        std::function<void(const RoomReport&)> roomEnded;
        // Polled while rooms run: once true, no room starts and no write begins; a write
        // under way finishes with its read-back.
        std::function<bool()> stopRequested;
    };

    explicit VenueRunner(Options options);

    // Reports in the order of `rooms`; the rooms must outlive the call.
    std::vector<RoomReport> run(const std::vector<const VenueRoom*>& rooms);
    bool stopped() const { return stopped_; }

private:
    Options options_;
    bool stopped_ = false;
};

} // namespace mivo
