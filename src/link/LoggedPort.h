#pragma once

#include "link/ForwardingPort.h"
#include "link/FrameLog.h"

namespace mivo {

// A port that logs every frame handed to it before passing it on; without a log it only passes
// frames on.
class LoggedPort final : public ForwardingPort {
public:
    LoggedPort(SerialPortInterface& port, FrameLog* log) : ForwardingPort(port), log_(log) {}

    void setLog(FrameLog* log) { log_ = log; }

    void logNote(std::string_view text) override {
        if (log_ != nullptr) {
            log_->note(text);
        }
        ForwardingPort::logNote(text);
    }
    void Write(std::string_view frame) override {
        if (log_ != nullptr) {
            log_->sent(frame);
        }
        ForwardingPort::Write(frame);
    }

private:
    FrameLog* log_;
};

} // namespace mivo
