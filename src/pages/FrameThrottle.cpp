#include "pages/FrameThrottle.h"

namespace mivo {

namespace {
constexpr qint64 kIntervalNs = qint64{FrameThrottle::kIntervalMs} * 1'000'000;
} // namespace

FrameThrottle::FrameThrottle(const ConsoleState& console, FrameSink& sink, QObject* parent)
    : QObject(parent), console_(console), sink_(sink) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &FrameThrottle::flush);
}

void FrameThrottle::start() {
    holding_ = true;
}

void FrameThrottle::offer(const EditOutcome& edit) {
    if (edit.frames.empty()) {
        return;
    }
    const qint64 since = sinceSent_.isValid() ? sinceSent_.nsecsElapsed() : kIntervalNs;
    if (since >= kIntervalNs && !timer_.isActive()) {
        send(edit.frames);
        return;
    }
    held_ = edit.frames;
    if (!timer_.isActive()) {
        // Rounded up, so that the held frame never leaves early.
        timer_.start(static_cast<int>((kIntervalNs - since + 999'999) / 1'000'000));
    }
}

void FrameThrottle::finish() {
    holding_ = false;
    timer_.stop();
    flush();
}

void FrameThrottle::flush() {
    if (held_.empty()) {
        return;
    }
    if (const qint64 since = sinceSent_.nsecsElapsed(); holding_ && since < kIntervalNs) {
        // A timer may fire a little early; wait out the rest.
        timer_.start(static_cast<int>((kIntervalNs - since + 999'999) / 1'000'000));
        return;
    }
    const std::vector<std::string> frames = std::move(held_);
    held_.clear();
    send(frames);
}

void FrameThrottle::send(const std::vector<std::string>& frames) {
    EditOutcome out;
    out.frames = frames;
    sendWhileLinked(console_, sink_, out);
    // From the moment the line has the frames, however long handing them over took.
    sinceSent_.start();
}

} // namespace mivo
