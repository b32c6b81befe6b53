/*
 * Runs a CSerialPort against the far end of a pseudo-terminal and checks what reaches each side.
 * Bytes sent by the peer come back through the owner's recorded callbacks, and frames given to
 * Write are read at the peer. Opening alone moves nothing: StartMonitor must follow, and a test
 * waits for isMonitoring before it sends. The owner takes its notices while the test spins, so a
 * plain sleep keeps them queued, which some cases rely on. The parameterized suite at the end
 * stops the driver in several ways under load, with a watchdog against hangs.
 */
#include "serial/CSerialPort.h"

#include "PtyPeer.h"
#include "SerialTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <numeric>
#include <tuple>

#include <unistd.h>

namespace mivo {
namespace {

using namespace std::chrono_literals;
using test::PtyPeer;
using test::RecordingOwner;
using test::spinFor;
using test::spinUntil;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr int kPortNumber = 7;

// Members are destroyed in reverse order, so the driver goes before the owner it points to and
// before the peer's device.
class SerialDriver : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApp();
        ASSERT_TRUE(peer.ok());
    }

    bool open(CSerialPort& p) { return p.OpenDevice(peer.path(), kPortNumber, PortSettings{}); }
    void openAndMonitor() {
        ASSERT_TRUE(open(*port));
        ASSERT_TRUE(port->StartMonitor());
        // Starting purges the line; what the peer sends before that is gone by design.
        ASSERT_TRUE(spinUntil([&] { return port->isMonitoring(); }));
    }
    // The predicate looks only at the end of the text. Anything unwanted in front shows up in the
    // caller's comparison of the whole string.
    std::string lineUntil(std::string_view expected) {
        return peer.readUntil([&](const std::string& got) { return got.ends_with(expected); }, 3s);
    }

    PtyPeer peer;
    RecordingOwner owner;
    std::unique_ptr<CSerialPort> port = std::make_unique<CSerialPort>(&owner);
};

TEST_F(SerialDriver, HandsEveryByteOverInOrderOnTheOwnersThread) {
    openAndMonitor();
    std::string all(512, '\0');
    // 512 bytes run through all 256 values twice, so NUL, carriage return and the flow control
    // characters are among them. A line that translated or swallowed one would fail the
    // comparison.
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = static_cast<char>(i % 256);
    }
    peer.send(all);
    ASSERT_TRUE(spinUntil([&] { return owner.bytes.size() >= all.size(); }));
    // The wait above ends at the 512th byte; this one gives surplus or repeated bytes time to show
    // up.
    spinFor(50ms);
    EXPECT_EQ(std::string(owner.bytes.begin(), owner.bytes.end()), all);
    EXPECT_TRUE(owner.threadsOk);
    EXPECT_THAT(owner.ports, ::testing::Each(kPortNumber));
    // A pseudo-terminal refuses RTS; that alone must not be reported.
    EXPECT_THAT(owner.errors, ::testing::IsEmpty());
}

TEST_F(SerialDriver, FrameReplacedBeforeTheThreadWakesIsNeverSent) {
    openAndMonitor();
    // Frames written while serialChar runs wait for the next pass of the loop, so both are
    // pending before either can go.
    owner.onChar = [&](std::uint8_t) {
        port->Write("(01first)");
        port->Write("(01second)");
    };
    peer.send("x");
    ASSERT_TRUE(spinUntil([&] { return !owner.bytes.empty(); }));
    // Cleared so that a further byte could not queue the pair again while the line is being read.
    owner.onChar = nullptr;
    std::string line;
    // The result is not checked, since the comparison below decides: "(01first)(01second)" also
    // ends the wait but is not equal to the expected text.
    spinUntil([&] {
        line += peer.readFor(5ms);
        return line.ends_with("(01second)");
    });
    EXPECT_EQ(line, "(01second)");
}

