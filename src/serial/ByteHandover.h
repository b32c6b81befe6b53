#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace mivo {

class CallTarget;

// Hands bytes from a worker thread to the thread of a context object one at a time, each
// delivered there by a queued call, and makes the worker wait until the byte has been taken:
// the synchronous hand-over of a sent window message. A stop request releases the waiting
// worker at once, so stopping the worker never depends on the receiving thread being free,
// and any byte still queued is then dropped instead of delivered.
class ByteHandover {
public:
    using Receiver = std::function<void(std::uint8_t)>;

    // `context` must outlive every handOver call; queued deliveries die with it.
    ByteHandover(CallTarget* context, Receiver receiver);
    ~ByteHandover();
    ByteHandover(const ByteHandover&) = delete;
    ByteHandover& operator=(const ByteHandover&) = delete;

    // Worker thread. True once the receiver has returned for this byte, false when stopped
    // first. Never call it on the receiving thread.
    bool handOver(std::uint8_t byte);
    // Any thread; irreversible.
    void stop();
    bool isStopped() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    CallTarget* context_;
};

} // namespace mivo
