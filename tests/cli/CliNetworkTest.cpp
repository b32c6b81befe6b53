// mivo-cli over tcp:// and rfc2217:// through the real ser2net in front of the simulator's
// pseudo-terminal, and the failures a network port can have.
#include "CliSimulatorFixture.h"
#include "Ser2netBridge.h"
#include "cli/LinkSupport.h"
#include "presets/PresetFile.h"
#include "serial/CSerialPort.h"

#include <QCoreApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <termios.h>

namespace mivo::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Ser2netBridge;
using Accepter = Ser2netBridge::Accepter;
using ::testing::HasSubstr;

class CliNetworkTest : public CliSimulatorFixture {
protected:
    void SetUp() override {
        CliSimulatorFixture::SetUp();
        if (!Ser2netBridge::available()) {
            GTEST_SKIP() << "ser2net is not installed (scripts/deps installs it)";
        }
        device.ResetToDefaults();
        device.set(59, 21);  // micMainLevel
        device.set(201, 99); // micTone[3].freq, in the extension block
    }
    void startBridge(Accepter accepter, int baud = 38400, SimulatorFaults faults = {}) {
        startSimulator(faults, device);
        bridge = std::make_unique<Ser2netBridge>();
        ASSERT_TRUE(bridge->start(dir, sim->devicePath(), accepter, baud));
    }
    // The line speed of the simulator's pseudo-terminal as its far end has set it.
    speed_t deviceSpeed() const {
        const int fd = ::open(sim->devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio{};
        const bool ok = fd >= 0 && ::tcgetattr(fd, &tio) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        return ok ? ::cfgetospeed(&tio) : B0;
    }

    ParameterImage device;
    std::unique_ptr<Ser2netBridge> bridge;
};

TEST_F(CliNetworkTest, ReadWriteSetAndCompareGiveTheSameImagesAsOverThePseudoTerminal) {
    for (const Accepter accepter : {Accepter::Tcp, Accepter::Rfc2217}) {
        SCOPED_TRACE(accepter == Accepter::Tcp ? "tcp" : "rfc2217");
        // The pseudo-terminal first, before ser2net is there: once a client has been, ser2net
        // may hold the device open a little longer, and two readers of one line split its bytes.
        startSimulator({}, device);
        ASSERT_EQ(run({"read", "--port", sim->devicePath(), "-o", path("pty.cfg")}), 0)
            << err.str();
        bridge = std::make_unique<Ser2netBridge>();
        ASSERT_TRUE(bridge->start(dir, sim->devicePath(), accepter, 38400));
        const std::string port = bridge->url(accepter);
        ASSERT_EQ(run({"read", "--port", port, "-o", path("net.cfg")}), 0) << err.str();
        ParameterImage overNetwork;
        ParameterImage overPty;
        ASSERT_TRUE(loadPreset(path("net.cfg"), overNetwork).ok());
        ASSERT_TRUE(loadPreset(path("pty.cfg"), overPty).ok());
        EXPECT_EQ(overNetwork, device);
        EXPECT_EQ(overNetwork, overPty);

        ParameterImage edited = device;
        edited.set(101, 7);  // musMainLevel
        edited.set(190, 30); // micTone[0].gain
        ASSERT_TRUE(savePreset(path("w.cfg"), edited).ok());
        ASSERT_EQ(run({"write", path("w.cfg"), "--port", port}), 0) << err.str();
        EXPECT_EQ(sim->image(), edited);

        ASSERT_EQ(run({"set", "--port", port, "outBassPhase", "1"}), 0) << err.str();
        EXPECT_EQ(out.str(), "178\toutBassPhase\t1\tReverse\n");
        edited.set(178, 1);
        EXPECT_EQ(sim->image(), edited);

        // A live frame and a reconnection straight after it: the bridge must have passed the
        // frame on before the old connection goes.
        for (const int level : {5, 6}) {
            ASSERT_EQ(run({"set", "--port", port, "micMainLevel", std::to_string(level)}), 0)
                << err.str();
            edited.set(59, static_cast<std::uint8_t>(level));
        }
        EXPECT_EQ(sim->image(), edited);

        ASSERT_TRUE(savePreset(path("now.cfg"), edited).ok());
        EXPECT_EQ(run({"compare", path("now.cfg"), "--port", port, "--log", path("compare.log")}),
                  0)
            << err.str();
        // Said goodbye; whether the simulator saw it is the bridge's matter, which flushes its
        // line as the connection ends.
        std::ifstream log(path("compare.log"));
        std::string last; // the last frame sent
        for (std::string line; std::getline(log, line);) {
            if (line.find(R"("dir": "tx")") != std::string::npos) {
                last = line;
            }
        }
        EXPECT_THAT(last, HasSubstr(R"x("dir": "tx", "frame": "(01bye)")x"));
        bridge.reset();
    }
}

TEST_F(CliNetworkTest, ASetReadsBackOverTheConnectionItsLiveFrameTook) {
    // A bridge flushes its serial line when a connection ends, and what the kernel has not yet
    // handed on from it goes: a new connection between the live frame and the read-back would
    // risk the frame. One connection per set, then.
    std::atomic<int> connections = 0;
    PtySimulator::Options options;
    options.image = device;
    options.listenHost = "127.0.0.1";
    options.log = [&](std::string_view line) {
        if (line == "tcp connection accepted") {
            ++connections;
        }
    };
    sim = std::make_unique<PtySimulator>(options);
    std::string error;
    ASSERT_TRUE(sim->start(&error)) << error;
    const std::string port = "tcp://127.0.0.1:" + std::to_string(sim->listeningPort());
    ASSERT_EQ(run({"set", "--port", port, "micMainLevel", "5"}), 0) << err.str();
    EXPECT_EQ(sim->image()[59], 5);
    EXPECT_EQ(connections, 1);
}

TEST_F(CliNetworkTest, Rfc2217SetsTheLineOfABridgeConfiguredForAnotherSpeed) {
    startBridge(Accepter::Rfc2217, 9600);
    {
        const auto app = ensureCoreApplication();
        CSerialPort port;
        ASSERT_TRUE(port.OpenDevice(bridge->url(Accepter::Rfc2217), 1, PortSettings{}));
        ASSERT_TRUE(port.StartMonitor());
        EXPECT_EQ(deviceSpeed(), B38400);
    }

    // And a whole read at that speed, with what the bridge answered in the log.
    ASSERT_EQ(run({"read", "--port", bridge->url(Accepter::Rfc2217), "-o", path("r.cfg"), "--log",
                   path("link.log")}),
              0)
        << err.str();
    std::ifstream log(path("link.log"));
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_THAT(text, HasSubstr("acknowledged baud rate 38400"));
    EXPECT_THAT(text, HasSubstr("greeting answered within"));
}

TEST_F(CliNetworkTest, PortsThatDoNotConnectFailNamingThePlaceAndTheReason) {
    // Accepts connections (the system does it for the backlog) and never says a word.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string place = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    const std::string silentPort = "tcp://" + place;
    // Silent to the COM-PORT-OPTION offer as well: the line's setting waits before the greeting.
    const std::string silentRfc2217 = "rfc2217://" + place;
    const std::string refusedPort = "tcp://127.0.0.1:" + std::to_string(test::freeLocalPort());

    const struct {
        std::string port;
        std::string message;
    } cases[] = {
        {refusedPort, refusedPort + ": connection refused"},
        {"rfc2217://no-such-host.invalid:2217", "no-such-host.invalid:2217: name not resolved"},
        {silentPort, silentPort + ": no answer within "},
        {silentRfc2217, silentRfc2217 + ": no answer within "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(run({"read", "--port", c.port, "-o", path("r.cfg")}), 1);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        EXPECT_THAT(err.str(), HasSubstr(c.message));
        // A silent port names the time it was waited for: at least the greeting's 3 s, at most
        // the whole command's.
        if (const auto at = err.str().find(": no answer within "); at != std::string::npos) {
            const double said = std::stod(err.str().substr(at + 19));
            EXPECT_GE(said, 3.0) << err.str();
            EXPECT_LE(said, took.count() + 0.05) << err.str();
            EXPECT_GE(said, took.count() - 2.0) << err.str();
        }
        EXPECT_FALSE(fs::exists(path("r.cfg")));
        ASSERT_TRUE(savePreset(path("w.cfg"), device).ok());
        EXPECT_EQ(run({"write", path("w.cfg"), "--port", c.port}), 1);
        EXPECT_THAT(err.str(), HasSubstr(c.message));
    }
    ::close(silent);
}

TEST_F(CliNetworkTest, BridgeStoppedDuringAReadOrAWriteIsAFailure) {
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "write" : "read");
        // Replies 600 ms late: the greeting is answered at about 600 ms, the block's wait
        // runs to about 1.6 s (read) or 2 s (write); the bridge goes at 1 s.
        SimulatorFaults slow;
        slow.delay = 600ms;
        startBridge(Accepter::Tcp, 38400, slow);
        ASSERT_TRUE(savePreset(path("w.cfg"), device).ok());
        fs::remove(path("r.cfg"));
        auto stop = std::async(std::launch::async, [&] {
            std::this_thread::sleep_for(1000ms);
            bridge->stop();
        });
        const std::string port = bridge->url(Accepter::Tcp);
        // Without the before-write read, so that the bridge goes during the write itself.
        const int exit = writing ? run({"write", path("w.cfg"), "--port", port, "--no-backup"})
                                 : run({"read", "--port", port, "-o", path("r.cfg")});
        stop.get();
        EXPECT_EQ(exit, 1);
        EXPECT_THAT(err.str(), HasSubstr(port + ": connection dropped"));
        EXPECT_THAT(err.str(),
                    HasSubstr(writing ? "lost during the write" : "lost during the read"));
        EXPECT_FALSE(fs::exists(path("r.cfg")));
        EXPECT_EQ(out.str(), "");
    }
}

} // namespace
} // namespace mivo::cli