TEST_F(SerialDriver, FramesQueuedWhileTheFarSideReadsNothingArriveWholeAndInOrder) {
    openAndMonitor();
    // Far more than the far side's line buffer holds: the rest waits in the system's queue,
    // as frames wait in a real adapter's queue while the line carries the earlier ones.
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        // Each frame has 7 + 376 + 1 = 384 characters, 15360 for all 40. The filler digit changes
        // from frame to frame (0 for the first, F for the 16th, then 0 again), so swapped
        // neighbours are noticed.
        const std::string frame = "(01P376" + std::string(376, "0123456789ABCDEF"[i % 16]) + ")";
        port->Write(frame);
        // A frame still pending would be replaced by the next Write, so each must be handed over
        // before the loop goes on.
        ASSERT_TRUE(port->waitForPendingWrite(2000)) << "frame " << i << " not handed over";
        expected += frame;
    }
    {
        // The peer has read nothing yet, so the port closes with output still queued. The inner
        // scope ends the watchdog before the slower reading starts.
        const test::Watchdog watchdog("closing with output queued", 20s);
        port->ClosePort();
    }
    const std::string line =
        peer.readUntil([&](const std::string& got) { return got.size() >= expected.size(); }, 3s);
    EXPECT_EQ(line.size(), expected.size());
    EXPECT_TRUE(line == expected) << "frames cut or lost on the way";
}

TEST_F(SerialDriver, WriteWithoutAnOpenPortSendsNothingLater) {
    // Were this frame kept until the port opens, the line below would read "(01early)(01hello)".
    port->Write("(01early)");
    openAndMonitor();
    port->Write("(01hello)");
    EXPECT_EQ(lineUntil("(01hello)"), "(01hello)");

    port->ClosePort();
    port->Write("(01late)");
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(peer.readFor(100ms), "");
}

TEST_F(SerialDriver, GoodbyeWrittenBeforeAnImmediateCloseStillLeaves) {
    ASSERT_TRUE(open(*port));
    port->Write("(01S)");
    EXPECT_FALSE(port->waitForPendingWrite(50)); // not monitored: nothing goes out
    // Closing drops the frame that never left; if it survived, it would stand in front of
    // "(01bye)" below.
    port->ClosePort();

    openAndMonitor();
    port->Write("(01bye)");
    EXPECT_TRUE(port->waitForPendingWrite(2000));
    // The peer reads only after this close, so the close must not discard output already handed
    // over.
    port->ClosePort();
    EXPECT_EQ(lineUntil("(01bye)"), "(01bye)");
}

TEST_F(SerialDriver, SendsTheFrameWithoutWhatFollowsANul) {
    openAndMonitor();
    // The length is explicit because a view made from the bare literal would end at the NUL: 5
    // characters of frame, the NUL and 4 of junk make 10.
    port->Write(std::string_view("(01S)\0junk", 10));
    EXPECT_EQ(lineUntil("(01S)"), "(01S)");
    EXPECT_EQ(peer.readFor(50ms), "");
}

TEST_F(SerialDriver, PortHeldByAnotherOpenerDoesNotOpen) {
    ASSERT_TRUE(open(*port));
    RecordingOwner otherOwner;
    CSerialPort other(&otherOwner);
    EXPECT_FALSE(open(other));
    EXPECT_FALSE(other.isOpen());

    port->ClosePort();
    EXPECT_TRUE(open(other));
    EXPECT_THAT(otherOwner.errors, ::testing::IsEmpty());
}

// The lock is on the device, not on its name: a link to it finds it held, also for root.
TEST_F(SerialDriver, DeviceHeldThroughOnePathIsBusyThroughALinkToIt) {
    const std::filesystem::path link =
        std::filesystem::temp_directory_path() / ("mivo-link-" + std::to_string(::getpid()));
    // A link left by an earlier run with the same process id would make create_symlink throw;
    // removing a missing one is no error.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(peer.path(), link);
    ASSERT_TRUE(open(*port));
    // Keeps the problems passed to openFailed, so the test can tell a busy device from other
    // reasons for not opening.
    struct Owner : RecordingOwner {
        void openFailed(const OpenProblem& p) override { problems.push_back(p); }
        std::vector<OpenProblem> problems;
    } otherOwner;
    CSerialPort other(&otherOwner);
    EXPECT_FALSE(other.OpenDevice(link.string(), kPortNumber, PortSettings{}));
    ASSERT_EQ(otherOwner.problems.size(), 1u);
    EXPECT_EQ(otherOwner.problems[0].kind, OpenProblem::Kind::Busy);

    port->ClosePort();
    EXPECT_TRUE(other.OpenDevice(link.string(), kPortNumber, PortSettings{}));
    other.ClosePort();
    std::filesystem::remove(link);
}

