#include "serial/LiveFrameQueue.h"

#include "serial/CSerialPort.h"

#include <QObject>
#include <QTimer>

#include <vector>

namespace mivo {
namespace {

// How often a frame on its way is looked at: a fraction of its time on the line.
constexpr int kPollMs = 1;

} // namespace

LiveFrameQueue::LiveFrameQueue(SerialPortInterface& line, CSerialPort* driver,
                               std::function<bool()> gone)
    : line_(line), driver_(driver), gone_(std::move(gone)), context_(std::make_unique<QObject>()),
      timer_(std::make_unique<QTimer>()) {
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, context_.get(), [this] { check(); });
}

LiveFrameQueue::~LiveFrameQueue() {
    timer_.reset();
    context_.reset();
}

void LiveFrameQueue::send(std::string_view frame, Sent sent) {
    frames_.push_back({std::string(frame), std::move(sent)});
    if (frames_.size() == 1) {
        sendFront();
    }
}

void LiveFrameQueue::sendFront() {
    since_ = std::chrono::steady_clock::now();
    line_.Write(frames_.front().text);
    // First looked at on the next pass of the loop, which is when the driver sends it.
    timer_->start(0);
}

void LiveFrameQueue::check() {
    if (frames_.empty()) {
        timer_->stop();
        return;
    }
    if (gone_() || (driver_ != nullptr && !driver_->isOpen())) {
        done(false);
    } else if (driver_ == nullptr || driver_->waitForPendingWrite(0)) {
        done(true);
    } else if (std::chrono::steady_clock::now() - since_ >= kHandOverLimit) {
        done(false);
    } else if (timer_->interval() != kPollMs) {
        timer_->start(kPollMs);
    }
}

void LiveFrameQueue::done(bool sent) {
    std::vector<Sent> told;
    told.push_back(std::move(frames_.front().sent));
    frames_.pop_front();
    if (!sent) {
        // The line did not take it: nothing queued behind it goes either.
        for (Frame& queued : frames_) {
            told.push_back(std::move(queued.sent));
        }
        frames_.clear();
    }
    if (frames_.empty()) {
        timer_->stop();
    } else {
        sendFront();
    }
    // Last: a listener may send again or let the queue go.
    for (const Sent& tell : told) {
        if (tell) {
            tell(sent);
        }
    }
}

} // namespace mivo
