/*
 * Speaks the client side of Telnet's COM-PORT-OPTION as pure byte handling: it builds strings to
 * send and takes apart what arrives, while the caller does the input and output. Building a line
 * request also puts it in pending_; receive runs a state machine that separates the line's data
 * from commands, and an acknowledgement found there takes its request off pending_ and leaves a
 * note. The state lasts across calls, so a command may be cut anywhere between two reads. An
 * overlong subnegotiation leads to Broken, where further bytes are ignored.
 */
#include "link/TelnetComPort.h"

#include <algorithm>
#include <utility>

namespace mivo {
namespace {

constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kSe = 240;
constexpr std::uint8_t kComPortOption = 44;

// Client-to-server commands of the COM-PORT-OPTION; the server answers each with its code + 100.
constexpr std::uint8_t kSetBaudRate = 1;
constexpr std::uint8_t kSetDataSize = 2;
constexpr std::uint8_t kSetParity = 3;
constexpr std::uint8_t kSetStopSize = 4;
constexpr std::uint8_t kSetControl = 5;
constexpr std::uint8_t kServerOffset = 100;

constexpr std::uint8_t kControlNoFlow = 1;
constexpr std::uint8_t kControlRtsOn = 11;

char byte(std::uint32_t b) {
    return static_cast<char>(b & 0xFFU);
}

std::uint8_t parityCode(char parity) {
    switch (parity) {
    case 'O':
    case 'o':
        return 2;
    case 'E':
    case 'e':
        return 3;
    case 'M':
    case 'm':
        return 4;
    case 'S':
    case 's':
        return 5;
    default:
        return 1; // none
    }
}

// `value` is what the far end reports, which may differ from what was asked. Its bytes are made
// unsigned before shifting: 00 00 96 00 gives 0x96 * 256 = 38400. A baud rate reply of another
// length is described by its command number alone.
std::string describeReply(std::uint8_t command, std::string_view value) {
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(value[i]); };
    switch (command) {
    case kSetBaudRate:
        if (value.size() == 4) {
            const std::uint32_t baud = (std::uint32_t{at(0)} << 24) | (std::uint32_t{at(1)} << 16) |
                                       (std::uint32_t{at(2)} << 8) | at(3);
            return "baud rate " + std::to_string(baud);
        }
        break;
    case kSetDataSize:
        return value.empty() ? "data bits" : "data bits " + std::to_string(at(0));
    case kSetParity:
        return value.empty() ? "parity" : "parity code " + std::to_string(at(0));
    case kSetStopSize:
        return value.empty() ? "stop bits" : "stop bits code " + std::to_string(at(0));
    case kSetControl:
        return value.empty() ? "control" : "control code " + std::to_string(at(0));
    default:
        break;
    }
    return "command " + std::to_string(command);
}

} // namespace

std::string TelnetComPort::offer() {
    return {byte(kIac), byte(kWill), byte(kComPortOption)};
}

// A data byte 0xFF would read as the start of a command, so it goes out twice; receive turns the
// pair back into one.
std::string TelnetComPort::escape(std::string_view data) {
    std::string out;
    out.reserve(data.size());
    for (const char c : data) {
        out += c;
        if (static_cast<std::uint8_t>(c) == kIac) {
            out += c;
        }
    }
    return out;
}

// Building a request already counts it as awaiting an answer, so the returned string has to be
// sent. The value is escaped because it may contain 0xFF; the framing bytes around it must stay
// single.
std::string TelnetComPort::request(std::uint8_t command, std::string_view value, std::string name) {
    pending_.push_back({command, std::move(name)});
    std::string out{byte(kIac), byte(kSb), byte(kComPortOption), byte(command)};
    out += escape(value);
    out += byte(kIac);
    out += byte(kSe);
    return out;
}

std::string TelnetComPort::lineRequests(const PortSettings& settings) {
    const auto baud = static_cast<std::uint32_t>(settings.baud);
    // The option wants the baud rate high byte first: 115200 is 0x0001C200 and goes out as 00 01
    // C2 00.
    const std::string baudValue{byte(baud >> 24), byte(baud >> 16), byte(baud >> 8), byte(baud)};
    std::string out = request(kSetBaudRate, baudValue, "baud rate " + std::to_string(baud));
    out += request(kSetDataSize, std::string(1, byte(static_cast<std::uint8_t>(settings.dataBits))),
                   "data bits " + std::to_string(settings.dataBits));
    out += request(kSetParity, std::string(1, byte(parityCode(settings.parity))),
                   std::string("parity ") + settings.parity);
    out += request(kSetStopSize, std::string(1, byte(static_cast<std::uint8_t>(settings.stopBits))),
                   "stop bits " + std::to_string(settings.stopBits));
    out += request(kSetControl, std::string(1, byte(kControlNoFlow)), "no flow control");
    out += request(kSetControl, std::string(1, byte(kControlRtsOn)), "RTS on");
    return out;
}

