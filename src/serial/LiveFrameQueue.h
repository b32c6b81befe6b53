#pragma once

#include "link/LinkInterfaces.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QObject;
class QTimer;

namespace mivo {

class CSerialPort;

// Live frames for a linked line, each handed to the driver only once the one before has gone
// to the system, so that none replaces another; each sender hears from the event loop whether
// its frame went out.
class LiveFrameQueue {
public:
    // Whether the frame was handed to the system before the line went or the wait ran out.
    using Sent = std::function<void(bool)>;

    // A live frame is 14 or 23 characters, a few milliseconds on the line; the limit only
    // guards against a line that never takes it.
    static constexpr std::chrono::milliseconds kHandOverLimit{2000};

    // Frames go through `line`; `driver` says when they have left, none for at once. `gone`
    // tells of a line lost meanwhile.
    LiveFrameQueue(SerialPortInterface& line, CSerialPort* driver, std::function<bool()> gone);
    ~LiveFrameQueue();
    LiveFrameQueue(const LiveFrameQueue&) = delete;
    LiveFrameQueue& operator=(const LiveFrameQueue&) = delete;

    void send(std::string_view frame, Sent sent);

private:
    struct Frame {
        std::string text;
        Sent sent;
    };

    void sendFront();
    void check();
    void done(bool sent);

    SerialPortInterface& line_;
    CSerialPort* driver_;
    std::function<bool()> gone_;
    // Owns the timer's calls, so that none acts once the queue is gone.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<QTimer> timer_;
    std::deque<Frame> frames_;
    std::chrono::steady_clock::time_point since_;
};

} // namespace mivo
