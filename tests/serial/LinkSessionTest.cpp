// The whole link over real pseudo-terminals with the simulated processor on the far end. The
// protocol's waits are fixed (280 to 800 ms), so each case here costs one to two seconds; the
// sequencer's branches are covered with a fake clock in the link tests.
#include "serial/LinkSession.h"

#include "link/CommandFrame.h"
#include "serial/CSerialPort.h"
#include "serial/LinkHost.h"
#include "sim/PtySimulator.h"

#include "SerialTestSupport.h"
#include "SimulatorSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

namespace mivo {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using State = LinkSequencer::State;

using test::patternImage;
using test::startSimulator;

ParameterImage defaults() {
    ParameterImage image;
    image.ResetToDefaults();
    return image;
}

std::string mainWriteFrame(const ParameterImage& image) {
    return mainBlockWriteFrame(image);
}

class LinkSessionTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApp(); }
};

TEST_F(LinkSessionTest, ReadBringsTheWholeImageAndSaysGoodbye) {
    const ParameterImage device = patternImage(3);
    const auto sim = startSimulator({}, device);
    ParameterImage image = defaults();
    const LinkResult result = LinkSession::read(sim->devicePath(), image);
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.message, linktext::kReadDone);
    EXPECT_TRUE(result.extension);
    EXPECT_EQ(image, device);
    EXPECT_THAT(sim->recentFrames(), ElementsAre("(01hello)", "(01Q)", "(01q1)", "(01bye)"));

    // The port was closed at the end: another opener gets it.
    CSerialPort again;
    EXPECT_TRUE(again.OpenDevice(sim->devicePath(), 1, PortSettings{}));
}

TEST_F(LinkSessionTest, WriteStoresTheWholeImageInTheProcessor) {
    const auto sim = startSimulator();
    const ParameterImage image = patternImage(11);
    const LinkResult result = LinkSession::write(sim->devicePath(), image);
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.message, linktext::kWriteDone);
    EXPECT_EQ(sim->image(), image);
    EXPECT_THAT(sim->recentFrames(), ElementsAre("(01hello)", mainWriteFrame(image),
                                                 extensionBlockWriteFrame(image), "(01bye)"));
}

TEST_F(LinkSessionTest, ProcessorWithoutTheExtensionBlockLinksWithoutIt) {
    SimulatorFaults older;
    older.noExtension = true;
    const ParameterImage device = patternImage(5);
    const auto sim = startSimulator(older, device);

    ParameterImage image = defaults();
    const LinkResult read = LinkSession::read(sim->devicePath(), image);
    EXPECT_TRUE(read.ok) << read.message;
    EXPECT_FALSE(read.extension);
    EXPECT_TRUE(std::ranges::equal(image.MainBlock(), device.MainBlock()));
    EXPECT_TRUE(std::ranges::equal(image.ExtensionBlock(), defaults().ExtensionBlock()));

    const ParameterImage written = patternImage(9);
    const LinkResult write = LinkSession::write(sim->devicePath(), written);
    EXPECT_TRUE(write.ok) << write.message;
    EXPECT_FALSE(write.extension);
    EXPECT_TRUE(std::ranges::equal(sim->image().MainBlock(), written.MainBlock()));
    EXPECT_TRUE(std::ranges::equal(sim->image().ExtensionBlock(), device.ExtensionBlock()));
}

TEST_F(LinkSessionTest, SilentFirstPortThenTheProcessorOnTheSecond) {
    SimulatorFaults silent;
    silent.silent = true;
    const auto mute = startSimulator(silent);
    const ParameterImage device = patternImage(21);
    const auto sim = startSimulator({}, device);

    LinkSession session(PortDirectory({mute->devicePath(), sim->devicePath()},
                                      PortDirectory::SystemPorts::Exclude));
    ParameterImage image = defaults();
    const LinkResult result = session.read(image);
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(image, device);
    EXPECT_THAT(mute->recentFrames(), ElementsAre("(01hello)"));
    EXPECT_THAT(sim->recentFrames(), ElementsAre("(01hello)", "(01Q)", "(01q1)", "(01bye)"));
}

// Replies that fail their test: the link fails with the sequencer's verdict, the caller's
// image stays as it was.
struct BadReply {
    const char* name;
    SimulatorFaults faults;
    std::string message;
};
void PrintTo(const BadReply& c, std::ostream* os) {
    *os << c.name;
}

class LinkSessionBadReply : public LinkSessionTest,
                            public ::testing::WithParamInterface<BadReply> {};

TEST_P(LinkSessionBadReply, FailsAndLeavesTheImageAlone) {
    const auto sim = startSimulator(GetParam().faults, patternImage(1));
    ParameterImage image = defaults();
    const LinkResult result = LinkSession::read(sim->devicePath(), image);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, GetParam().message);
    EXPECT_EQ(image, defaults());
}

SimulatorFaults extraChar() {
    SimulatorFaults f;
    f.extraChar = true;
    return f;
}
SimulatorFaults wrongLength() {
    SimulatorFaults f;
    f.wrongLength = true;
    return f;
}

SimulatorFaults shortBlock() {
    SimulatorFaults f;
    f.shortBlock = true;
    return f;
}

std::string badReplyName(const ::testing::TestParamInfo<BadReply>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LinkSessionBadReply,
    ::testing::Values(
        // "(01hello13)" followed by a carriage return is not the greeting reply.
        BadReply{"GreetingWithTrailingCharacter", extraChar(),
                 std::string(linktext::kNoDeviceAnswers)},
        // "(01Q375...": the read stalls; no message from the sequencer, but never a success.
        BadReply{"WrongBlockLength", wrongLength(),
                 "The processor's reply to the block read failed its test"},
        // "(01Q376" and 375 digits: the ")" must not be decoded as the last digit.
        BadReply{"BlockOneDigitShort", shortBlock(),
                 "The processor's reply to the block read failed its test"}),
    badReplyName);

