/*
 * Drives a LinkSequencer through port scan, greeting, block transfer and disconnect with a fake
 * port, fake timers and a fake user interface, so no real time passes. The pattern is to press a
 * button, feed the processor's reply into the console's receive line, then fire the timer the
 * sequencer armed. Replies are judged when the timer fires, so feeding has to come first. Outcomes
 * are read from the sequencer's state, the shared console and the calls the fakes recorded. Tests
 * that need several runs build their own local set of these objects.
 */
#include "link/LinkSequencer.h"

#include "link/CommandFrame.h"
#include "link/HexBlock.h"
#include "link/fakes/LinkFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace mivo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using State = LinkSequencer::State;
using Timer = std::pair<int, int>;

// An image unlike the start-up defaults in every region.
ParameterImage patternImage() {
    ParameterImage image;
    for (std::size_t i = 0; i < layout::kImageSize; ++i) {
        // Byte 0 gets 255, byte 1 gets 254 and so on; the cast keeps the low eight bits.
        // Neighbouring bytes differ, so a block decoded at a shifted position does not compare
        // equal.
        image.set(i, static_cast<std::uint8_t>(255 - i));
    }
    return image;
}

std::string mainHex(const ParameterImage& image) {
    return EncodeHexBlock(image.MainBlock());
}
std::string extensionHex(const ParameterImage& image) {
    return EncodeHexBlock(image.ExtensionBlock());
}

// Spans have no equality operator of their own; this compares length as well as content.
bool sameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return std::ranges::equal(a, b);
}

class LinkSequencerTest : public ::testing::Test {
protected:
    // The copy is taken after the reset, so a test can later prove that a failed read left the
    // console's image untouched.
    LinkSequencerTest() {
        console.image.ResetToDefaults();
        startImage = console.image;
    }

    void onePort() { port.existing = port.openable = {1}; }
    void arrive(std::string_view text) { console.rxLine.feed(text); }
    // Time is moved before the sequencer is told, because some waits are judged by the clock
    // inside timerFired. Only the id is passed on; whether the timer was armed, and for how long,
    // has to be checked through timers.armed.
    void fire(LinkTimer timer) {
        timers.elapse(timer.id);
        seq.timerFired(timer.id);
    }
    // The processor answers the greeting on the port just opened.
    void answerGreeting() {
        arrive(frame::kHelloReply);
        fire(linktimer::kGreeting);
    }
    // Brings the fixture to a finished link by way of a read. A failed ASSERT here leaves this
    // helper but not the calling test, which would go on in the wrong state.
    void linkByRead(bool deviceHasExtension = true) {
        onePort();
        seq.readButton();
        answerGreeting();
        arrive(mainReadReply(pattern));
        fire(linktimer::kReadMain);
        if (deviceHasExtension) {
            arrive(extensionReadReply(pattern));
        }
        // Copes with both devices: with a reply present one firing is enough, without one the
        // further wait has to be run to its end.
        fireExtensionWait(linktimer::kReadExtension);
        ASSERT_EQ(seq.state(), State::Linked);
    }
    // Fires an extension wait, then each step of the further wait for a late reply that the
    // sequencer arms; returns the milliseconds the further wait took.
    int fireExtensionWait(LinkTimer timer) {
        int late = 0;
        std::size_t armedBefore = 0;
        // A firing that arms the same timer again with the late step asks for another round. The
        // loop ends when a firing arms nothing, or something else; a reply taken at once therefore
        // returns 0.
        do {
            armedBefore = timers.armed.size();
            fire(timer);
            if (timers.armed.size() > armedBefore) {
                late += timers.armed.back().second;
            }
        } while (timers.armed.size() > armedBefore &&
                 timers.armed.back() == Timer(timer.id, linktimer::kLateExtensionStepMs));
        return late;
    }
    // Leaves ui.ended, ui.imagesShown and the enabled states as they are, so checks on those after
    // this call still include what happened before it, unless the test clears them itself.
    void forgetCalls() {
        port.calls.clear();
        port.writes.clear();
        timers.armed.clear();
        ui.buttonCalls.clear();
        ui.messages.clear();
        ui.micRefreshes.clear();
    }
    bool enabled(int id) { return ui.enabled.at(id); }

    // The members below are built in this order and destroyed in reverse. The sequencer comes last
    // because it refers to the others and, when destroyed, still takes itself off the port as
    // listener.
    const ParameterImage pattern = patternImage();
    ConsoleState console;
    ParameterImage startImage;
    fakes::FakePort port;
    fakes::FakeTimers timers;
    fakes::FakeUi ui{console};
    LinkSequencer seq{console, port, timers, ui};
};

// --- No processor to be found: the same outcome whichever button started the link ---

struct NoDeviceCase {
    // Becomes part of the gtest name, so it may hold only letters, digits and underscores.
    const char* name;
    std::set<int> existing;
    // A port in existing but not in here is found by the scan and then refuses to open, as one
    // held by another program would.
    std::set<int> openable;
    std::string arriving; // what arrives before each greeting check
    std::string_view message;
    std::vector<std::string> calls;
};
// Test names carry the case; gtest need not dump its bytes.
void PrintTo(const NoDeviceCase& c, std::ostream* os) {
    *os << c.name;
}

// The message depends on how far the scan got: no port found, none that opened, or at least one
// that was greeted in vain. A refused port costs no wait, so the next is tried at once. The last
// case shows that the greeting reply must match exactly: one more "\r" and it does not count.
const NoDeviceCase kNoDeviceCases[] = {
    {"NoSerialPort", {}, {}, "", linktext::kNoSerialPort, {}},
    {"AllPortsHeld",
     {2, 4, 7},
     {},
     "",
     linktext::kNoPortOpens,
     {"open 2 refused", "open 4 refused", "open 7 refused"}},
    {"TwoHeldThirdSilent",
     {2, 4, 7},
     {7},
     "",
     linktext::kNoDeviceAnswers,
     {"open 2 refused", "open 4 refused", "open 7", "start", "write (01hello)"}},
    {"HeldPortBetweenSilentOnes",
     {1, 2, 3},
     {1, 3},
     "",
     linktext::kNoDeviceAnswers,
     {"open 1", "start", "write (01hello)", "open 2 refused", "open 3", "start",
      "write (01hello)"}},
    {"GreetingReplyWithTrailingChar",
     {1},
     {1},
     "(01hello13)\r",
     linktext::kNoDeviceAnswers,
     {"open 1", "start", "write (01hello)"}},
};

class NoDeviceTest : public LinkSequencerTest,
                     public ::testing::WithParamInterface<std::tuple<NoDeviceCase, bool>> {};

