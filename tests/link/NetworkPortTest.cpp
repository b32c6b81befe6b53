/*
 * Checks how port names become a host, a port, a protocol and a TLS flag, and how the Telnet
 * COM-PORT exchange of RFC 2217 runs. The name tests go through tables of text and expected
 * result, where nullopt means the text is no such name. The Telnet tests play the far end by hand:
 * lineRequests makes requests outstanding, receive takes raw bytes in pieces of any size and adds
 * to data and answer, and the queries then tell what is unacknowledged, refused or broken.
 */
#include "link/NetworkPortName.h"
#include "link/TelnetComPort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mivo {
namespace {

using Kind = NetworkPortName::Kind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(NetworkPortName, ParsesEveryKindWithNamesAndAddresses) {
    const struct {
        const char* text;
        std::optional<NetworkPortName> expected;
    } cases[] = {
        {"tcp://room3.local:4001", NetworkPortName{Kind::Tcp, "room3.local", 4001}},
        {"TCP://10.0.0.7:23", NetworkPortName{Kind::Tcp, "10.0.0.7", 23}},
        {"rfc2217://bridge:2217", NetworkPortName{Kind::Rfc2217, "bridge", 2217}},
        {"rfc2217://[fe80::1]:65535", NetworkPortName{Kind::Rfc2217, "fe80::1", 65535}},
        {"tcp://[::1]:1", NetworkPortName{Kind::Tcp, "::1", 1}},
        {"tcp://[::]:80", NetworkPortName{Kind::Tcp, "::", 80}},
        {"tcp://[1:2:3:4:5:6:7:8]:80", NetworkPortName{Kind::Tcp, "1:2:3:4:5:6:7:8", 80}},
        {"tcp://[::ffff:10.0.0.7]:80", NetworkPortName{Kind::Tcp, "::ffff:10.0.0.7", 80}},
        // The same inside TLS.
        {"tls://room3-bridge:3001", NetworkPortName{Kind::Tcp, "room3-bridge", 3001, true}},
        {"TLS://10.0.0.7:443", NetworkPortName{Kind::Tcp, "10.0.0.7", 443, true}},
        {"rfc2217+tls://bridge:3002", NetworkPortName{Kind::Rfc2217, "bridge", 3002, true}},
        {"RFC2217+TLS://[fd00::7]:3002", NetworkPortName{Kind::Rfc2217, "fd00::7", 3002, true}},
        {"tls://host", std::nullopt},
        {"tls://host:0", std::nullopt},
        {"rfc2217+tls://:3002", std::nullopt},
        {"tls+rfc2217://bridge:3002", std::nullopt},
        {"tcp+tls://bridge:3002", std::nullopt},
        {"rfc2217+tls//bridge:3002", std::nullopt},
        // Not one of the forms: a local device name, as any other.
        {"/dev/ttyUSB0", std::nullopt},
        {"COM3", std::nullopt},
        {"tcp://host", std::nullopt},
        {"tcp://host:", std::nullopt},
        {"tcp://:4001", std::nullopt},
        {"tcp://host:0", std::nullopt},
        {"tcp://host:65536", std::nullopt},
        {"tcp://host:40a1", std::nullopt},
        {"tcp://::1:4001", std::nullopt},
        {"tcp://[::1:4001", std::nullopt},
        {"tcp://[nothex]:4001", std::nullopt},
        // Brackets around something that is no IPv6 address.
        {"tcp://[:]:80", std::nullopt},
        {"tcp://[:::]:80", std::nullopt},
        {"tcp://[1::2::3]:80", std::nullopt},
        {"tcp://[1:2:3:4:5:6:7:8:9]:80", std::nullopt},
        {"tcp://[1:2:3:4:5:6:7]:80", std::nullopt},
        {"tcp://[12345::1]:80", std::nullopt},
        {"tcp://[1:]:80", std::nullopt},
        {"tcp://[:1]:80", std::nullopt},
        {"tcp://[::1.2.3]:80", std::nullopt},
        {"tcp://[::1.2.3.256]:80", std::nullopt},
        {"tcp://[1.2.3.4::]:80", std::nullopt},
        {"tcp://two words:4001", std::nullopt},
        {"udp://host:4001", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseNetworkPortName(c.text), c.expected) << c.text;
    }
    for (const char* start : {"tcp://host", "TLS://", "rfc2217+tls://x y"}) {
        EXPECT_TRUE(looksLikeNetworkPortName(start)) << start;
    }
    for (const char* device : {"/dev/ttyS0", "tls:/host:1", "tls+rfc2217://h:1"}) {
        EXPECT_FALSE(looksLikeNetworkPortName(device)) << device;
    }
}

// A listening end serves plain raw TCP only and may leave the port to the system.
TEST(NetworkPortName, ListenAddressesAreTcpWithAnyPort) {
    const struct {
        const char* text;
        std::optional<NetworkPortName> expected;
    } cases[] = {
        {"tcp://127.0.0.1:0", NetworkPortName{Kind::Tcp, "127.0.0.1", 0}},
        {"TCP://127.0.0.1:4001", NetworkPortName{Kind::Tcp, "127.0.0.1", 4001}},
        {"tcp://[::1]:0", NetworkPortName{Kind::Tcp, "::1", 0}},
        {"rfc2217://127.0.0.1:4001", std::nullopt},
        {"tls://127.0.0.1:4001", std::nullopt},
        {"rfc2217+tls://127.0.0.1:0", std::nullopt},
        {"tcp://127.0.0.1:65536", std::nullopt},
        {"tcp://127.0.0.1:-1", std::nullopt},
        {"tcp://127.0.0.1:", std::nullopt},
        {"tcp://:0", std::nullopt},
        {"127.0.0.1:4001", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseListenAddress(c.text), c.expected) << c.text;
    }
    // A port to connect to is never 0.
    EXPECT_EQ(parseNetworkPortName("tcp://127.0.0.1:0"), std::nullopt);
}

// Taking ints avoids the narrowing error that 255 would give in a list of signed chars, and adding
// one char at a time keeps zero bytes, at which a string made from a C literal would stop.
std::string iac(std::initializer_list<int> bytes) {
    std::string s;
    for (const int b : bytes) {
        s += static_cast<char>(b);
    }
    return s;
}

TEST(TelnetComPort, OffersTheOptionAndAsksForTheLineSettings) {
    EXPECT_EQ(TelnetComPort::offer(), iac({255, 251, 44}));
    TelnetComPort telnet;
    // A request is framed as 255 250 44, a command, its value, then 255 240. The speed is four
    // bytes, highest first: 38400 is 0x9600, hence 0, 0, 0x96, 0. Flow control and RTS share
    // command 5 and differ only in the value, 1 or 11.
    const std::string requests = telnet.lineRequests(PortSettings{});
    const std::string expected = iac({255, 250, 44, 1, 0, 0, 0x96, 0, 255, 240}) + // 38400 baud
                                 iac({255, 250, 44, 2, 8, 255, 240}) +             // 8 data bits
                                 iac({255, 250, 44, 3, 1, 255, 240}) +             // no parity
                                 iac({255, 250, 44, 4, 1, 255, 240}) +             // 1 stop bit
                                 iac({255, 250, 44, 5, 1, 255, 240}) + // no flow control
                                 iac({255, 250, 44, 5, 11, 255, 240}); // RTS on
    EXPECT_EQ(requests, expected);
    EXPECT_FALSE(telnet.settled());
    EXPECT_THAT(telnet.unacknowledged(), ElementsAre("baud rate 38400", "data bits 8", "parity N",
                                                     "stop bits 1", "no flow control", "RTS on"));
}

// An answer carries the request's command plus 100, so 101 settles the speed. 105 with value 1
// settles flow control but not RTS, although both were asked for with command 5.
TEST(TelnetComPort, AcknowledgementsSettleTheRequestsAndAreNoted) {
    TelnetComPort telnet;
    telnet.lineRequests(PortSettings{});
    std::string data;
    std::string answer;
    // The server accepts the option, then answers all but RTS (no modem lines), split anywhere.
    const std::string replies =
        iac({255, 253, 44}) + iac({255, 250, 44, 101, 0, 0, 0x96, 0, 255, 240}) +
        iac({255, 250, 44, 102, 8, 255, 240}) + iac({255, 250, 44, 103, 1, 255, 240}) +
        iac({255, 250, 44, 104, 1, 255, 240}) + iac({255, 250, 44, 105, 1, 255, 240});
    // One byte per call cuts every command and subnegotiation, so the parser has to keep its state
    // between calls.
    for (const char c : replies) {
        telnet.receive(std::string(1, c), data, answer);
    }
    EXPECT_EQ(telnet.comPortOffer(), TelnetComPort::Offer::Accepted);
    EXPECT_THAT(data, IsEmpty());
    EXPECT_THAT(answer, IsEmpty());
    EXPECT_THAT(telnet.unacknowledged(), ElementsAre("RTS on"));
    // The missing RTS answer holds up settled but not framingSettled, so a server without modem
    // lines can still be seen to have taken the speed and the character format.
    EXPECT_TRUE(telnet.framingSettled());
    EXPECT_FALSE(telnet.settled());
    const auto notes = telnet.takeNotes();
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_THAT(notes[0], HasSubstr("baud rate 38400"));
    EXPECT_THAT(telnet.takeNotes(), IsEmpty());
}

TEST(TelnetComPort, DataIsUnescapedAndOtherOptionsAreRefusedOnce) {
    TelnetComPort telnet;
    std::string data;
    std::string answer;
    // In order: a doubled 255 that stands for one data byte, WILL 1, DO 3, and the two-byte
    // command 241, which leaves no trace in data or answer.
    telnet.receive(iac({'(', 255, 255, ')', 255, 251, 1, 255, 253, 3, 255, 241, 'x'}), data,
                   answer);
    telnet.receive(iac({255, 251, 1, 255, 252, 1, 255, 254, 3}), data, answer);
    EXPECT_EQ(data, iac({'(', 255, ')', 'x'}));
    // WILL ECHO gets DONT, DO SUPPRESS-GO-AHEAD gets WONT; repeats and refusals get nothing.
    EXPECT_EQ(answer, iac({255, 254, 1, 255, 252, 3}));
    // Outgoing data needs the reverse: the far end would read a lone 255 as the start of a
    // command.
    EXPECT_EQ(TelnetComPort::escape(iac({'a', 255, 'b'})), iac({'a', 255, 255, 'b'}));
}

// DONT 44 ends the exchange: the requests made before it will get no answer, so they must not keep
// settled false. Bytes after the refusal are ordinary data.
TEST(TelnetComPort, ARefusedOptionLeavesNothingToWaitFor) {
    TelnetComPort telnet;
    telnet.lineRequests(PortSettings{});
    std::string data;
    std::string answer;
    telnet.receive(iac({255, 254, 44, 'o', 'k'}), data, answer);
    EXPECT_EQ(telnet.comPortOffer(), TelnetComPort::Offer::Refused);
    EXPECT_TRUE(telnet.settled());
    EXPECT_EQ(data, "ok");
    EXPECT_THAT(telnet.takeNotes(), ElementsAre(HasSubstr("refused the COM-PORT-OPTION")));
}

TEST(TelnetComPort, AFarEndThatRefusesAgainAndAgainIsNotedOnce) {
    TelnetComPort telnet;
    std::string data;
    std::string answer;
    // Each round accepts and then refuses the option. Notes are not taken inside the loop, so a
    // note per refusal would show up as a list of 1000.
    for (int i = 0; i < 1000; ++i) {
        telnet.receive(iac({255, 253, 44, 255, 254, 44}), data, answer);
    }
    EXPECT_THAT(telnet.takeNotes(), ElementsAre(HasSubstr("refused the COM-PORT-OPTION")));
    EXPECT_TRUE(answer.empty());
}

// An answer is a few bytes: one without its end is the far end's fault, not more to hold.
TEST(TelnetComPort, ASubnegotiationPastTheLimitIsAProtocolError) {
    // The option byte 44 and the command count towards the limit, so a value two bytes shorter
    // fills it exactly. A doubled 255 adds one byte, not two, which is why that case drops one v.
    const std::string value(TelnetComPort::kMaxSubnegotiation - 2, 'v');
    const struct {
        const char* name;
        std::string bytes;
        bool broken;
    } cases[] = {
        {"longest answer", iac({255, 250, 44, 101}) + value + iac({255, 240, 'o', 'k'}), false},
        {"doubled 0xFF counts once",
         iac({255, 250, 44, 101, 255, 255}) + value.substr(1) + iac({255, 240, 'o', 'k'}), false},
        {"one byte more", iac({255, 250, 44, 101, 'v'}) + value + iac({255, 240, 'o', 'k'}), true},
        {"no end at all",
         iac({255, 250, 44}) + std::string(100000, 'v') + iac({255, 240, 'o', 'k'}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TelnetComPort telnet;
        std::string data;
        std::string answer;
        // The calls go on after the limit is passed, so the trailing ok still arrives and must be
        // kept out of data.
        for (std::size_t at = 0; at < c.bytes.size(); at += 7) { // split anywhere
            telnet.receive(std::string_view(c.bytes).substr(at, 7), data, answer);
        }
        if (c.broken) {
            EXPECT_THAT(telnet.protocolError(), HasSubstr("subnegotiation longer than 64 bytes"));
            EXPECT_EQ(data, ""); // nothing after it is taken for the line's data
        } else {
            EXPECT_EQ(telnet.protocolError(), "");
            EXPECT_EQ(data, "ok");
        }
    }
}

} // namespace
} // namespace mivo