TEST_F(SerialDriver, PortNumbersGoThroughTheDirectory) {
    PtyPeer second;
    ASSERT_TRUE(second.ok());
    // Numbers count from 1 in list order: 1 is peer, 2 is second, and 3 has no entry. The checks
    // at the end make sure that traffic for 2 does not touch the first device.
    CSerialPort numbered(
        &owner, PortDirectory({peer.path(), second.path()}, PortDirectory::SystemPorts::Exclude));
    EXPECT_TRUE(numbered.PortExists(1));
    EXPECT_TRUE(numbered.PortExists(2));
    EXPECT_FALSE(numbered.PortExists(3));
    EXPECT_FALSE(numbered.OpenPort(3, PortSettings{}));

    ASSERT_TRUE(numbered.OpenPort(2, PortSettings{}));
    ASSERT_TRUE(numbered.StartMonitor());
    ASSERT_TRUE(spinUntil([&] { return numbered.isMonitoring(); }));
    numbered.Write("(01hello)");
    EXPECT_EQ(second.readUntil([](const std::string& s) { return s.size() >= 9; }, 3s),
              "(01hello)");
    second.send("A");
    ASSERT_TRUE(spinUntil([&] { return !owner.ports.empty(); }));
    EXPECT_EQ(owner.ports.front(), 2);
    EXPECT_EQ(peer.readFor(20ms), "");
}

TEST_F(SerialDriver, RefusedLineSettingsDoNotOpen) {
    PortSettings nineBits;
    nineBits.dataBits = 9;
    EXPECT_FALSE(port->OpenDevice(peer.path(), kPortNumber, nineBits));
    EXPECT_FALSE(port->isOpen());
    // Gives a queued error notice the chance to arrive before the list is checked for being empty.
    spinFor(20ms);
    EXPECT_THAT(owner.errors, ::testing::IsEmpty());
    EXPECT_TRUE(open(*port)); // the refused attempt left no lock behind
}

TEST_F(SerialDriver, VanishedPortIsReportedOnceAndClosed) {
    openAndMonitor();
    peer.send("ab");
    // Both bytes are taken before the peer vanishes, so the loss is met on an idle line.
    ASSERT_TRUE(spinUntil([&] { return owner.bytes.size() == 2; }));
    peer.vanish();
    ASSERT_TRUE(spinUntil([&] { return owner.lost > 0; }));
    // Long enough for a dead device's notifier to have fired thousands of times.
    spinFor(300ms);
    ASSERT_EQ(owner.errors.size(), 1u);
    EXPECT_THAT(owner.errors.front(),
                StartsWith("WARNING:  read() Failed with the following error: \n"));
    EXPECT_THAT(owner.errors.front(), HasSubstr("\nPort: 7\n"));
    EXPECT_EQ(owner.lost, 1);
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(port->isMonitoring());
    // The loss has already closed the port. Writing and closing again must be harmless and must
    // not produce a second loss notice.
    port->Write("(01bye)");
    port->ClosePort();
    EXPECT_EQ(owner.lost, 1);
}