void TelnetComPort::subByte(char c) {
    // The test comes before the append, so sub_ holds at most kMaxSubnegotiation bytes, however
    // long the far end goes on without IAC SE.
    if (sub_.size() >= kMaxSubnegotiation) {
        error_ = "Telnet protocol error: a subnegotiation longer than " +
                 std::to_string(kMaxSubnegotiation) + " bytes";
        sub_.clear();
        state_ = State::Broken;
        return;
    }
    sub_ += c;
}

// Appends to `data` and `answer` without clearing them. `answer` receives the refusals that
// command() produces, to go back to the far end.
void TelnetComPort::receive(std::string_view bytes, std::string& data, std::string& answer) {
    for (const char c : bytes) {
        // Tested for each byte, so the rest of the buffer that caused the error is dropped too;
        // data found before it stays in `data`.
        if (state_ == State::Broken) {
            return;
        }
        const auto b = static_cast<std::uint8_t>(c);
        switch (state_) {
        case State::Data:
            if (b == kIac) {
                state_ = State::Iac;
            } else {
                data += c;
            }
            break;
        case State::Iac:
            if (b == kIac) {
                data += c;
                state_ = State::Data;
            } else if (b == kWill || b == kWont || b == kDo || b == kDont) {
                verb_ = b;
                state_ = State::Option;
            } else if (b == kSb) {
                sub_.clear();
                state_ = State::Sub;
            } else {
                state_ = State::Data; // NOP, GA and the like carry nothing for the line
            }
            break;
        case State::Option:
            command(verb_, b, answer);
            state_ = State::Data;
            break;
        case State::Sub:
            if (b == kIac) {
                state_ = State::SubIac;
            } else {
                subByte(c);
            }
            break;
        case State::SubIac:
            if (b == kSe) {
                subnegotiation();
                state_ = State::Data;
            } else {
                // The state is set before subByte, which may change it to Broken; the other order
                // would undo that.
                state_ = State::Sub;
                subByte(c); // IAC IAC inside a subnegotiation is one 0xFF
            }
            break;
        case State::Broken:
            break;
        }
    }
}

void TelnetComPort::command(std::uint8_t verb, std::uint8_t option, std::string& answer) {
    // DO and DONT here reply to the WILL of offer(), so nothing is sent back.
    if (option == kComPortOption && (verb == kDo || verb == kDont)) {
        offer_ = verb == kDo ? Offer::Accepted : Offer::Refused;
        if (verb == kDont) {
            pending_.clear(); // nobody will acknowledge them now
            if (!std::exchange(refusalNoted_, true)) {
                notes_.emplace_back(
                    "the far end refused the COM-PORT-OPTION: the line stays as it is");
            }
        }
        return;
    }
    // Only a request to switch an option on is answered; a refusal confirms what holds.
    if (verb != kWill && verb != kDo) {
        return;
    }
    // WILL and DO for one option are remembered apart: WILL 1 is 251 * 256 + 1 = 64257. Refusing
    // each once keeps a far end that repeats its request from drawing an endless exchange.
    const auto key = static_cast<std::uint16_t>((verb << 8) | option);
    if (std::find(refused_.begin(), refused_.end(), key) != refused_.end()) {
        return;
    }
    refused_.push_back(key);
    answer += byte(kIac);
    answer += byte(verb == kWill ? kDont : kWont);
    answer += byte(option);
}

void TelnetComPort::subnegotiation() {
    if (sub_.size() < 2 || static_cast<std::uint8_t>(sub_[0]) != kComPortOption) {
        return;
    }
    const auto code = static_cast<std::uint8_t>(sub_[1]);
    // An answer's code lies above 100, as 101 for the baud rate request 1. The test also keeps the
    // subtraction below from wrapping.
    if (code <= kServerOffset) {
        return;
    }
    const auto command = static_cast<std::uint8_t>(code - kServerOffset);
    const std::string_view value = std::string_view(sub_).substr(2);
    // The oldest match is taken, so of the two kSetControl requests the first answer settles "no
    // flow control" and the second "RTS on".
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [&](const Request& r) { return r.command == command; });
    if (it == pending_.end()) {
        return; // line and modem state notices, or a repeated answer
    }
    notes_.push_back("the far end acknowledged " + it->name + ": " + describeReply(command, value));
    pending_.erase(it);
}

// Control requests may still be open. An empty list counts as settled as well, which is the case
// before any request and right after a refusal.
bool TelnetComPort::framingSettled() const {
    return std::all_of(pending_.begin(), pending_.end(),
                       [](const Request& r) { return r.command == kSetControl; });
}

std::vector<std::string> TelnetComPort::unacknowledged() const {
    std::vector<std::string> names;
    for (const Request& r : pending_) {
        names.push_back(r.name);
    }
    return names;
}

// The exchange leaves the list empty, so a note is handed out once.
std::vector<std::string> TelnetComPort::takeNotes() {
    return std::exchange(notes_, {});
}

} // namespace mivo
