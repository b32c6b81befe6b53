#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mivo {

// Where live frames go. The serial driver implements it; tests capture what is written.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Hands one frame over and returns at once; a frame not yet on the line is replaced.
    virtual void Write(std::string_view frame) = 0;
};

// Line settings of every opening: 38400 baud, no parity, 8 data bits, 1 stop bit.
struct PortSettings {
    std::int32_t baud = 38400;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;

    bool operator==(const PortSettings&) const = default;
};

// Hears how an opening that went on after OpenPort returned has ended.
class PortOpenListener {
public:
    virtual ~PortOpenListener() = default;
    // True once the port is open; false when it did not open (reported as a failing OpenPort
    // reports it).
    virtual void portOpenEnded(bool opened) = 0;
};

// The serial port as the connection sequencer sees it. Ports are numbered 1..256.
class SerialPortInterface : public FrameSink {
public:
    virtual bool PortExists(int portNumber) = 0;
    // Stops a running monitor, closes any open port, opens this one (a network connection to the
    // same place that still stands is kept). False when it does not open (absent, held by
    // another program, settings refused); nothing is shown then. True also for an opening that
    // goes on (openPending): a network port connects while the event loop runs.
    virtual bool OpenPort(int portNumber, const PortSettings& settings) = 0;
    // Whether the last OpenPort goes on. Its end is told to the open listener, from the event
    // loop, never from inside a call; an opening that a later OpenPort or ClosePort ended is
    // never told.
    virtual bool openPending() const { return false; }
    // Who hears the end of the openings from now on; none for nobody.
    virtual void setOpenListener(PortOpenListener* /*listener*/) {}
    // Hears nothing more, if it is the one listening.
    virtual void forgetOpenListener(PortOpenListener* /*listener*/) {}
    virtual bool StartMonitor() = 0;
    virtual void ClosePort() = 0;
    // Whether the open port reaches its device across a network, whose delay comes on top of
    // the line's: the link then waits longer for replies.
    virtual bool hasNetworkDelay() const { return false; }
    // How long ago the last OpenPort began, on a steady clock: a port that stays silent is
    // reported with the time it really took (connecting, setting the line, the greeting).
    // Nothing where the port keeps no clock.
    virtual std::optional<std::chrono::milliseconds> sinceOpenBegan() const { return std::nullopt; }
    // Something about the link worth keeping in the frame log; nothing without a log.
    virtual void logNote(std::string_view /*text*/) {}
};

} // namespace mivo
