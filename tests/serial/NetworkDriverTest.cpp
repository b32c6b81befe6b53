// The driver's network transports on one thread beside a serial port, against listeners on
// 127.0.0.1: one that refuses, one that accepts and never says a word, and the simulator.
#include "serial/CSerialPort.h"
#include "serial/LinkSession.h"
#include "sim/PtySimulator.h"

#include "PtyPeer.h"
#include "SerialTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mivo {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A TCP port on 127.0.0.1; listening, the system accepts for the backlog and nobody answers.
class LocalPort {
public:
    explicit LocalPort(bool listening) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (listening) {
            ::listen(fd_, 8);
        } else {
            ::close(std::exchange(fd_, -1));
        }
    }
    ~LocalPort() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    LocalPort(const LocalPort&) = delete;
    LocalPort& operator=(const LocalPort&) = delete;

    int fd() const { return fd_; }
    std::string url(const char* scheme = "tcp") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
    }

private:
    int fd_;
    int port_ = 0;
};

struct Owner : test::RecordingOwner {
    void openFailed(const OpenProblem& problem) override { problems.push_back(problem); }
    std::vector<OpenProblem> problems;
};

struct Heard : PortOpenListener {
    void portOpenEnded(bool opened) override { ends.push_back(opened); }
    std::vector<bool> ends;
};

class NetworkDriver : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApp(); }
};

// Another room's bytes wait for the loop while a network port sets its line: an open that ran
// the loop inside would hand them over from within the call.
TEST_F(NetworkDriver, RoomsOnOneThreadHearNothingOfEachOtherInsideAnOpen) {
    test::PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    bool insideOpen = false;
    int heardInside = 0;
    Owner serialOwner;
    serialOwner.onChar = [&](std::uint8_t) { heardInside += insideOpen ? 1 : 0; };
    CSerialPort serialRoom(&serialOwner);
    ASSERT_TRUE(serialRoom.OpenDevice(peer.path(), 1, PortSettings{}));
    ASSERT_TRUE(serialRoom.StartMonitor());

    const LocalPort silent(true); // never answers the COM-PORT-OPTION offer
    Owner networkOwner;
    Heard heard;
    CSerialPort networkRoom(&networkOwner);
    networkRoom.setOpenListener(&heard);
    peer.send("abc");
    std::this_thread::sleep_for(50ms); // the bytes wait on the line
    insideOpen = true;
    EXPECT_TRUE(networkRoom.OpenDevice(silent.url("rfc2217"), 2, PortSettings{}));
    insideOpen = false;
    EXPECT_TRUE(networkRoom.openPending());
    EXPECT_FALSE(networkRoom.isOpen());
    EXPECT_EQ(heardInside, 0);
    ASSERT_TRUE(spinUntil([&] { return serialOwner.bytes.size() == 3; }));
    EXPECT_THAT(heard.ends, IsEmpty());
    networkRoom.ClosePort();
}

