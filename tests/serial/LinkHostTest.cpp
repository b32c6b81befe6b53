// The link host over real pseudo-terminals with the simulated processor on the far end: whole
// links, a link kept up for live frames, a silent and a vanishing processor, and two hosts
// sharing one driver as the window and its Compare read do.
#include "serial/LinkHost.h"

#include "link/CommandFrame.h"
#include "serial/CSerialPort.h"
#include "sim/PtySimulator.h"

#include "Ser2netBridge.h"
#include "SerialTestSupport.h"
#include "SimulatorSupport.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

namespace mivo {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using State = LinkSequencer::State;

using test::patternImage;
using test::startSimulator;

PortDirectory only(const std::string& device) {
    return PortDirectory({device}, PortDirectory::SystemPorts::Exclude);
}

// Counts the ends of one host's links and checks that none comes from inside the call that
// started it.
struct Ends {
    LinkHost::Done done() {
        return [this](const LinkResult& result) {
            EXPECT_FALSE(starting) << "an end reported from inside the starting call";
            results.push_back(result);
        };
    }
    // Starts a link through `start` and waits for its end.
    bool run(const std::function<bool(LinkHost::Done)>& start,
             std::chrono::milliseconds limit = 10s) {
        const std::size_t before = results.size();
        starting = true;
        const bool started = start(done());
        starting = false;
        return started && test::spinUntil([&] { return results.size() > before; }, limit);
    }
    const LinkResult& last() const { return results.back(); }

    bool starting = false;
    std::vector<LinkResult> results;
};

// What a window would hear.
struct RecordingObserver : LinkObserver {
    void setButtonEnabled(int id, bool enabled) override { buttons[id] = enabled; }
    void showMessage(std::string_view text) override { messages.emplace_back(text); }
    void refreshAllPages() override { ++refreshes; }
    void sequenceEnded(bool succeeded) override { ends.push_back(succeeded); }
    void portSilent(int portNumber, bool noise) override { silent.emplace_back(portNumber, noise); }
    void serialError(const std::string& text) override { errors.push_back(text); }
    void connectionDropped(const std::string& device, const std::string&) override {
        dropped.push_back(device);
    }
    void portLost() override { ++lost; }

    std::map<int, bool> buttons;
    std::vector<std::string> dropped;
    std::vector<std::string> messages;
    int refreshes = 0;
    std::vector<bool> ends;
    std::vector<std::pair<int, bool>> silent;
    std::vector<std::string> errors;
    int lost = 0;
};

class LinkHostTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApp(); }
};

TEST_F(LinkHostTest, ReadAndWriteEachEndOnceWithTheGoodbyeSaid) {
    auto sim = startSimulator({}, patternImage(1));
    RecordingObserver observer;
    LinkHost host(only(sim->devicePath()), LinkHost::kDefaultLimit, nullptr, &observer);
    Ends ends;

    ASSERT_TRUE(ends.run([&](LinkHost::Done done) { return host.read(std::move(done)); }));
    EXPECT_TRUE(ends.last().ok) << ends.last().message;
    EXPECT_EQ(ends.last().message, linktext::kReadDone);
    EXPECT_EQ(host.console().image, patternImage(1));
    EXPECT_EQ(host.sequencer().state(), State::Idle);
    // The observer saw the sequencer's calls; the goodbye's message is not the link's.
    EXPECT_THAT(observer.messages, ElementsAre(linktext::kReadDone, linktext::kDisconnected));
    EXPECT_THAT(host.messages(), ElementsAre(linktext::kReadDone));
    EXPECT_EQ(observer.refreshes, 1);
    EXPECT_THAT(observer.ends, ElementsAre(true, true));
    EXPECT_THAT(sim->recentFrames(), Contains(std::string(frame::kBye)));

    int firstBlock = 0;
    host.console().image = patternImage(9);
    ASSERT_TRUE(ends.run(
        [&](LinkHost::Done done) { return host.write(std::move(done), [&] { ++firstBlock; }); }));
    EXPECT_TRUE(ends.last().ok) << ends.last().message;
    EXPECT_EQ(ends.last().message, linktext::kWriteDone);
    EXPECT_EQ(firstBlock, 1);
    EXPECT_EQ(sim->image(), patternImage(9));

    // Nothing more comes later: each link ended once.
    test::spinFor(400ms);
    EXPECT_EQ(ends.results.size(), 2u);
}