TEST_P(NoDeviceTest, EndsIdleWithOneMessageAndTheReadButtonBack) {
    const auto& [c, byWrite] = GetParam();
    port.existing = c.existing;
    port.openable = c.openable;
    byWrite ? seq.writeButton() : seq.readButton();
    // Each silent port costs one greeting wait; a bound guards against a loop that never ends.
    for (std::size_t fired = 0; fired < timers.armed.size() && fired < 300; ++fired) {
        // The loop compares with armed.size() anew on each turn, because firing one wait may arm
        // the next port's. With ports 1 and 3 silent and 2 held, it runs twice.
        EXPECT_EQ(timers.armed[fired], Timer(1, 280));
        EXPECT_EQ(seq.state(), State::Greeting);
        arrive(c.arriving);
        fire(linktimer::kGreeting);
    }

    EXPECT_EQ(port.calls, c.calls); // the last port tried stays open: no close
    EXPECT_THAT(ui.messages, ElementsAre(c.message));
    // Timer is just a pair of ints and serves here for a button id and its enabled flag. The read
    // button goes off at the press and comes back when the scan gives up, for a write as well.
    EXPECT_THAT(ui.buttonCalls,
                ElementsAre(Timer(button::kRead, false), Timer(button::kRead, true)));
    EXPECT_EQ(seq.state(), State::Idle);
    EXPECT_FALSE(console.linkReady);
    // The mode set by the write button outlives the failed scan; it is not reset on the way back
    // to idle.
    EXPECT_EQ(seq.writeMode(), byWrite ? 1 : 0);
    EXPECT_THAT(ui.ended, ElementsAre(false));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, NoDeviceTest,
                         ::testing::Combine(::testing::ValuesIn(kNoDeviceCases), ::testing::Bool()),
                         [](const auto& row) {
                             // Joins the case name with the button used, for example
                             // AllPortsHeld_Write, so both runs of a case can be told apart.
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) ? "_Write" : "_Read");
                         });

// --- A port across a network ---

TEST_F(LinkSequencerTest, NetworkPortAwaitsTheGreetingAndLengthensEveryLaterWaitByItsTime) {
    constexpr auto poll = linktimer::kNetworkGreetingPoll;
    onePort();
    port.networked = {1};
    seq.readButton();
    EXPECT_THAT(timers.armed, ElementsAre(Timer(poll.id, poll.ms)));
    // Two looks with nothing there must simply arm the next one; the greeting is not sent again
    // and the port is not given up.
    fire(poll);
    fire(poll);
    arrive(frame::kHelloReply);
    fire(poll); // the reply is whole at the third look: 60 ms
    EXPECT_EQ(seq.linkDelayMs(), 60);
    // The measured 60 ms are added to the usual wait: 400 becomes 460 here, and the 280 of the
    // extension read and of the goodbye become 340.
    EXPECT_EQ(timers.armed.back(), Timer(linktimer::kReadMain.id, 400 + 60));
    arrive(mainReadReply(pattern));
    fire(linktimer::kReadMain);
    EXPECT_EQ(timers.armed.back(), Timer(linktimer::kReadExtension.id, 280 + 60));
    arrive(extensionReadReply(pattern));
    fire(linktimer::kReadExtension);
    ASSERT_EQ(seq.state(), State::Linked);
    EXPECT_TRUE(sameBytes(console.image.MainBlock(), pattern.MainBlock()));
    seq.disconnectButton();
    EXPECT_EQ(timers.armed.back(), Timer(linktimer::kDisconnect.id, 280 + 60));
    EXPECT_THAT(port.notes, ElementsAre(::testing::HasSubstr("within 60 ms")));
}

TEST_F(LinkSequencerTest, SilentNetworkPortIsGivenUpAfterThreeSecondsAndTheScanGoesOn) {
    constexpr auto poll = linktimer::kNetworkGreetingPoll;
    port.existing = port.openable = {1, 2};
    port.networked = {1};
    seq.writeButton();
    int polls = 0;
    // The next port is a serial one and arms a different timer id, which ends the loop; the count
    // of 1000 guards against polling without end.
    while (timers.armed.back().first == poll.id && polls < 1000) {
        fire(poll);
        ++polls;
    }
    // Here each poll fires on time, so the limit divided by the poll interval is the exact number
    // of looks.
    EXPECT_EQ(polls, linktimer::kNetworkGreetingLimitMs / poll.ms);
    EXPECT_THAT(ui.silent, ElementsAre(1));
    // The serial port after it keeps the protocol's own waits.
    EXPECT_EQ(timers.armed.back(), Timer(linktimer::kGreeting.id, 280));
    answerGreeting();
    // The time measured on a network port must not carry over to the serial port found later, or
    // its waits would be lengthened for nothing.
    EXPECT_EQ(seq.linkDelayMs(), 0);
    EXPECT_EQ(timers.armed.back(), Timer(linktimer::kWriteMain.id, 800));
}