// A pending opening that a close or a new opening ends tells nobody anything afterwards, its
// failure included; left alone, it tells its end once.
TEST_F(NetworkDriver, AnOpeningEndedBeforeItCompletesTellsNothing) {
    test::PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    const LocalPort refused(false);
    const LocalPort accepting(true);
    enum class Then { Wait, Close, OpenSerial, StartThenClose };
    const struct {
        const char* name;
        std::string url;
        Then then;
        std::vector<bool> ends;
        std::size_t problems;
    } cases[] = {
        {"refused, waited for", refused.url(), Then::Wait, {false}, 1},
        {"accepted, waited for", accepting.url(), Then::Wait, {true}, 0},
        {"refused, closed", refused.url(), Then::Close, {}, 0},
        {"accepted, closed", accepting.url(), Then::Close, {}, 0},
        {"refused, serial opened", refused.url(), Then::OpenSerial, {}, 0},
        {"accepted, serial opened", accepting.url(), Then::OpenSerial, {}, 0},
        // Its end already told and queued when the close comes.
        {"accepted, started, closed", accepting.url(), Then::StartThenClose, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner;
        Heard heard;
        CSerialPort port(&owner);
        port.setOpenListener(&heard);
        ASSERT_TRUE(port.OpenDevice(c.url, 1, PortSettings{}));
        ASSERT_TRUE(port.openPending());
        if (c.then == Then::StartThenClose) {
            ASSERT_TRUE(port.StartMonitor()); // ends the opening without the loop
            port.ClosePort();
        } else if (c.then == Then::Close) {
            port.ClosePort();
        } else if (c.then == Then::OpenSerial) {
            ASSERT_TRUE(port.OpenDevice(peer.path(), 1, PortSettings{}));
            EXPECT_FALSE(port.openPending()); // a serial port opens at once
        }
        spinFor(300ms);
        EXPECT_EQ(heard.ends, c.ends);
        EXPECT_EQ(owner.problems.size(), c.problems);
        EXPECT_THAT(owner.errors, IsEmpty());
        EXPECT_FALSE(port.openPending());
        EXPECT_EQ(port.isOpen(), c.then == Then::OpenSerial || (c.ends == std::vector{true}));
        if (c.problems > 0) {
            EXPECT_EQ(owner.problems[0].kind, OpenProblem::Kind::Unreachable);
            EXPECT_EQ(owner.problems[0].device, c.url);
            EXPECT_EQ(owner.problems[0].reason, "connection refused");
        }
    }
}

// A bridge serves one connection at a time and drops what it has not yet put on its line when
// a connection vanishes: the console's close ends its output and waits for the far end's close,
// and opening the same place again connects only after that, while the loop runs meanwhile.
TEST_F(NetworkDriver, ANetworkPortConnectsAgainOnlyOnceTheLineBeforeHasClosed) {
    const LocalPort bridge(true);
    std::string firstLine;
    std::atomic<bool> firstClosed = false;
    std::thread far([&] {
        const int c = ::accept(bridge.fd(), nullptr, nullptr);
        char buf[256];
        for (;;) { // up to the console's end of output
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) {
                break;
            }
            const ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            firstLine.append(buf, static_cast<std::size_t>(n));
        }
        std::this_thread::sleep_for(150ms); // the bridge takes its time to let go
        firstClosed = true;
        ::close(c);
    });
    Owner owner;
    Heard heard;
    CSerialPort port(&owner);
    port.setOpenListener(&heard);
    ASSERT_TRUE(port.OpenDevice(bridge.url(), 1, PortSettings{}));
    ASSERT_TRUE(spinUntil([&] { return !heard.ends.empty(); }));
    ASSERT_TRUE(port.StartMonitor());
    port.Write("(01bye)");
    port.ClosePort();
    ASSERT_TRUE(port.OpenDevice(bridge.url(), 1, PortSettings{}));
    EXPECT_TRUE(port.openPending());
    bool closedWhenOpened = false;
    ASSERT_TRUE(spinUntil([&] {
        closedWhenOpened = firstClosed;
        return heard.ends.size() == 2;
    }));
    far.join();
    EXPECT_THAT(heard.ends, ElementsAre(true, true));
    EXPECT_TRUE(closedWhenOpened) << "connected again before the first connection had closed";
    EXPECT_EQ(firstLine, "(01bye)");
    EXPECT_THAT(owner.errors, IsEmpty());
}

// A network port that does not connect is passed over as a local one that does not open; the
// processor behind the next one is read.
TEST_F(NetworkDriver, AFailedNetworkOpenLetsTheScanGoOnToTheNextPort) {
    ParameterImage device;
    for (std::size_t i = 0; i < layout::kImageSize; ++i) {
        device.set(i, static_cast<std::uint8_t>(i * 3));
    }
    PtySimulator::Options options;
    options.image = device;
    options.listenHost = "127.0.0.1";
    PtySimulator sim(options);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    const LocalPort refused(false);
    const std::string served = "tcp://127.0.0.1:" + std::to_string(sim.listeningPort());

    LinkSession session(
        PortDirectory({refused.url(), served}, PortDirectory::SystemPorts::Exclude));
    ParameterImage image;
    const LinkResult result = session.read(image);
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(image, device);
    EXPECT_THAT(sim.recentFrames(), ElementsAre("(01hello)", "(01Q)", "(01q1)", "(01bye)"));
}

} // namespace
} // namespace mivo
