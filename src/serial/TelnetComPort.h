#pragma once

#include "link/LinkInterfaces.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

// The console's side of a Telnet connection with the COM-PORT-OPTION (RFC 2217): it offers the
// option, asks the far end to set the line as a local port would be set, escapes 0xFF in the
// data both ways and refuses every other option. No I/O of its own: bytes go in and come out.
class TelnetComPort {
public:
    enum class Offer { Pending, Accepted, Refused };

    // "IAC WILL COM-PORT-OPTION", sent once the connection stands.
    static std::string offer();
    // The requests that set the line: baud rate, data bits, parity, stop bits, no flow
    // control, RTS on. Each is remembered until the far end acknowledges it.
    std::string lineRequests(const PortSettings& settings);
    // The data with every 0xFF doubled.
    static std::string escape(std::string_view data);

    // Takes received bytes: the line's data is appended to `data`, what must be answered
    // (refusals of options) to `answer`. Commands may be split across calls.
    void receive(std::string_view bytes, std::string& data, std::string& answer);

    Offer comPortOffer() const { return offer_; }
    // Whether every line request has been acknowledged.
    bool settled() const { return pending_.empty(); }
    // Whether speed and framing have been: the control requests (flow control, RTS) may be
    // left unanswered by a server whose device has no modem lines.
    bool framingSettled() const;
    // The requests still unacknowledged, by name ("RTS on", "baud rate 38400").
    std::vector<std::string> unacknowledged() const;
    // What the far end reported in its acknowledgements, for the frame log; taken once.
    std::vector<std::string> takeNotes();

private:
    struct Request {
        std::uint8_t command;
        std::string name;
    };
    enum class State { Data, Iac, Option, Sub, SubIac };

    void command(std::uint8_t verb, std::uint8_t option, std::string& answer);
    void subnegotiation();
    std::string request(std::uint8_t command, std::string_view value, std::string name);

    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    std::string sub_;
    Offer offer_ = Offer::Pending;
    std::vector<Request> pending_;
    std::vector<std::string> notes_;
    std::vector<std::uint16_t> refused_; // options already refused, answered once only
};

} // namespace mivo