// A peer that floods the line keeps the loop busy: each poll fires late, and the limit is the
// clock's, not a number of polls.
TEST_F(LinkSequencerTest, NetworkGreetingLimitIsTimeAndANoisyPortIsSaidToBe) {
    constexpr auto poll = linktimer::kNetworkGreetingPoll;
    // Both passes build their own console, port, timers and sequencer, so the noise of one cannot
    // reach the other.
    for (const bool noise : {false, true}) {
        SCOPED_TRACE(noise ? "noise" : "silence");
        ConsoleState local;
        fakes::FakePort p;
        p.existing = p.openable = p.networked = {1};
        fakes::FakeTimers t;
        fakes::FakeUi u{local};
        LinkSequencer s{local, p, t, u};
        s.readButton();
        int polls = 0;
        while (u.ended.empty() && polls < 1000) {
            if (noise) {
                // None of these characters opens a frame, so however much arrives it can never
                // pass for a greeting reply.
                local.rxLine.feed("\x01\x7f~~~~");
            }
            // The clock is moved by hand and timerFired called directly, in place of the fixture's
            // fire, to make each poll far later than it was armed for.
            t.clock += std::chrono::milliseconds(250);
            s.timerFired(poll.id);
            ++polls;
        }
        // At a limit of 3000 ms, for instance, this means 12 late polls; counting polls instead of
        // time would let the scan run on much longer.
        EXPECT_EQ(polls, linktimer::kNetworkGreetingLimitMs / 250);
        // A port that sent something unusable is reported as noisy and not as silent, and the
        // other way round, while the final message is the same for both.
        EXPECT_EQ(u.noisy, noise ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_EQ(u.silent, noise ? std::vector<int>{} : std::vector<int>{1});
        EXPECT_THAT(u.messages, ElementsAre(linktext::kNoDeviceAnswers));
    }
}

// A network port connects while the event loop runs: the scan waits for the end of its opening
// as for a reply, and goes on from there as it goes on from a port that does not open.
struct PendingOpenCase {
    const char* name;
    std::vector<bool> ends; // how each opening that goes on ends, in turn
    std::vector<std::string> calls;
    std::vector<std::string_view> messages;
    State state;
};

// Port 4 always refuses, which shows that a failed opening goes on through refused ports too. In
// the last case nothing was ever greeted, so the message is that no port opens.
const PendingOpenCase kPendingOpenCases[] = {
    {"OpensAndIsGreeted",
     {true},
     {"open 3 pending", "opened", "start", "write (01hello)"},
     {},
     State::Greeting},
    {"FailsAndTheNextPortIsTried",
     {false},
     {"open 3 pending", "open failed", "open 4 refused", "open 5", "start", "write (01hello)"},
     {},
     State::Greeting},
    {"NoneOpens",
     {false, false},
     {"open 3 pending", "open failed", "open 4 refused", "open 5 pending", "open failed"},
     {linktext::kNoPortOpens},
     State::Idle},
};

class PendingOpenTest : public LinkSequencerTest,
                        public ::testing::WithParamInterface<PendingOpenCase> {};

TEST_P(PendingOpenTest, TheScanWaitsForTheOpeningsEnd) {
    const PendingOpenCase& c = GetParam();
    port.existing = {3, 4, 5};
    port.openable = {3, 5};
    port.deferred = {3};
    // A second ending needs a second opening that stays pending; with a single one, port 5 opens
    // at once.
    if (c.ends.size() > 1) {
        port.deferred.insert(5);
    }
    seq.readButton();
    EXPECT_THAT(port.calls, ElementsAre("open 3 pending"));
    EXPECT_TRUE(seq.awaitingOpen());
    EXPECT_THAT(timers.armed, IsEmpty()); // nothing goes out before the port is open
    for (const bool opened : c.ends) {
        // Telling the end runs the scan onward within this call, up to the next pending opening, a
        // greeting or the end of the scan.
        port.endOpen(opened);
    }
    EXPECT_EQ(port.calls, c.calls);
    EXPECT_EQ(ui.messages, std::vector<std::string>(c.messages.begin(), c.messages.end()));
    EXPECT_EQ(seq.state(), c.state);
    // The read button stays off as long as the scan has a port to wait for, and comes back once it
    // has run out of them.
    EXPECT_EQ(enabled(button::kRead), c.state == State::Idle);
    EXPECT_FALSE(seq.awaitingOpen());
}

INSTANTIATE_TEST_SUITE_P(Ends, PendingOpenTest, ::testing::ValuesIn(kPendingOpenCases),
                         [](const auto& row) { return std::string(row.param.name); });

// After a greeting went unanswered, the next port's failed opening ends the scan with the
// message of a processor that did not answer.
TEST_F(LinkSequencerTest, PendingOpenAfterASilentGreetingEndsAsNoDeviceAnswers) {
    port.existing = port.openable = {1, 2};
    port.deferred = {2};
    seq.readButton();
    // Port 1 opened but did not answer, so the scan moves to port 2, whose opening stays pending.
    fire(linktimer::kGreeting);
    EXPECT_EQ(port.calls.back(), "open 2 pending");
    port.endOpen(false);
    // Port 2 alone would have given the message that no port opens; the unanswered greeting on
    // port 1 outweighs it.
    EXPECT_THAT(ui.messages, ElementsAre(linktext::kNoDeviceAnswers));
    EXPECT_EQ(seq.state(), State::Idle);
    EXPECT_THAT(ui.ended, ElementsAre(false));
}

// An opening still going on when the link is ended, or the port lost, is never greeted.
TEST_F(LinkSequencerTest, OpeningThatEndsAfterTheSequenceHasEndedIsIgnored) {
    for (const bool byDisconnect : {true, false}) {
        SCOPED_TRACE(byDisconnect ? "disconnect" : "lost");
        ConsoleState local;
        fakes::FakePort p;
        p.existing = p.openable = p.deferred = {1};
        fakes::FakeTimers t;
        fakes::FakeUi u{local};
        LinkSequencer s{local, p, t, u};
        s.readButton();
        byDisconnect ? s.disconnectButton() : s.portLost();
        // Counted after the sequence has ended, since ending it may itself add calls; what matters
        // is that the late ending adds none.
        const std::size_t calls = p.calls.size();
        // As a port that ignored the close would tell it.
        ASSERT_NE(p.listener, nullptr);
        p.listener->portOpenEnded(true);
        EXPECT_EQ(p.calls.size(), calls);
        EXPECT_FALSE(s.awaitingOpen());
    }
    // A sequencer that is gone hears nothing.
    fakes::FakePort p;
    {
        // Shares the fixture's console, timers and interface but has a port of its own, so the
        // listener checked below belongs to this sequencer and not to the fixture's.
        LinkSequencer gone{console, p, timers, ui};
        p.existing = p.openable = p.deferred = {1};
        gone.readButton();
        ASSERT_NE(p.listener, nullptr);
    }
    EXPECT_EQ(p.listener, nullptr);
}

TEST_F(LinkSequencerTest, LateExtensionWaitIsTimeToo) {
    onePort();
    seq.readButton();
    answerGreeting();
    arrive(mainReadReply(pattern));
    fire(linktimer::kReadMain);
    fire(linktimer::kReadExtension); // nothing has come: the further wait begins
    int steps = 0;
    while (seq.state() == State::ReadingExtension && steps < 100) {
        // The clock stands at 300, 600 and 900 ms after the three steps. At 600 the sequencer
        // still waits, at 900 it gives up the extension block and links without it.
        timers.clock += std::chrono::milliseconds(300); // each step fires late
        seq.timerFired(linktimer::kReadExtension.id);
        ++steps;
    }
    EXPECT_EQ(steps, 3); // 900 ms on the clock, not 16 steps
    EXPECT_EQ(seq.state(), State::Linked);
    EXPECT_FALSE(console.extensionEnabled);
}

// --- Port scan and the greeting walk ---

TEST_F(LinkSequencerTest, ScanKeepsTheFirst200PortsAndTriesEachInOrder) {
    // No port is made openable, so the scan has to walk through the whole list of those it kept.
    for (int n = 1; n <= 256; ++n) {
        port.existing.insert(n);
    }
    seq.readButton();

    std::vector<int> first200(200);
    std::iota(first200.begin(), first200.end(), 1);
    EXPECT_EQ(seq.foundPorts(), first200);
    EXPECT_EQ(port.probed, first200); // nothing past the 200th is asked for
    // Settings are recorded for refused openings as well, so their number is the number of
    // attempts.
    EXPECT_EQ(port.settings.size(), 200u);
    // An index into the found ports counted from zero, so the 200th port has 199.
    EXPECT_EQ(seq.currentPortIndex(), 199);
    EXPECT_THAT(ui.messages, ElementsAre(linktext::kNoPortOpens));
}

TEST_F(LinkSequencerTest, ScanAsksForEveryNumberFrom1To256) {
    port.existing = {3, 256};
    port.openable = {256};
    seq.readButton();

    std::vector<int> all(256);
    std::iota(all.begin(), all.end(), 1);
    // With just two ports found the limit of 200 is not reached, so the probing goes on to the
    // last number.
    EXPECT_EQ(port.probed, all);
    EXPECT_THAT(seq.foundPorts(), ElementsAre(3, 256));
    // Port 256 is the second entry of the found list; the index is not the port number.
    EXPECT_EQ(seq.currentPortIndex(), 1);
    EXPECT_EQ(port.openPort, 256);
}

TEST_F(LinkSequencerTest, ProcessorOnTheSecondPortIsGreetedThereAfterTheFirstStaysSilent) {
    port.existing = port.openable = {3, 5};
    seq.readButton();
    EXPECT_EQ(seq.currentPortIndex(), 0);
    fire(linktimer::kGreeting); // nothing arrived from port 3
    EXPECT_EQ(seq.state(), State::Greeting);
    EXPECT_EQ(seq.currentPortIndex(), 1);
    answerGreeting();

    // The silent port is not closed explicitly before the next is opened. The read request follows
    // the greeting reply without a new opening.
    EXPECT_THAT(port.calls, ElementsAre("open 3", "start", "write (01hello)", "open 5", "start",
                                        "write (01hello)", "write (01Q)"));
    EXPECT_THAT(timers.armed, ElementsAre(Timer(1, 280), Timer(1, 280), Timer(2, 400)));
    EXPECT_EQ(seq.state(), State::ReadingMain);
    EXPECT_THAT(ui.messages, IsEmpty());
    // Both attempts must use the same line settings, 38400 baud with 8 data bits, no parity and 1
    // stop bit, not just the one that succeeded.
    for (const PortSettings& s : port.settings) {
        EXPECT_EQ(s.baud, 38400);
        EXPECT_EQ(s.parity, 'N');
        EXPECT_EQ(s.dataBits, 8);
        EXPECT_EQ(s.stopBits, 1);
    }
}

// --- Reading from the processor ---

TEST_F(LinkSequencerTest, ReadDecodesTheWholeImageAndLinks) {
    onePort();
    seq.readButton();
    EXPECT_FALSE(enabled(button::kRead));
    answerGreeting();
    EXPECT_EQ(seq.state(), State::ReadingMain);

    arrive(mainReadReply(pattern));
    fire(linktimer::kReadMain);
    EXPECT_EQ(seq.state(), State::ReadingExtension);
    // The main block goes into the image as soon as its own wait has passed, before the extension
    // is known; the link is not ready until that is settled.
    EXPECT_TRUE(sameBytes(console.image.MainBlock(), pattern.MainBlock()));
    EXPECT_FALSE(console.linkReady);

    arrive(extensionReadReply(pattern));
    // Cleared so that the next check sees just the button changes made on linking, without the
    // read button going off at the press.
    ui.buttonCalls.clear();
    fire(linktimer::kReadExtension);
    EXPECT_EQ(seq.state(), State::Linked);
    EXPECT_THAT(ui.buttonCalls, UnorderedElementsAre(Timer(button::kDisconnect, true),
                                                     Timer(button::kOpenPreset, false)));
    EXPECT_EQ(console.image, pattern);
    EXPECT_THAT(ui.imagesShown, ElementsAre(pattern)); // pages refreshed once, after decoding
    EXPECT_TRUE(console.linkReady);
    EXPECT_TRUE(console.extensionEnabled);
    EXPECT_THAT(ui.micRefreshes, ElementsAre(true));
    EXPECT_THAT(port.writes, ElementsAre("(01hello)", "(01Q)", "(01q1)"));
    // Ids and waits of the greeting, the main block read and the extension read, in the order they
    // were armed.
    EXPECT_THAT(timers.armed, ElementsAre(Timer(1, 280), Timer(2, 400), Timer(9, 280)));
    EXPECT_THAT(ui.messages, ElementsAre(linktext::kReadDone));
    EXPECT_FALSE(enabled(button::kOpenPreset));
    EXPECT_FALSE(enabled(button::kRead));
    EXPECT_TRUE(enabled(button::kWrite));
    EXPECT_TRUE(enabled(button::kDisconnect));
    EXPECT_THAT(ui.ended, ElementsAre(true));
    EXPECT_EQ(seq.writeMode(), 0);
}

TEST_F(LinkSequencerTest, ProcessorWithoutExtensionBlockLinksWithToneBandsOffUntilDisconnect) {
    linkByRead(/*deviceHasExtension=*/false); // rxLine still holds the main block reply

    EXPECT_TRUE(console.linkReady);
    EXPECT_FALSE(console.extensionEnabled);
    EXPECT_TRUE(sameBytes(console.image.MainBlock(), pattern.MainBlock()));
    // Without a reply the extension bytes keep their start-up values, although the main block
    // beside them is already the processor's.
    EXPECT_TRUE(sameBytes(console.image.ExtensionBlock(), startImage.ExtensionBlock()));
    EXPECT_THAT(ui.micRefreshes, ElementsAre(false));
    EXPECT_THAT(ui.messages, ElementsAre(linktext::kReadDone));
    EXPECT_TRUE(enabled(button::kDisconnect));
    EXPECT_FALSE(enabled(button::kOpenPreset));
    EXPECT_THAT(ui.ended, ElementsAre(true));

    seq.writeButton(); // only "(01S)": the tone bands stay off
    EXPECT_FALSE(console.extensionEnabled);
    seq.disconnectButton();
    // The tone bands come back at the press itself; the wait for the goodbye has not been fired
    // here.
    EXPECT_TRUE(console.extensionEnabled);
    EXPECT_THAT(ui.micRefreshes, ElementsAre(false, true));
}

struct StalledReadCase {
    const char* name;
    std::string mainReply;                     // "" leaves the greeting reply in rxLine
    std::optional<std::string> extensionReply; // none: the read stops at the main block
};
void PrintTo(const StalledReadCase& c, std::ostream* os) {
    *os << c.name;
}

// Needs at least one capital hex letter in its input, as the position found is used as an index.
// The value stays the same, so only the case of the letter can cause a refusal.
std::string lowerFirstLetter(std::string hex) {
    const auto letter = hex.find_first_of("ABCDEF");
    hex[letter] = static_cast<char>(hex[letter] - 'A' + 'a');
    return hex;
}

std::vector<StalledReadCase> stalledReadCases() {
    const std::string main = mainHex(patternImage());
    const std::string extension = extensionHex(patternImage());
    const std::string goodMain = mainReadReply(patternImage());
    // The headers announce the number of hex digits: 376 for the main block, 32 for the extension.
    // Dropping one digit leaves 375 under a header that says 376, and the blank keeps the count at
    // 376 but is no digit. So the announced length, the real length and each character have to be
    // right.
    return {
        {"MainReplyMissing", "", std::nullopt},
        {"MainLength375", "(01Q375" + main + ")", std::nullopt},
        {"MainLengthWithLeadingZero", "(01Q0376" + main + ")", std::nullopt},
        {"MainCutShort", "(01Q376" + main.substr(0, 200), std::nullopt},
        // A block is exactly its announced hex digits, then ")".
        {"MainOneDigitShort", "(01Q376" + main.substr(1) + ")", std::nullopt},
        {"MainOneDigitLong", "(01Q376" + main + "0)", std::nullopt},
        {"MainLowerCaseDigit", "(01Q376" + lowerFirstLetter(main) + ")", std::nullopt},
        {"MainBlankForADigit", "(01Q376 " + main.substr(1) + ")", std::nullopt},
        {"MainWithoutClosingBracket", "(01Q376" + main, std::nullopt},
        {"ExtensionLength31", goodMain, "(01q1031" + extension + ")"},
        {"ExtensionCutShort", goodMain, "(01q1032" + extension.substr(0, 30)},
        {"ExtensionOneDigitShort", goodMain, "(01q1032" + extension.substr(1) + ")"},
        {"ExtensionNonHexDigit", goodMain, "(01q1032G" + extension.substr(1) + ")"},
    };
}

class StalledReadTest : public LinkSequencerTest,
                        public ::testing::WithParamInterface<StalledReadCase> {};

TEST_P(StalledReadTest, StallsSilentlyAndTheWriteButtonStartsAfresh) {
    const StalledReadCase& c = GetParam();
    onePort();
    seq.readButton();
    answerGreeting();
    arrive(c.mainReply);
    fire(linktimer::kReadMain);
    // Cases without an extension reply must already have stopped at the main block, so the
    // extension wait is never fired for them.
    if (c.extensionReply) {
        arrive(*c.extensionReply);
        fire(linktimer::kReadExtension);
    }

    EXPECT_EQ(seq.state(), State::Stalled);
    // Only a main block that passed all its tests reaches the image; a short one never does.
    const ParameterImage& mainSource = c.extensionReply ? pattern : startImage;
    EXPECT_TRUE(sameBytes(console.image.MainBlock(), mainSource.MainBlock()));
    EXPECT_TRUE(sameBytes(console.image.ExtensionBlock(), startImage.ExtensionBlock()));
    // The last frame sent is the request whose reply was refused: nothing is asked again and
    // nothing further is sent.
    EXPECT_EQ(port.writes.back(), c.extensionReply ? "(01q1)" : "(01Q)");
    EXPECT_EQ(port.openPort, 1);
    EXPECT_FALSE(console.linkReady);
    // The user is told nothing; the stall shows in the state, in the buttons and in the sequence
    // ending as failed.
    EXPECT_THAT(ui.messages, IsEmpty());
    EXPECT_THAT(ui.imagesShown, IsEmpty());
    EXPECT_FALSE(enabled(button::kRead));
    EXPECT_FALSE(enabled(button::kDisconnect));
    EXPECT_TRUE(enabled(button::kOpenPreset));
    EXPECT_TRUE(enabled(button::kWrite));
    EXPECT_THAT(ui.ended, ElementsAre(false));

    seq.writeButton();
    EXPECT_EQ(seq.state(), State::Greeting);
    EXPECT_EQ(seq.writeMode(), 1);
    // The port is still open from the stalled read, yet it is opened again without a close in
    // between.
    EXPECT_THAT(std::vector(port.calls.end() - 3, port.calls.end()),
                ElementsAre("open 1", "start", "write (01hello)"));
}

INSTANTIATE_TEST_SUITE_P(Replies, StalledReadTest, ::testing::ValuesIn(stalledReadCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// --- Writing to the processor ---

TEST_F(LinkSequencerTest, WriteSendsBothBlocksAndLinks) {
    console.image = pattern;
    onePort();
    seq.writeButton();
    EXPECT_THAT(ui.buttonCalls, ElementsAre(Timer(button::kRead, false)));
    EXPECT_EQ(seq.writeMode(), 1);
    answerGreeting();

    const std::string mainFrame = "(01P376" + mainHex(pattern) + ")";
    // Seven characters of header, 376 hex digits and the closing bracket.
    ASSERT_EQ(mainFrame.size(), 384u);
    EXPECT_EQ(port.writes.back(), mainFrame);
    EXPECT_EQ(timers.armed.back(), Timer(3, 800));
    EXPECT_EQ(seq.state(), State::WritingMain);
    EXPECT_FALSE(console.linkReady);

    arrive("(01P376)");
    fire(linktimer::kWriteMain);
    const std::string extensionFrame = "(01p1032" + extensionHex(pattern) + ")";
    // Eight characters of header, 32 hex digits and the closing bracket.
    ASSERT_EQ(extensionFrame.size(), 41u);
    EXPECT_EQ(port.writes.back(), extensionFrame);
    EXPECT_EQ(timers.armed.back(), Timer(8, 200));
    EXPECT_EQ(seq.state(), State::WritingExtension);
    // In a write the link is ready once the main block is confirmed, before the extension is; a
    // read sets it at the very end.
    EXPECT_TRUE(console.linkReady);
    EXPECT_THAT(ui.messages, IsEmpty());

    arrive("(01p1032)");
    fire(linktimer::kWriteExtension);
    EXPECT_EQ(seq.state(), State::Linked);
    EXPECT_THAT(ui.messages, ElementsAre(linktext::kWriteDone));
    // The read button is switched off twice, at the press and again on linking, so the order and
    // the repetition are part of the check.
    EXPECT_THAT(ui.buttonCalls,
                ElementsAre(Timer(button::kRead, false), Timer(button::kDisconnect, true),
                            Timer(button::kRead, false), Timer(button::kOpenPreset, false)));
    EXPECT_TRUE(console.extensionEnabled);
    EXPECT_THAT(ui.micRefreshes, ElementsAre(true));
    EXPECT_THAT(ui.ended, ElementsAre(true));
    EXPECT_EQ(port.writes.size(), 3u);
    // A write sends the image and must not change it, so no page needs to be shown anew.
    EXPECT_EQ(console.image, pattern);
    EXPECT_THAT(ui.imagesShown, IsEmpty());
}

struct WriteReplyCase {
    const char* name;
    std::string mainReply;                     // "" leaves the greeting reply in rxLine
    std::optional<std::string> extensionReply; // none: no extension frame is expected
    // Stands for four outcomes checked together, the last being the success reported when the
    // sequence ends.
    bool completed; // the completion message, disconnect enabled, open-preset disabled
    bool extensionEnabled;
};
void PrintTo(const WriteReplyCase& c, std::ostream* os) {
    *os << c.name;
}

// The two replies are judged differently. The main reply must match exactly, and a trailing "\r"
// stops the write before its extension block. The extension reply may have one, and its absence
// turns off the tone bands without failing the write.
const WriteReplyCase kWriteReplyCases[] = {
    {"MainReplyWithTrailingChar", "(01P376)\r", std::nullopt, false, true},
    {"MainReplyMissing", "", std::nullopt, false, true},
    {"ExtensionNotHandled", "(01P376)", "", true, false},
    {"ExtensionReplyWithTrailingChar", "(01P376)", "(01p1032)\r", true, true},
};

class WriteReplyTest : public LinkSequencerTest,
                       public ::testing::WithParamInterface<WriteReplyCase> {};

TEST_P(WriteReplyTest, LinksWhateverTheReplies) {
    const WriteReplyCase& c = GetParam();
    onePort();
    seq.writeButton();
    answerGreeting();
    arrive(c.mainReply);
    fire(linktimer::kWriteMain);
    // Tests whether there is a value, not whether it is empty: "" still runs the extension step
    // with nothing arriving, while nullopt skips it.
    if (c.extensionReply) {
        arrive(*c.extensionReply);
        fireExtensionWait(linktimer::kWriteExtension);
    }

    EXPECT_EQ(seq.state(), State::Linked);
    EXPECT_TRUE(console.linkReady);
    // The greeting and the main block, and the extension block if the main reply was accepted.
    EXPECT_EQ(port.writes.size(), c.extensionReply ? 3u : 2u);
    EXPECT_EQ(console.extensionEnabled, c.extensionEnabled);
    EXPECT_EQ(ui.messages.size(), c.completed ? 1u : 0u);
    EXPECT_EQ(enabled(button::kDisconnect), c.completed);
    EXPECT_EQ(enabled(button::kOpenPreset), !c.completed);
    EXPECT_FALSE(enabled(button::kRead));
    // A linked write that never sent its extension block counts as failed.
    EXPECT_THAT(ui.ended, ElementsAre(c.completed));
}

INSTANTIATE_TEST_SUITE_P(Replies, WriteReplyTest, ::testing::ValuesIn(kWriteReplyCases),
                         [](const auto& row) { return std::string(row.param.name); });

// --- A slow processor: nothing at all has arrived when an extension wait runs out ---

TEST_F(LinkSequencerTest, SilentProcessorGetsTheFurtherWaitThenHasNoExtensionBlock) {
    onePort();
    seq.readButton();
    answerGreeting();
    arrive(mainReadReply(pattern));
    fire(linktimer::kReadMain);
    // The receive line still holds the main block reply at this point; it counts as nothing new,
    // so the whole further wait is spent.
    EXPECT_EQ(fireExtensionWait(linktimer::kReadExtension), linktimer::kLateExtensionMs);
    EXPECT_EQ(seq.state(), State::Linked);
    EXPECT_FALSE(console.extensionEnabled);
}

// A reply 230 ms late, read or write, is taken: the tone bands stay on.
TEST_F(LinkSequencerTest, LateExtensionReplyIsTaken) {
    // Both directions run through the same steps with local objects, so the second pass starts
    // from an unlinked sequencer.
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "write" : "read");
        ConsoleState local;
        local.image = pattern;
        fakes::FakePort p;
        p.existing = p.openable = {1};
        fakes::FakeTimers t;
        fakes::FakeUi u{local};
        LinkSequencer s{local, p, t, u};
        writing ? s.writeButton() : s.readButton();
        local.rxLine.feed(frame::kHelloReply);
        s.timerFired(linktimer::kGreeting.id);
        local.rxLine.feed(writing ? std::string(frame::kMainWriteReply) : mainReadReply(pattern));
        s.timerFired(writing ? linktimer::kWriteMain.id : linktimer::kReadMain.id);
        const LinkTimer wait = writing ? linktimer::kWriteExtension : linktimer::kReadExtension;
        s.timerFired(wait.id); // its wait runs out with nothing arrived
        ASSERT_EQ(t.armed.back(), Timer(wait.id, linktimer::kLateExtensionStepMs));
        const std::string reply =
            writing ? std::string(frame::kExtensionWriteReply) : extensionReadReply(pattern);
        local.rxLine.feed(reply.substr(0, 5)); // still arriving at the next step
        // Five characters are the beginning of a reply and not a wrong one, so this step must wait
        // on instead of judging it.
        s.timerFired(wait.id);
        local.rxLine.feed(reply.substr(5));
        const std::size_t armed = t.armed.size();
        s.timerFired(wait.id);
        // Once the reply is whole the rest of the further wait is dropped; a new arming here would
        // mean it was still being waited for.
        EXPECT_EQ(t.armed.size(), armed); // taken at once
        EXPECT_EQ(s.state(), State::Linked);
        EXPECT_TRUE(local.extensionEnabled);
        EXPECT_EQ(u.messages.back(), writing ? linktext::kWriteDone : linktext::kReadDone);
        EXPECT_THAT(u.ended, ElementsAre(true));
        EXPECT_EQ(local.image, pattern);
    }
}

// What arrived in time is judged when the wait runs out, as ever: no further wait.
TEST_F(LinkSequencerTest, ReplyInTimeArmsNoFurtherWait) {
    onePort();
    seq.writeButton();
    answerGreeting();
    arrive(frame::kMainWriteReply);
    fire(linktimer::kWriteMain);
    // A complete frame, but not the expected one. Because something has arrived, it is judged now
    // and refused, and the tone bands go off.
    arrive("(01x)");
    const std::size_t armed = timers.armed.size();
    fire(linktimer::kWriteExtension);
    EXPECT_EQ(timers.armed.size(), armed);
    EXPECT_EQ(seq.state(), State::Linked);
    EXPECT_FALSE(console.extensionEnabled);
}

// --- While linked, and ending the link ---

TEST_F(LinkSequencerTest, WriteButtonWhileLinkedOnlyAsksToStore) {
    linkByRead();
    forgetCalls();
    seq.writeButton();
    EXPECT_THAT(port.calls, ElementsAre("write (01S)"));
    // The store request is sent and nothing waits for its answer, so neither the state nor the
    // buttons change.
    EXPECT_THAT(timers.armed, IsEmpty());
    EXPECT_THAT(ui.buttonCalls, IsEmpty());
    EXPECT_EQ(seq.state(), State::Linked);
    // The mode still tells how the link was made, which was by a read.
    EXPECT_EQ(seq.writeMode(), 0);
}

TEST_F(LinkSequencerTest, ClosingTheViewSaysByeOnceAndOnlyWhenLinked) {
    seq.viewDestroyed();
    EXPECT_THAT(port.calls, IsEmpty());

    linkByRead();
    forgetCalls();
    seq.viewDestroyed();
    // The goodbye is sent without a close and without a timer, since nothing would be left to
    // handle the end of a wait.
    EXPECT_THAT(port.calls, ElementsAre("write (01bye)"));
    EXPECT_THAT(timers.armed, IsEmpty());
    EXPECT_THAT(ui.messages, IsEmpty());
    EXPECT_THAT(ui.buttonCalls, IsEmpty());
}

TEST_F(LinkSequencerTest, DisconnectSaysByeThenClosesAndEnablesEveryButton) {
    linkByRead();
    forgetCalls();
    seq.disconnectButton();
    EXPECT_THAT(port.calls, ElementsAre("write (01bye)"));
    // The close is left to this timer, so the goodbye has time to go out before the port is shut.
    EXPECT_THAT(timers.armed, ElementsAre(Timer(100, 280)));
    EXPECT_EQ(seq.state(), State::Disconnecting);
    EXPECT_TRUE(console.linkReady); // until the wait runs out
    EXPECT_THAT(ui.micRefreshes, ElementsAre(true));

    fire(linktimer::kDisconnect);
    EXPECT_THAT(port.calls, ElementsAre("write (01bye)", "close"));
    EXPECT_FALSE(console.linkReady);
    EXPECT_EQ(seq.state(), State::Idle);
    EXPECT_THAT(ui.messages, ElementsAre(linktext::kDisconnected));
    EXPECT_THAT(ui.buttonCalls, UnorderedElementsAre(
                                    Timer(button::kOpenPreset, true), Timer(button::kRead, true),
                                    Timer(button::kWrite, true), Timer(button::kDisconnect, true)));
    // The first entry comes from linking and the second from the disconnect, which counts as a
    // success; forgetCalls does not clear this list.
    EXPECT_THAT(ui.ended, ElementsAre(true, true));

    // Still enabled: pressing it again repeats the same steps.
    seq.disconnectButton();
    fire(linktimer::kDisconnect);
    EXPECT_THAT(port.calls, ElementsAre("write (01bye)", "close", "write (01bye)", "close"));
    EXPECT_THAT(ui.messages, ElementsAre(linktext::kDisconnected, linktext::kDisconnected));
    EXPECT_EQ(seq.state(), State::Idle);
}

// A read or a write still waiting for a reply when disconnect is pressed (the button stays
// enabled after an earlier close): the reply is already in, and its wait runs out before or
// after the goodbye's.
struct DisconnectCase {
    const char* name;
    // Chooses the button that starts the sequence, and with it the set of replies and waits.
    bool write;
    std::size_t answered; // steps of the sequence answered and checked before the press
};
void PrintTo(const DisconnectCase& c, std::ostream* os) {
    *os << c.name;
}

const DisconnectCase kDisconnectCases[] = {
    {"ReadGreeting", false, 0}, {"ReadMain", false, 1}, {"ReadExtension", false, 2},
    {"WriteGreeting", true, 0}, {"WriteMain", true, 1}, {"WriteExtension", true, 2},
};

class DisconnectDuringSequenceTest
    : public LinkSequencerTest,
      public ::testing::WithParamInterface<std::tuple<DisconnectCase, bool>> {};

TEST_P(DisconnectDuringSequenceTest, OnlyTheCloseActsAndTheConsoleIsUnlinked) {
    const auto& [c, staleFirst] = GetParam();
    // A full link and close first, because the disconnect button stays enabled only after that;
    // the sequence under test then starts from idle.
    linkByRead();
    seq.disconnectButton();
    fire(linktimer::kDisconnect);
    ASSERT_TRUE(enabled(button::kDisconnect));

    // Entry i answers step i, and entry i of the waits below is the timer that judges it, so the
    // two lists must keep the same order.
    const std::vector<std::string> replies =
        c.write ? std::vector<std::string>{std::string(frame::kHelloReply), "(01P376)", "(01p1032)"}
                : std::vector<std::string>{std::string(frame::kHelloReply), mainReadReply(pattern),
                                           extensionReadReply(pattern)};
    const std::vector<LinkTimer> waits =
        c.write
            ? std::vector{linktimer::kGreeting, linktimer::kWriteMain, linktimer::kWriteExtension}
            : std::vector{linktimer::kGreeting, linktimer::kReadMain, linktimer::kReadExtension};
    c.write ? seq.writeButton() : seq.readButton();
    for (std::size_t i = 0; i < c.answered; ++i) {
        arrive(replies[i]);
        fire(waits[i]);
    }
    // The reply to the pending step is in but its timer has not fired. For ReadMain, with one step
    // answered, the greeting is done and a valid main block lies ready, so a step that wrongly
    // acted would show.
    arrive(replies[c.answered]);
    forgetCalls();
    ui.ended.clear();
    ui.imagesShown.clear();

    seq.disconnectButton();
    // Lets the pending step's timer run out between the press and the close, when the receive line
    // holds a reply that would pass.
    if (staleFirst) {
        fire(waits[c.answered]);
    }
    fire(linktimer::kDisconnect);
    for (const LinkTimer& t : waits) { // whatever the order, no step of the sequence acts
        fire(t);
    }

    EXPECT_THAT(port.calls, ElementsAre("write (01bye)", "close"));
    // Just the wait for the goodbye: had a step of the old sequence gone on, it would have armed a
    // timer of its own.
    EXPECT_THAT(timers.armed, ElementsAre(Timer(100, 280)));
    EXPECT_THAT(ui.messages, ElementsAre(linktext::kDisconnected));
    EXPECT_THAT(ui.imagesShown, IsEmpty());
    EXPECT_FALSE(console.linkReady);
    // In the extension cases this guards against a late judgement that switches the tone bands off
    // after the close.
    EXPECT_TRUE(console.extensionEnabled);
    EXPECT_EQ(seq.state(), State::Idle);
    for (const int id : {button::kOpenPreset, button::kRead, button::kWrite, button::kDisconnect}) {
        EXPECT_TRUE(enabled(id)) << id;
    }
    EXPECT_THAT(ui.ended, ElementsAre(true));
}

INSTANTIATE_TEST_SUITE_P(PendingSteps, DisconnectDuringSequenceTest,
                         ::testing::Combine(::testing::ValuesIn(kDisconnectCases),
                                            ::testing::Bool()),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) ? "_ReplyWaitFirst" : "_CloseFirst");
                         });

