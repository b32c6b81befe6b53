/*
 * Blocks the caller in a nested event loop while RoomRun objects work through the rooms, then
 * gives one report per room. A room that ends frees its place and queues startNext, which fills
 * free places or quits the loop. A timer polls for a stop request and raises the flag that the
 * rooms also consult.
 */
#include "rooms/VenueRunner.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace mivo {
namespace {

// How often a stop request is looked for: well under a person's patience.
constexpr int kStopPollMs = 50;

} // namespace

VenueRunner::VenueRunner(Options options) : options_(std::move(options)) {}

std::vector<RoomReport> VenueRunner::run(const std::vector<const VenueRoom*>& rooms) {
    stopped_ = false;
    const int limit = options_.jobs > 0 ? std::min(options_.jobs, kMaxJobs) : kMaxJobs;
    // With 5 rooms, jobs = 100 is first cut to 64 and then to 5; jobs = 0 also gives 5.
    const std::size_t jobs = std::min(rooms.size(), static_cast<std::size_t>(limit));

    QEventLoop loop;
    // Slots match the room indexes, and an empty one means never started. Ended runs stay here
    // until their reports are collected.
    std::vector<std::unique_ptr<RoomRun>> runs(rooms.size());
    std::size_t next = 0;
    std::size_t running = 0;

    RoomRun::Settings settings = options_.room;
    settings.stopping = [this] { return stopped_; };

    std::function<void()> startNext;
    const auto ended = [&](RoomRun& run) {
        --running;
        if (options_.roomEnded) {
            options_.roomEnded(run.report());
        }
        // Not from inside the room's own call chain: the next room starts from the loop.
        QTimer::singleShot(0, &loop, [&] { startNext(); });
    };
    startNext = [&] {
        while (!stopped_ && running < jobs && next < rooms.size()) {
            const std::size_t i = next++;
            runs[i] = std::make_unique<RoomRun>(*rooms[i], settings, ended);
            ++running;
            runs[i]->start();
        }
        // After a stop, next may fall short of the room count, but rooms still running are waited
        // for.
        if (running == 0 && (stopped_ || next == rooms.size())) {
            loop.quit();
        }
    };

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!stopped_ && options_.stopRequested && options_.stopRequested()) {
            stopped_ = true;
            startNext(); // ends the loop when nothing runs
        }
    });
    poll.start(kStopPollMs);

    if (!rooms.empty()) {
        // Queued so that startNext runs inside exec(); a quit() before exec() would have no
        // effect.
        QTimer::singleShot(0, &loop, [&] { startNext(); });
        loop.exec();
    }

    std::vector<RoomReport> reports;
    reports.reserve(rooms.size());
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        if (runs[i]) {
            reports.push_back(runs[i]->report());
        } else {
            RoomReport r;
            r.room = rooms[i]->name;
            r.port = rooms[i]->port;
            r.outcome = RoomOutcome::NotReached;
            reports.push_back(std::move(r));
        }
    }
    return reports;
}

} // namespace mivo