TEST_F(LinkHostTest, ALinkKeptUpCarriesLiveFramesInOrderReadsAgainAndEnds) {
    auto sim = startSimulator();
    LinkHost host(only(sim->devicePath()));
    Ends ends;
    ASSERT_TRUE(ends.run([&](LinkHost::Done done) { return host.readLinked(std::move(done)); }));
    ASSERT_TRUE(ends.last().ok) << ends.last().message;
    EXPECT_EQ(host.sequencer().state(), State::Linked);
    EXPECT_TRUE(host.console().linkReady);
    // Busy while linked? No: a link kept up is at rest and takes the next one.
    EXPECT_FALSE(host.running());

    // Frames given at once all go, in order, and each sender hears of its own.
    const std::vector<std::string> given = {oneByteFrame(1, 0, 2), oneByteFrame(1, 0, 0),
                                            oneByteFrame(1, 0, 1)};
    std::vector<bool> sent;
    for (const std::string& frame : given) {
        ASSERT_TRUE(host.sendLive(frame, [&](bool ok) { sent.push_back(ok); }));
    }
    EXPECT_TRUE(sent.empty()) << "told from the loop, not from the call";
    ASSERT_TRUE(test::spinUntil([&] { return sent.size() == given.size(); }));
    EXPECT_THAT(sent, ElementsAre(true, true, true));
    ASSERT_TRUE(test::spinUntil([&] { return sim->image()[layout::kFxMode] == 1; }));
    const auto frames = sim->recentFrames();
    auto at = frames.begin();
    for (const std::string& frame : given) {
        at = std::find(at, frames.end(), frame);
        ASSERT_NE(at, frames.end()) << frame << " did not arrive in its place";
    }

    // Read again while linked: the processor's image as it is now.
    ASSERT_TRUE(ends.run([&](LinkHost::Done done) { return host.readLinked(std::move(done)); }));
    ASSERT_TRUE(ends.last().ok) << ends.last().message;
    EXPECT_EQ(host.console().image[layout::kFxMode], 1);

    // The whole image while linked, and the link stays.
    host.console().image = patternImage(5);
    ASSERT_TRUE(
        ends.run([&](LinkHost::Done done) { return host.writeWholeLinked(std::move(done)); }));
    EXPECT_TRUE(ends.last().ok) << ends.last().message;
    EXPECT_EQ(sim->image(), patternImage(5));
    EXPECT_EQ(host.sequencer().state(), State::Linked);

    ASSERT_TRUE(ends.run([&](LinkHost::Done done) { return host.endLink(std::move(done)); }));
    EXPECT_TRUE(ends.last().ok) << ends.last().message;
    EXPECT_EQ(host.sequencer().state(), State::Idle);
    EXPECT_FALSE(host.console().linkReady);
    EXPECT_THAT(sim->recentFrames(), Contains(std::string(frame::kBye)));
    EXPECT_FALSE(host.sendLive(oneByteFrame(1, 0, 4))) << "not linked any more";
}

TEST_F(LinkHostTest, ASilentProcessorFailsTheReadWithoutAGoodbye) {
    SimulatorFaults silent;
    silent.silent = true;
    auto sim = startSimulator(silent);
    LinkHost host(only(sim->devicePath()));
    Ends ends;
    ASSERT_TRUE(ends.run([&](LinkHost::Done done) { return host.readLinked(std::move(done)); }));
    EXPECT_FALSE(ends.last().ok);
    EXPECT_EQ(ends.last().message, linktext::kNoDeviceAnswers);
    EXPECT_EQ(ends.last().failure.kind, LinkFailure::Kind::NoAnswer);
    EXPECT_EQ(ends.last().failure.device, sim->devicePath());
    EXPECT_EQ(host.sequencer().state(), State::Idle);
    EXPECT_THAT(sim->recentFrames(), ::testing::Not(Contains(std::string(frame::kBye))));
}

// The scan finds nothing at all and ends inside the starting call: the end still comes later.
TEST_F(LinkHostTest, NoPortAtAllIsReportedFromTheLoop) {
    LinkHost host(only("/dev/mivo-no-such-port"));
    Ends ends;
    ASSERT_TRUE(ends.run([&](LinkHost::Done done) { return host.read(std::move(done)); }));
    EXPECT_FALSE(ends.last().ok);
    EXPECT_THAT(ends.last().message, HasSubstr(std::string(linktext::kNoSerialPort)));
    EXPECT_FALSE(host.running());
}

TEST_F(LinkHostTest, ALinkedLineThatGoesIsHeardAndTakesNothingMore) {
    auto sim = startSimulator();
    RecordingObserver observer;
    LinkHost host(only(sim->devicePath()), LinkHost::kDefaultLimit, nullptr, &observer);
    Ends ends;
    ASSERT_TRUE(ends.run([&](LinkHost::Done done) { return host.readLinked(std::move(done)); }));
    ASSERT_TRUE(ends.last().ok) << ends.last().message;

    sim->stop();
    ASSERT_TRUE(test::spinUntil([&] { return observer.lost == 1; }));
    EXPECT_TRUE(host.lost());
    EXPECT_EQ(host.sequencer().state(), State::Idle);
    EXPECT_FALSE(host.sendLive(oneByteFrame(1, 0, 2)));
    // A lost line was no link's end: the kept-up link had already reported its own.
    EXPECT_EQ(ends.results.size(), 1u);

    ASSERT_TRUE(ends.run([&](LinkHost::Done done) { return host.endLink(std::move(done)); }));
    EXPECT_FALSE(ends.last().ok);
    test::spinFor(100ms);
    EXPECT_EQ(ends.results.size(), 2u);
}