TEST_F(LinkSequencerTest, CloseForgetsALinkStartedWhileTheGoodbyeWasOnItsWay) {
    linkByRead();
    seq.disconnectButton();
    fire(linktimer::kDisconnect);
    seq.disconnectButton(); // enabled after the close, like the read button
    seq.readButton();
    forgetCalls();
    // The close belongs to the earlier press, but it ends whatever is running by now, including
    // the greeting just sent.
    fire(linktimer::kDisconnect);
    // A valid reply and a firing of the greeting's timer must find no sequence to continue, so no
    // read request follows.
    answerGreeting();
    EXPECT_THAT(port.calls, ElementsAre("close"));
    EXPECT_EQ(seq.state(), State::Idle);
    EXPECT_THAT(ui.messages, ElementsAre(linktext::kDisconnected));
    EXPECT_TRUE(enabled(button::kRead));
}

// --- Overlapping sequences and stale timers ---

TEST_F(LinkSequencerTest, WritePressedDuringReadTakesOverAndTheReadTimerFindsNoReply) {
    onePort();
    seq.readButton();
    answerGreeting(); // the main block read is pending
    seq.writeButton();
    EXPECT_EQ(seq.state(), State::Greeting);
    EXPECT_EQ(seq.writeMode(), 1);

    arrive(frame::kHelloReply); // the processor answers the new greeting
    fire(linktimer::kReadMain); // the read's wait runs out now
    // The read's timer finds a greeting reply where a main block should be. That must not stall or
    // end the write that has taken over, so the state stays and no end is reported.
    EXPECT_EQ(seq.state(), State::Greeting);
    EXPECT_EQ(console.image, startImage);
    EXPECT_THAT(ui.ended, IsEmpty());

    fire(linktimer::kGreeting);
    arrive("(01P376)");
    fire(linktimer::kWriteMain);
    arrive("(01p1032)");
    fire(linktimer::kWriteExtension);
    EXPECT_EQ(seq.state(), State::Linked);
    EXPECT_THAT(ui.messages, ElementsAre(linktext::kWriteDone));
    EXPECT_THAT(ui.ended, ElementsAre(true));
    // The seven calls compared next, then the main block and the extension block.
    ASSERT_EQ(port.calls.size(), 9u);
    EXPECT_THAT(std::vector(port.calls.begin(), port.calls.begin() + 7),
                ElementsAre("open 1", "start", "write (01hello)", "write (01Q)", "open 1", "start",
                            "write (01hello)"));
    // The frames before it are a greeting, the read request and a second greeting. It carries the
    // start-up image because the read was overtaken before it decoded anything.
    EXPECT_EQ(port.writes[3], "(01P376" + mainHex(startImage) + ")");
}

