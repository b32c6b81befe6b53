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

    // The longest subnegotiation taken: every COM-PORT-OPTION answer is a few bytes, and one
    // without its end would otherwise swallow the connection and memory with it.
    static constexpr std::size_t kMaxSubnegotiation = 64;

    // Takes received bytes: the line's data is appended to `data`, what must be answered
    // (refusals of options) to `answer`. Commands may be split across calls. After a protocol
    // error nothing more is taken.
    void receive(std::string_view bytes, std::string& data, std::string& answer);
    // Why the far end's Telnet cannot be followed any more; empty while it can.
    const std::string& protocolError() const { return error_; }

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
    enum class State { Data, Iac, Option, Sub, SubIac, Broken };

    void command(std::uint8_t verb, std::uint8_t option, std::string& answer);
    void subnegotiation();
    void subByte(char c);
    std::string request(std::uint8_t command, std::string_view value, std::string name);

    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    std::string sub_;
    Offer offer_ = Offer::Pending;
    std::vector<Request> pending_;
    std::vector<std::string> notes_;
    std::vector<std::uint16_t> refused_; // options already refused, answered once only
    bool refusalNoted_ = false;          // a far end may refuse the option again and again
    std::string error_;
};

} // namespace mivo