TEST_F(SerialDriver, LossNoticeOfAnEarlierOpeningIsDropped) {
    openAndMonitor();
    peer.vanish();
    // The loss is noticed and queued for the owner, who closes the port before taking it.
    for (int i = 0; i < 500 && port->isOpen(); ++i) {
        // Sleeping instead of spinning leaves the owner's notices untaken, while isOpen still
        // turns false. The loop gives up after 500 rounds of 10 ms, about 5 s.
        std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(50ms);
    port->ClosePort();
    spinFor(100ms);
    // Only the loss notice is dropped by the close; the error text still reaches the owner once.
    EXPECT_EQ(owner.lost, 0);
    EXPECT_EQ(owner.errors.size(), 1u);
}

// Stopping the driver must return while it is busy with the line or the owner is busy with a
// byte. A hang aborts the test through the watchdog.
enum class Load { Flood, OwnerBusy, StopFromSerialChar };
enum class Stop { Close, Reopen, Destroy };
// Indexed by the enumerator's value, so both name tables must keep the order of their enums.
constexpr const char* kLoadNames[] = {"Flood", "OwnerBusy", "FromSerialChar"};
constexpr const char* kStopNames[] = {"Close", "Reopen", "Destroy"};
// GoogleTest finds these printers by argument-dependent lookup, so they must stay in the namespace
// of the enums.
void PrintTo(Load load, std::ostream* os) {
    *os << kLoadNames[static_cast<int>(load)];
}
void PrintTo(Stop stop, std::ostream* os) {
    *os << kStopNames[static_cast<int>(stop)];
}

class SerialDriverStop : public SerialDriver,
                         public ::testing::WithParamInterface<std::tuple<Load, Stop>> {
protected:
    void stop(Stop how) {
        switch (how) {
        case Stop::Close:
            port->ClosePort();
            break;
        case Stop::Reopen:
            // The port is still open here, so OpenDevice has to end the running monitor itself
            // before it opens the device again.
            reopened = open(*port);
            break;
        case Stop::Destroy:
            // Leaves port null; afterwards the test may touch it only in the Reopen case.
            port.reset();
            break;
        }
    }
    bool reopened = false;
};

TEST_P(SerialDriverStop, NeverDeadlocks) {
    const auto [load, how] = GetParam();
    openAndMonitor();
    peer.startFlood();
    {
        const test::Watchdog watchdog("stopping the driver", 20s);
        switch (load) {
        case Load::Flood:
            ASSERT_TRUE(spinUntil([&] { return owner.bytes.size() > 1000; }));
            stop(how);
            break;
        case Load::OwnerBusy:
            ASSERT_TRUE(spinUntil([&] { return !owner.bytes.empty(); }));
            // Not processing events: the next bytes wait unread.
            std::this_thread::sleep_for(100ms);
            stop(how);
            break;
        case Load::StopFromSerialChar: {
            bool stopped = false;
            owner.onChar = [&](std::uint8_t) {
                if (!stopped) {
                    // Set before stopping, so that a byte delivered during or after the stop does
                    // not stop the driver a second time.
                    stopped = true;
                    stop(how);
                }
            };
            ASSERT_TRUE(spinUntil([&] { return stopped; }));
            // The handler refers to stopped, which ends with this block, so it must not outlive
            // it.
            owner.onChar = nullptr;
            break;
        }
        }
    }
    // The flood is still running at this point. A reopened port is not monitored again, so the
    // count must hold still for Reopen too.
    const std::size_t taken = owner.bytes.size();
    spinFor(100ms);
    // Nothing queued before the stop reaches the owner afterwards.
    EXPECT_EQ(owner.bytes.size(), taken);
    if (how == Stop::Reopen) {
        EXPECT_TRUE(reopened);
        port->ClosePort();
    }
    peer.stopFlood();
    EXPECT_THAT(owner.errors, ::testing::IsEmpty());
}

// Builds names such as "Flood_Close". GoogleTest needs them unique and made of letters, digits and
// underscores.
std::string stopCaseName(const ::testing::TestParamInfo<std::tuple<Load, Stop>>& param) {
    return std::string(kLoadNames[static_cast<int>(std::get<0>(param.param))]) + "_" +
           kStopNames[static_cast<int>(std::get<1>(param.param))];
}

INSTANTIATE_TEST_SUITE_P(AllWays, SerialDriverStop,
                         // The owner cannot delete the driver from inside the driver's own call.
                         ::testing::Values(std::tuple{Load::Flood, Stop::Close},
                                           std::tuple{Load::Flood, Stop::Reopen},
                                           std::tuple{Load::Flood, Stop::Destroy},
                                           std::tuple{Load::OwnerBusy, Stop::Close},
                                           std::tuple{Load::OwnerBusy, Stop::Reopen},
                                           std::tuple{Load::OwnerBusy, Stop::Destroy},
                                           std::tuple{Load::StopFromSerialChar, Stop::Close},
                                           std::tuple{Load::StopFromSerialChar, Stop::Reopen}),
                         stopCaseName);

} // namespace
} // namespace mivo
