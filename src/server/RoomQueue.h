#pragma once

#include <deque>
#include <functional>

namespace mivo {

// The operations on one room's line, one after another: a job starts once the one before it has
// called its `finished`, so a client's change never meets a check or another client's change
// halfway through.
class RoomQueue {
public:
    using Finished = std::function<void()>;
    using Job = std::function<void(Finished finished)>;

    // Starts `job` at once when nothing runs, otherwise after the jobs queued before it.
    void run(Job job);
    bool idle() const { return !running_ && waiting_.empty(); }

private:
    void startNext();

    std::deque<Job> waiting_;
    bool running_ = false;
};

} // namespace mivo