TEST_F(LinkSessionTest, NoDeviceAtAll) {
    ParameterImage image = defaults();
    const LinkResult result = LinkSession::read("/dev/mivo-no-such-port", image);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message,
              std::string(linktext::kNoSerialPort) + "; /dev/mivo-no-such-port: no such device");
}

TEST_F(LinkSessionTest, ProcessorVanishingMidReadIsReportedOnceAndTheLinkReturnsToIdle) {
    SimulatorFaults slow;
    slow.delay = 100ms; // greeting reply in time, block reply still on its way
    auto sim = startSimulator(slow, patternImage(2));
    LinkSession session(PortDirectory({sim->devicePath()}, PortDirectory::SystemPorts::Exclude));
    // "(01Q)" leaves 280 ms in; its check would come at 680 ms.
    auto pull = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(450ms);
        sim->stop();
    });
    ParameterImage image = defaults();
    const LinkResult result = session.read(image);
    pull.get();
    EXPECT_FALSE(result.ok);
    // The device by its path; a read leaves the processor as it was.
    EXPECT_THAT(result.message, StartsWith("The link to " + sim->devicePath() +
                                           " was lost during the read: nothing was read ("));
    EXPECT_THAT(result.message, ::testing::Not(HasSubstr("Port:")));
    EXPECT_THAT(result.message, ::testing::Not(HasSubstr("mix")));
    EXPECT_EQ(session.serialErrors().size(), 1u);
    EXPECT_EQ(session.state(), State::Idle);
    EXPECT_EQ(image, defaults());
}

// The blocking session of the command line and the host of a venue run report it alike.
TEST_F(LinkSessionTest, ProcessorVanishingMidWriteIsSaidToHoldAMix) {
    for (const bool job : {false, true}) {
        SCOPED_TRACE(job ? "job" : "session");
        SimulatorFaults slow;
        slow.delay = 100ms;
        auto sim = startSimulator(slow);
        bool firstBlock = false;
        // The main block leaves 280 ms in; its check would come at 1080 ms.
        auto pull = std::async(std::launch::async, [&] {
            std::this_thread::sleep_for(600ms);
            sim->stop();
        });
        LinkResult result;
        if (job) {
            LinkHost writer(
                PortDirectory({sim->devicePath()}, PortDirectory::SystemPorts::Exclude));
            writer.console().image = patternImage(3);
            bool done = false;
            ASSERT_TRUE(writer.write(
                [&](const LinkResult& r) {
                    result = r;
                    done = true;
                },
                [&] { firstBlock = true; }));
            ASSERT_TRUE(test::spinUntil([&] { return done; }, 10s));
        } else {
            result = LinkSession::write(sim->devicePath(), patternImage(3), nullptr,
                                        [&] { firstBlock = true; });
        }
        pull.get();
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(firstBlock);
        EXPECT_THAT(result.message,
                    StartsWith("The link to " + sim->devicePath() +
                               " was lost during the write: the processor may hold a mix of the "
                               "old and new setting: write again"));
    }
}

// Replies 230 ms late: the extension block's reply comes after its wait, and is still taken.
TEST_F(LinkSessionTest, ASlowProcessorStillHasItsExtensionBlock) {
    SimulatorFaults slow;
    slow.delay = 230ms;
    auto sim = startSimulator(slow);
    const LinkResult written = LinkSession::write(sim->devicePath(), patternImage(4));
    ASSERT_TRUE(written.ok) << written.message;
    EXPECT_TRUE(written.extension);
    EXPECT_EQ(sim->image(), patternImage(4));
    ParameterImage image = defaults();
    const LinkResult read = LinkSession::read(sim->devicePath(), image);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_TRUE(read.extension);
    EXPECT_EQ(image, patternImage(4));
}

// A character a millisecond: the block reply is still arriving when its wait runs out.
TEST_F(LinkSessionTest, AReplyStillArrivingIsReportedIncomplete) {
    SimulatorFaults dribble;
    dribble.byteGap = 2ms;
    auto sim = startSimulator(dribble);
    ParameterImage image = defaults();
    const LinkResult result = LinkSession::read(sim->devicePath(), image);
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.message, HasSubstr("incomplete"));
    EXPECT_THAT(result.message, ::testing::Not(HasSubstr("failed its test")));
}

TEST_F(LinkSessionTest, LiveFramesReachTheProcessorsImage) {
    const auto sim = startSimulator();
    test::RecordingOwner owner;
    CSerialPort port(&owner);
    ASSERT_TRUE(port.OpenDevice(sim->devicePath(), 1, PortSettings{}));
    ASSERT_TRUE(port.StartMonitor());

    const EqBand band{5, 100, 40, 10};
    port.Write(oneByteFrame(1, 0, 2)); // effect mode 2
    ASSERT_TRUE(test::spinUntil([&] { return sim->image()[layout::kFxMode] == 2; }));
    port.Write(bandFrame(1, 2, band)); // micEq[2]
    ASSERT_TRUE(test::spinUntil(
        [&] { return sim->image().bandAt(layout::band(layout::kMicEq, 2)).freq == 100; }));
    const ParameterImage now = sim->image();
    EXPECT_EQ(now.bandAt(layout::band(layout::kMicEq, 2)).type, 5);
    EXPECT_EQ(now.bandAt(layout::band(layout::kMicEq, 2)).gain, 40);
    EXPECT_EQ(now.bandAt(layout::band(layout::kMicEq, 2)).q, 10);
    EXPECT_THAT(owner.errors, ::testing::IsEmpty());
}

} // namespace
} // namespace mivo
