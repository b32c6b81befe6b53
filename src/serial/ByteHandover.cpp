#include "serial/ByteHandover.h"

#include "serial/CallTarget.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace mivo {
namespace {

using Clock = std::chrono::steady_clock;

// Each side waits this long for the other by spinning before it sleeps or goes back to its
// event loop: the next byte of a burst is usually that close, and a sleeping thread's wake-up
// costs far more than the byte. Bounded, so an idle line costs nothing.
constexpr std::chrono::microseconds kSpin{50};

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

template <class Pred> bool spinFor(Pred done) {
    const auto end = Clock::now() + kSpin;
    do {
        for (int i = 0; i < 32; ++i) {
            if (done()) {
                return true;
            }
            cpuRelax();
        }
        // Lets the other side run when both share a core.
        std::this_thread::yield();
    } while (Clock::now() < end);
    return done();
}

} // namespace

// One byte at a time passes through `slot`: the worker publishes it by raising `posted`, the
// receiving thread hands it on and raises `taken`. A queued call starts a drain on the
// receiving thread only when none is running, so a burst costs one event, not one per byte.
struct ByteHandover::State {
    explicit State(Receiver r) : receiver(std::move(r)) {}

    // Receiving thread.
    static void drain(const std::shared_ptr<State>& s) {
        // A receiver that runs a nested event loop must not be handed the byte it is busy with.
        if (s->delivering) {
            return;
        }
        for (;;) {
            while (!s->stopped.load() && spinFor([&] {
                return s->posted.load() > s->taken.load() || s->stopped.load();
            })) {
                if (s->stopped.load()) {
                    break;
                }
                const std::uint64_t serial = s->posted.load();
                s->delivering = true;
                s->receiver(s->slot.load());
                s->delivering = false;
                s->taken.store(serial);
                { const std::lock_guard lock(s->mutex); }
                s->cv.notify_all();
            }
            s->draining.store(false);
            // A byte published just before the flag dropped would wait for a drain nobody
            // scheduled: take the role back if the worker has not.
            if (s->stopped.load() || s->posted.load() == s->taken.load() ||
                s->draining.exchange(true)) {
                return;
            }
        }
    }

    Receiver receiver;
    std::atomic<std::uint8_t> slot{0};
    std::atomic<std::uint64_t> posted{0};
    std::atomic<std::uint64_t> taken{0};
    std::atomic<bool> stopped{false};
    std::atomic<bool> draining{false};
    bool delivering = false; // receiving thread only
    std::mutex mutex;
    std::condition_variable cv;
};

ByteHandover::ByteHandover(CallTarget* context, Receiver receiver)
    : state_(std::make_shared<State>(std::move(receiver))), context_(context) {}

ByteHandover::~ByteHandover() {
    stop();
}

bool ByteHandover::handOver(std::uint8_t byte) {
    const std::shared_ptr<State>& s = state_;
    if (s->stopped.load()) {
        return false;
    }
    const std::uint64_t serial = s->posted.load() + 1;
    s->slot.store(byte);
    s->posted.store(serial);
    if (!s->draining.exchange(true)) {
        context_->post([s] { State::drain(s); });
    }
    const auto done = [&] { return s->taken.load() >= serial || s->stopped.load(); };
    if (!spinFor(done)) {
        std::unique_lock lock(s->mutex);
        s->cv.wait(lock, done);
    }
    return s->taken.load() >= serial;
}

void ByteHandover::stop() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->stopped.store(true);
    }
    state_->cv.notify_all();
}

bool ByteHandover::isStopped() const {
    return state_->stopped.load();
}

} // namespace mivo