// A room's line across a network: the bridge going is a dropped connection, not a driver's
// failure, and the link is gone with it.
TEST_F(LinkHostTest, ALinkedNetworkLineThatDropsIsHeardAsDropped) {
    if (!test::Ser2netBridge::available()) {
        GTEST_SKIP() << "ser2net is not installed";
    }
    auto sim = startSimulator();
    QTemporaryDir dir;
    test::Ser2netBridge bridge;
    ASSERT_TRUE(bridge.start(dir.path().toStdString(), sim->devicePath(),
                             test::Ser2netBridge::Accepter::Tcp));
    const std::string url = bridge.url(test::Ser2netBridge::Accepter::Tcp);
    RecordingObserver observer;
    LinkHost host(only(url), LinkHost::kDefaultLimit, nullptr, &observer);
    Ends ends;
    ASSERT_TRUE(ends.run([&](LinkHost::Done done) { return host.readLinked(std::move(done)); }));
    ASSERT_TRUE(ends.last().ok) << ends.last().message;
    bool sent = false;
    ASSERT_TRUE(host.sendLive(oneByteFrame(1, 0, 2), [&](bool ok) { sent = ok; }));
    ASSERT_TRUE(test::spinUntil([&] { return sim->image()[layout::kFxMode] == 2; }));
    EXPECT_TRUE(sent);

    bridge.stop();
    ASSERT_TRUE(test::spinUntil([&] { return observer.lost == 1; }));
    EXPECT_THAT(observer.dropped, ElementsAre(url));
    EXPECT_THAT(observer.errors, ::testing::IsEmpty());
    EXPECT_TRUE(host.lost());
    EXPECT_FALSE(host.sendLive(oneByteFrame(1, 0, 1)));
}

TEST_F(LinkHostTest, AProcessorVanishingMidReadEndsTheLinkOnce) {
    SimulatorFaults slow;
    slow.delay = 100ms;
    auto sim = startSimulator(slow);
    LinkHost host(only(sim->devicePath()));
    Ends ends;
    auto pull = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(450ms);
        sim->stop();
    });
    ASSERT_TRUE(ends.run([&](LinkHost::Done done) { return host.read(std::move(done)); }));
    pull.get();
    EXPECT_FALSE(ends.last().ok);
    EXPECT_EQ(ends.last().failure.kind, LinkFailure::Kind::Lost);
    EXPECT_EQ(host.serialErrors().size(), 1u);
    test::spinFor(300ms);
    EXPECT_EQ(ends.results.size(), 1u);
}

// The window's host owns the driver for good; the Compare read borrows it for its link and
// hands it back, so that the window's console hears the bytes again.
TEST_F(LinkHostTest, ABorrowingHostHandsTheDriverBack) {
    auto sim = startSimulator({}, patternImage(6));
    CSerialPort driver(nullptr, only(sim->devicePath()));
    ConsoleState windowConsole;
    ConsoleState probeConsole;
    RecordingObserver windowObserver;
    LinkHost window(windowConsole, driver, &driver, LinkHost::Ownership::Keep, &windowObserver);
    LinkHost probe(probeConsole, driver, &driver, LinkHost::Ownership::Borrow);
    EXPECT_EQ(driver.owner(), &window);

    Ends ends;
    ends.starting = true;
    ASSERT_TRUE(probe.read(ends.done()));
    ends.starting = false;
    EXPECT_EQ(driver.owner(), &probe);
    ASSERT_TRUE(test::spinUntil([&] { return !ends.results.empty(); }, 10s));
    EXPECT_TRUE(ends.last().ok) << ends.last().message;
    EXPECT_EQ(probeConsole.image, patternImage(6));
    EXPECT_EQ(driver.owner(), &window);

    // The window's own buttons: its console is read, its observer hears the sequence.
    window.readButton();
    ASSERT_TRUE(test::spinUntil([&] { return !windowObserver.ends.empty(); }, 10s));
    EXPECT_THAT(windowObserver.ends, ElementsAre(true));
    EXPECT_EQ(window.sequencer().state(), State::Linked);
    EXPECT_EQ(windowConsole.image, patternImage(6));
    EXPECT_EQ(windowObserver.buttons[button::kRead], false);
    EXPECT_EQ(window.currentDevice(), sim->devicePath());
    window.disconnectButton();
    ASSERT_TRUE(test::spinUntil([&] { return windowObserver.ends.size() == 2; }, 5s));
    EXPECT_EQ(window.sequencer().state(), State::Idle);
    EXPECT_EQ(windowObserver.buttons[button::kRead], true);
}

} // namespace
} // namespace mivo
