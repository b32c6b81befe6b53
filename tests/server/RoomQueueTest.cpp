#include "server/RoomQueue.h"
#include "server/RetryDelay.h"

#include <gtest/gtest.h>

#include <vector>

namespace mivo {
namespace {

TEST(RoomQueue, JobsRunOneAfterAnotherInTheOrderGiven) {
    RoomQueue queue;
    std::vector<int> started;
    RoomQueue::Finished first;
    queue.run([&](RoomQueue::Finished finished) {
        started.push_back(1);
        first = finished;
    });
    // Finishes inside its own call: the next starts after it, not within it.
    queue.run([&](RoomQueue::Finished finished) {
        started.push_back(2);
        finished();
    });
    queue.run([&](RoomQueue::Finished) { started.push_back(3); });
    EXPECT_EQ(started, std::vector<int>{1});
    EXPECT_FALSE(queue.idle());
    first();
    first(); // a second call is no second finish
    EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
}

TEST(RetryDelay, DoublesFromOneSecondToAMinuteAndStartsOverOnceLinked) {
    RetryDelay delay;
    std::vector<long> waits;
    for (int i = 0; i < 9; ++i) {
        waits.push_back(static_cast<long>(delay.next().count()));
    }
    EXPECT_EQ(waits, (std::vector<long>{1, 2, 4, 8, 16, 32, 60, 60, 60}));
    delay.reset();
    EXPECT_EQ(delay.next().count(), 1);
}

} // namespace
} // namespace mivo
