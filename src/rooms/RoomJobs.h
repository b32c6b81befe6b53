#pragma once

#include "rooms/RoomRun.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace mivo {

// A venue command over some rooms without blocking the caller: the rooms run side by side on
// the event loop (at most `jobs` at once), each room's report comes as it ends, and a last call
// says that all have ended. For a window, which must not wait in a loop of its own.
class RoomJobs {
public:
    struct Options {
        RoomRun::Settings room; // `stopping` is filled in here
        int jobs = 0;           // 0: every room at once, up to 64
        // Index into the rooms given to start.
        std::function<void(std::size_t, const RoomReport&)> roomEnded;
        std::function<void()> allEnded;
    };

    explicit RoomJobs(Options options);
    ~RoomJobs();
    RoomJobs(const RoomJobs&) = delete;
    RoomJobs& operator=(const RoomJobs&) = delete;

    // False when a run is under way. The rooms must outlive the run. Nothing is reported from
    // inside this call.
    bool start(std::vector<const VenueRoom*> rooms);
    bool running() const { return active_; }
    // No further room starts and no write begins; a write under way ends with its read-back.
    void stop() { stopped_ = true; }

private:
    void startNext();

    Options options_;
    std::unique_ptr<QObject> context_;
    std::vector<const VenueRoom*> rooms_;
    std::vector<std::unique_ptr<RoomRun>> runs_;
    std::size_t next_ = 0;
    std::size_t running_ = 0;
    bool active_ = false;
    bool stopped_ = false;
};

} // namespace mivo
