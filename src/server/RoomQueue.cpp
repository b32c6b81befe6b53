#include "server/RoomQueue.h"

#include <memory>

namespace mivo {

void RoomQueue::run(Job job) {
    waiting_.push_back(std::move(job));
    if (!running_) {
        startNext();
    }
}

void RoomQueue::startNext() {
    // A job that finishes inside its own call starts the next from here, not from within it.
    while (!running_ && !waiting_.empty()) {
        Job job = std::move(waiting_.front());
        waiting_.pop_front();
        running_ = true;
        auto finishedInside = std::make_shared<bool>(false);
        auto inside = std::make_shared<bool>(true);
        job([this, finishedInside, inside, called = std::make_shared<bool>(false)] {
            if (*called) {
                return; // a job finishes once
            }
            *called = true;
            running_ = false;
            if (*inside) {
                *finishedInside = true;
            } else {
                startNext();
            }
        });
        *inside = false;
        if (!*finishedInside) {
            return;
        }
    }
}

} // namespace mivo
