#include "rooms/RoomJobs.h"

#include "rooms/VenueRunner.h"

#include <QObject>
#include <QTimer>

#include <algorithm>

namespace mivo {

RoomJobs::RoomJobs(Options options)
    : options_(std::move(options)), context_(std::make_unique<QObject>()) {
    options_.room.stopping = [this] { return stopped_; };
}

RoomJobs::~RoomJobs() = default;

bool RoomJobs::start(std::vector<const VenueRoom*> rooms) {
    if (running()) {
        return false;
    }
    rooms_ = std::move(rooms);
    runs_.clear();
    runs_.resize(rooms_.size());
    next_ = 0;
    stopped_ = false;
    active_ = true;
    QTimer::singleShot(0, context_.get(), [this] { startNext(); });
    return true;
}

void RoomJobs::startNext() {
    if (!active_) {
        return;
    }
    const int limit =
        options_.jobs > 0 ? std::min(options_.jobs, VenueRunner::kMaxJobs) : VenueRunner::kMaxJobs;
    // One room opens its port per pass of the event loop: opening 32 at once would hold the
    // window up for as long as all of them take.
    if (!stopped_ && running_ < static_cast<std::size_t>(limit) && next_ < rooms_.size()) {
        const std::size_t i = next_++;
        runs_[i] = std::make_unique<RoomRun>(*rooms_[i], options_.room, [this, i](RoomRun& run) {
            --running_;
            if (options_.roomEnded) {
                options_.roomEnded(i, run.report());
            }
            // Not from inside the room's own call chain: it may not be destroyed there.
            QTimer::singleShot(0, context_.get(), [this] { startNext(); });
        });
        ++running_;
        runs_[i]->start();
        if (next_ < rooms_.size()) {
            QTimer::singleShot(0, context_.get(), [this] { startNext(); });
        }
        return;
    }
    if (running_ == 0) {
        // The rooms never started are reported as not reached.
        for (std::size_t i = next_; i < rooms_.size(); ++i) {
            if (options_.roomEnded) {
                RoomReport r;
                r.room = rooms_[i]->name;
                r.port = rooms_[i]->port;
                options_.roomEnded(i, r);
            }
        }
        next_ = rooms_.size();
        runs_.clear();
        active_ = false;
        if (options_.allEnded) {
            options_.allEnded();
        }
    }
}

} // namespace mivo
