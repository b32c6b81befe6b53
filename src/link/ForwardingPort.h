#pragma once

#include "link/LinkInterfaces.h"

namespace mivo {

// A port that hands every call on to another one: the base of ports that watch the frames going
// through, so that each answers every question of the interface as the port beneath it does.
class ForwardingPort : public SerialPortInterface {
public:
    explicit ForwardingPort(SerialPortInterface& port) : port_(port) {}

    bool PortExists(int portNumber) override { return port_.PortExists(portNumber); }
    bool OpenPort(int portNumber, const PortSettings& settings) override {
        return port_.OpenPort(portNumber, settings);
    }
    bool openPending() const override { return port_.openPending(); }
    void setOpenListener(PortOpenListener* listener) override { port_.setOpenListener(listener); }
    void forgetOpenListener(PortOpenListener* listener) override {
        port_.forgetOpenListener(listener);
    }
    bool StartMonitor() override { return port_.StartMonitor(); }
    void ClosePort() override { port_.ClosePort(); }
    bool hasNetworkDelay() const override { return port_.hasNetworkDelay(); }
    std::optional<std::chrono::milliseconds> sinceOpenBegan() const override {
        return port_.sinceOpenBegan();
    }
    void logNote(std::string_view text) override { port_.logNote(text); }
    void Write(std::string_view frame) override { port_.Write(frame); }

private:
    SerialPortInterface& port_;
};

} // namespace mivo
