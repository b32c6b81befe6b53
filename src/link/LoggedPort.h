#pragma once

#include "link/FrameLog.h"
#include "link/LinkInterfaces.h"

namespace mivo {

// A port that logs every frame handed to it before passing it on; without a log it only passes
// frames on.
class LoggedPort final : public SerialPortInterface {
public:
    LoggedPort(SerialPortInterface& port, FrameLog* log) : port_(port), log_(log) {}

    void setLog(FrameLog* log) { log_ = log; }

    bool PortExists(int portNumber) override { return port_.PortExists(portNumber); }
    bool OpenPort(int portNumber, const PortSettings& settings) override {
        return port_.OpenPort(portNumber, settings);
    }
    bool StartMonitor() override { return port_.StartMonitor(); }
    void ClosePort() override { port_.ClosePort(); }
    bool hasNetworkDelay() const override { return port_.hasNetworkDelay(); }
    void logNote(std::string_view text) override {
        if (log_ != nullptr) {
            log_->note(text);
        }
        port_.logNote(text);
    }
    void Write(std::string_view frame) override {
        if (log_ != nullptr) {
            log_->sent(frame);
        }
        port_.Write(frame);
    }

private:
    SerialPortInterface& port_;
    FrameLog* log_;
};

} // namespace mivo