TEST_F(LinkSequencerTest, EachArmingActsOnce) {
    onePort();
    seq.readButton();
    answerGreeting();
    // The main block wait is pending by now and the receive line still holds the greeting reply;
    // acting again would send a second read request.
    fire(linktimer::kGreeting);   // a second firing of the same arming
    fire(linktimer::kDisconnect); // never armed
    EXPECT_THAT(port.writes, ElementsAre("(01hello)", "(01Q)"));
    EXPECT_EQ(seq.state(), State::ReadingMain);
}

TEST_F(LinkSequencerTest, PortLostMidReadDropsTheSequenceAndItsTimerNeverActs) {
    onePort();
    seq.readButton();
    answerGreeting();
    // Fed on purpose: with a valid block waiting, the untouched image at the end proves that the
    // timer was ignored and not merely short of data.
    arrive(mainReadReply(pattern)); // would pass, had the port stayed
    forgetCalls();

    seq.portLost();
    EXPECT_EQ(seq.state(), State::Idle);
    EXPECT_FALSE(console.linkReady);
    EXPECT_TRUE(console.extensionEnabled);
    EXPECT_THAT(ui.micRefreshes, ElementsAre(true));
    EXPECT_THAT(ui.messages, IsEmpty()); // the driver has reported the loss
    EXPECT_TRUE(enabled(button::kOpenPreset));
    EXPECT_TRUE(enabled(button::kRead));
    EXPECT_TRUE(enabled(button::kWrite));
    // Unlike after an ordinary close, the disconnect button goes off, as no port is left to say
    // goodbye to.
    EXPECT_FALSE(enabled(button::kDisconnect));
    EXPECT_THAT(ui.ended, ElementsAre(false));

    // The timer was armed before the loss and still fires; it must neither decode the waiting
    // block nor send the next request.
    fire(linktimer::kReadMain);
    EXPECT_THAT(port.calls, IsEmpty());
    EXPECT_EQ(console.image, startImage);
    EXPECT_EQ(seq.state(), State::Idle);

    // The timers of a new sequence act as usual.
    seq.readButton();
    // Uses the same timer ids as the dropped sequence, so ignoring the old armings must not block
    // the new ones.
    answerGreeting();
    EXPECT_EQ(port.writes.back(), "(01Q)");
    EXPECT_EQ(seq.state(), State::ReadingMain);
}

TEST_F(LinkSequencerTest, PortLostWhileLinkedEndsTheLink) {
    // Linked without the extension block, so the tone bands are off and the check below can see
    // the loss turn them on again.
    linkByRead(/*deviceHasExtension=*/false);
    forgetCalls();
    seq.portLost();
    EXPECT_FALSE(console.linkReady);
    EXPECT_TRUE(console.extensionEnabled);
    EXPECT_FALSE(enabled(button::kDisconnect));
    EXPECT_TRUE(enabled(button::kRead));
    EXPECT_TRUE(enabled(button::kOpenPreset));
    // The link's own success stays on record, and the loss adds a failure after it.
    EXPECT_THAT(ui.ended, ElementsAre(true, false));

    seq.viewDestroyed(); // no goodbye to a port that is gone
    seq.writeButton();   // a new link, not "(01S)"
    EXPECT_THAT(port.calls, ElementsAre("open 1", "start", "write (01hello)"));
}

} // namespace
} // namespace mivo
