/*
 * Drives the processor simulator directly with strings, without any device or thread. Bytes go
 * into receive, which returns the replies to the frames completed by them, and the parameter image
 * is then compared as a whole to show what the frames changed. Two parameterised suites cover live
 * frames that must change one field and bad frames that must change nothing. The last tests switch
 * on single or combined faults and count change notifications.
 */
#include "sim/ProcessorSimulator.h"

#include "link/CommandFrame.h"
#include "link/HexBlock.h"
#include "model/FieldTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mivo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// This is also the image a new simulator starts with, which the tests of ignored frames rely on.
ParameterImage defaults() {
    ParameterImage image;
    image.ResetToDefaults();
    return image;
}

// Byte i holds 200 - i, cut to eight bits: byte 0 is 200 and byte 1 is 199. Neighbours differ, so
// a block that is shifted or swapped does not pass for the right one.
ParameterImage patternImage() {
    ParameterImage image;
    for (std::size_t i = 0; i < layout::kImageSize; ++i) {
        image.set(i, static_cast<std::uint8_t>(200 - i));
    }
    return image;
}

// The count is a text of its own, so that a fault test can expect a wrong one in front of an
// intact block.
std::string mainReply(const ParameterImage& image, const char* count = "376") {
    return std::string("(01Q") + count + EncodeHexBlock(image.MainBlock()) + ")";
}
// The reply repeats the command "01q1" and goes on with the count "032", which is why the digits
// run together as 1032.
std::string extensionReply(const ParameterImage& image) {
    return "(01q1032" + EncodeHexBlock(image.ExtensionBlock()) + ")";
}

// Three frames in one call give three separate replies, in the order of the frames.
TEST(ProcessorSimulator, AnswersTheGreetingAndTheBlockReads) {
    ProcessorSimulator sim;
    sim.setImage(patternImage());
    EXPECT_THAT(
        sim.receive("(01hello)(01Q)(01q1)"),
        ElementsAre("(01hello13)", mainReply(patternImage()), extensionReply(patternImage())));
}

// The simulator starts from its defaults, so the images can only be equal at the end if both
// blocks were stored.
TEST(ProcessorSimulator, StoresBothWrittenBlocksAndConfirmsThem) {
    ProcessorSimulator sim;
    const ParameterImage written = patternImage();
    EXPECT_THAT(sim.receive(mainBlockWriteFrame(written)), ElementsAre("(01P376)"));
    EXPECT_THAT(sim.receive(extensionBlockWriteFrame(written)), ElementsAre("(01p1032)"));
    EXPECT_EQ(sim.image(), written);
}

// Feeds the line one character per call, the finest split there is. The simulator has to keep an
// unfinished frame between calls, and a reply appears only with the closing bracket.
TEST(ProcessorSimulator, FramesSplitAnywhereOnTheLineGiveTheSameReplies) {
    const std::string line = "(01hello)" + mainBlockWriteFrame(patternImage()) + "(01Q)";
    ProcessorSimulator sim;
    std::vector<std::string> replies;
    for (const char c : line) {
        for (std::string& r : sim.receive(std::string(1, c))) {
            replies.push_back(std::move(r));
        }
    }
    EXPECT_THAT(replies, ElementsAre("(01hello13)", "(01P376)", mainReply(patternImage())));
}

// The bracket throws away what was gathered before it, here "(01hel". Text outside a frame, with a
// stray closing bracket, is skipped too and does not spoil the next frame.
TEST(ProcessorSimulator, AnOpeningBracketRestartsAFrame) {
    ProcessorSimulator sim;
    EXPECT_THAT(sim.receive("(01hel(01hello)"), ElementsAre("(01hello13)"));
    EXPECT_THAT(sim.receive("noise)(01hello)"), ElementsAre("(01hello13)"));
}

// Live frames land on the field the table gives for their address.
struct LiveCase {
    const char* name;
    // Put into the image before the frame is sent. It matters for the effect frames, whose target
    // depends on the current mode.
    std::uint8_t fxMode;
    std::string frame;
    std::size_t offset;
    std::vector<std::uint8_t> bytes; // from `offset` on
};
// GoogleTest finds this by argument-dependent lookup and prints the name of the case instead of
// its raw bytes.
void PrintTo(const LiveCase& c, std::ostream* os) {
    *os << c.name;
}

class LiveFrame : public ::testing::TestWithParam<LiveCase> {};

// The whole image is compared, so a frame that also touches a byte outside its field fails.
TEST_P(LiveFrame, ChangesExactlyItsField) {
    const LiveCase& c = GetParam();
    ProcessorSimulator sim;
    ParameterImage start = defaults();
    start.set(layout::kFxMode, c.fxMode);
    sim.setImage(start);

    EXPECT_THAT(sim.receive(c.frame), IsEmpty()); // live frames get no reply
    ParameterImage expected = start;
    // With an empty list the expected image stays as it started, which is how the store and bye
    // frames are checked.
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
        expected.set(c.offset + i, c.bytes[i]);
    }
    EXPECT_EQ(sim.image(), expected);
}

// Offset of a byte in the record of effect mode m. The records lie one after the other, so mode 2
// starts two record sizes after the base.
constexpr std::size_t record(std::size_t m, std::size_t byte) {
    return layout::kFxRecordBase + layout::kFxRecordSize * m + byte;
}

// The names become part of the test names, so they have to be unique and consist of letters,
// digits and underscores.
std::string liveCaseName(const ::testing::TestParamInfo<LiveCase>& param) {
    return param.param.name;
}

// A value takes three characters: "(01$005000017)" ends in 017 and stores 17. A band frame carries
// four of them, so 002003004005 after its address stores 2, 3, 4 and 5 in a row. The frame
// "(01$004002077)" names no mode: with mode 2 current, the 77 goes to record 2.
INSTANTIATE_TEST_SUITE_P(
    Fields, LiveFrame,
    ::testing::Values(
        LiveCase{"MicLevel", 0, "(01$005000017)", layout::kMicMainLevel, {17}},
        LiveCase{"FeedbackModeBlankPadded", 0, "(01$003000  2)", layout::kMicFeedbackMode, {2}},
        LiveCase{"MusicItemOutOfByteOrder", 0, "(01$006010033)", layout::kMusToAux1, {33}},
        LiveCase{"EffectModeSelector", 0, "(01$001000002)", layout::kFxMode, {2}},
        LiveCase{"EffectLevelGoesToTheCurrentMode",
                 2,
                 "(01$004002077)",
                 record(2, layout::fx::kDelay),
                 {77}},
        LiveCase{"EffectSendGoesToTheCurrentMode",
                 1,
                 "(01$004007011)",
                 record(1, layout::fx::kToCenter),
                 {11}},
        LiveCase{"EffectBandGoesToTheCurrentMode",
                 1,
                 "(01$008001002003004005)",
                 record(1, layout::fx::kEq + layout::kBandSize),
                 {2, 3, 4, 5}},
        LiveCase{"MicToneBandInTheExtensionBlock",
                 0,
                 "(01$008108003050030020)",
                 layout::band(layout::kMicTone, 1),
                 {3, 50, 30, 20}},
        LiveCase{"BassBand",
                 0,
                 "(01$008501001021024046)",
                 layout::band(layout::kOutBassEq, 1),
                 {1, 21, 24, 46}},
        LiveCase{"FullFunctionOn", 0, "(01O1)", layout::kHdrFullFunction, {1}},
        LiveCase{"PanelLockOn", 0, "(01CD)", layout::kHdrPanelLock, {1}},
        LiveCase{"Contrast", 0, "(01T3)", layout::kHdrDisplayContrast, {3}},
        LiveCase{"StoreAndByeChangeNothing", 0, "(01S)(01bye)", 0, {}}),
    liveCaseName);

// Malformed or unknown frames are logged and ignored: no reply, image unchanged.
struct BadFrame {
    const char* name;
    std::string frame;
};
void PrintTo(const BadFrame& c, std::ostream* os) {
    *os << c.name;
}

class Malformed : public ::testing::TestWithParam<BadFrame> {};

// An ignored frame leaves its trace in the log only and does not enter the list of recent frames.
TEST_P(Malformed, IsIgnored) {
    ProcessorSimulator sim;
    std::vector<std::string> log;
    sim.setLog([&](std::string_view line) { log.emplace_back(line); });
    EXPECT_THAT(sim.receive(GetParam().frame), IsEmpty());
    EXPECT_EQ(sim.image(), defaults());
    // Reading the last entry of an empty log would be undefined, so the test stops here if nothing
    // was logged.
    ASSERT_FALSE(log.empty());
    // Searching backwards from position 0 can match at the start only, so this tests for a prefix.
    EXPECT_EQ(log.back().rfind("ignored", 0), 0u) << log.back();
    EXPECT_THAT(sim.recentFrames(), IsEmpty());
}

// Spoils one part of a valid write frame. "(01P" fills positions 0 to 3, the count positions 4 to
// 6, and the first hex digit is at 7.
std::string mainWriteWith(std::string_view count, char firstHex) {
    std::string frame = mainBlockWriteFrame(patternImage());
    frame.replace(4, 3, count);
    frame[7] = firstHex;
    return frame;
}

std::string badFrameName(const ::testing::TestParamInfo<BadFrame>& param) {
    return param.param.name;
}

// Each frame is meant to break one rule. The value 051 is out of range where 017 is accepted, and
// group three takes blanks where group five takes zeros. The two block frames split the checks:
// one has a wrong count with a valid digit, the other the right count with a lower-case digit.
INSTANTIATE_TEST_SUITE_P(Frames, Malformed,
                         ::testing::Values(BadFrame{"OtherAddress", "(02hello)"},
                                           BadFrame{"AReplyNotACommand", "(01hello13)"},
                                           BadFrame{"UnknownCommand", "(01Z)"},
                                           BadFrame{"ContrastBeyondThree", "(01T4)"},
                                           BadFrame{"GroupThreeZeroPadded", "(01$003000002)"},
                                           BadFrame{"OtherGroupBlankPadded", "(01$005000 17)"},
                                           BadFrame{"UnusedItem", "(01$005002017)"},
                                           BadFrame{"BeyondTheFieldsRange", "(01$005000051)"},
                                           BadFrame{"NoSuchGroup", "(01$009000001)"},
                                           BadFrame{"BandTypeSix", "(01$008100006069024046)"},
                                           BadFrame{"NoSuchBand", "(01$008111001069024046)"},
                                           BadFrame{"ShortBandFrame", "(01$0081000010690240)"},
                                           BadFrame{"BlockLengthWrong", mainWriteWith("375", '0')},
                                           BadFrame{"LowerCaseHex", mainWriteWith("376", 'a')}),
                         badFrameName);

// The address characters and the filling together exceed the limit. The frame after it must still
// be answered, so the overflow may not leave the receiver stuck.
TEST(ProcessorSimulator, OverlongFrameIsDropped) {
    ProcessorSimulator sim;
    EXPECT_THAT(
        sim.receive("(01" + std::string(ProcessorSimulator::kMaxFrameLength, 'A') + ")(01hello)"),
        ElementsAre("(01hello13)"));
}

// Fault modes.
TEST(ProcessorSimulatorFaults, SilentAppliesButNeverAnswers) {
    SimulatorFaults f;
    f.silent = true;
    ProcessorSimulator sim(f);
    EXPECT_THAT(sim.receive("(01hello)(01Q)" + mainBlockWriteFrame(patternImage())), IsEmpty());
    // Only the main block was written, so the comparison leaves out the extension block.
    EXPECT_TRUE(std::ranges::equal(sim.image().MainBlock(), patternImage().MainBlock()));
}

// The greeting afterwards shows that the simulator still answers other commands.
TEST(ProcessorSimulatorFaults, NoExtensionNeitherAnswersNorStoresIt) {
    SimulatorFaults f;
    f.noExtension = true;
    ProcessorSimulator sim(f);
    EXPECT_THAT(sim.receive("(01q1)" + extensionBlockWriteFrame(patternImage())), IsEmpty());
    EXPECT_EQ(sim.image(), defaults());
    EXPECT_THAT(sim.receive("(01hello)"), ElementsAre("(01hello13)"));
}

// Both faults act together: the count says 375 although the block is complete, and a carriage
// return follows the closing bracket of each reply, the greeting included.
TEST(ProcessorSimulatorFaults, WrongLengthAndExtraCharacter) {
    SimulatorFaults f;
    f.wrongLength = true;
    f.extraChar = true;
    ProcessorSimulator sim(f);
    EXPECT_THAT(sim.receive("(01hello)(01Q)"),
                ElementsAre("(01hello13)\r", mainReply(defaults(), "375") + "\r"));
}

TEST(ProcessorSimulatorFaults, ShortBlockDropsTheLastHexDigit) {
    SimulatorFaults f;
    f.shortBlock = true;
    ProcessorSimulator sim(f);
    std::string expected = mainReply(defaults(), "376");
    // The last character is the bracket, so the last hex digit is the one before it. The count
    // still says 376.
    expected.erase(expected.size() - 2, 1);
    EXPECT_THAT(sim.receive("(01Q)"), ElementsAre(expected));
}

// The fault waits for a block write: the greeting before it is answered as usual. From then on the
// simulator stays deaf, in later calls too, and the block that set it off is not stored.
TEST(ProcessorSimulatorFaults, DropOnWriteLeavesTheLineWithNothingStored) {
    SimulatorFaults f;
    f.dropOnWrite = true;
    ProcessorSimulator sim(f);
    EXPECT_THAT(sim.receive("(01hello)"), ElementsAre("(01hello13)"));
    EXPECT_FALSE(sim.dropped());
    // What follows the write frame in the same bytes is never heard.
    EXPECT_THAT(sim.receive(mainBlockWriteFrame(patternImage()) + "(01hello)"), IsEmpty());
    EXPECT_TRUE(sim.dropped());
    EXPECT_THAT(sim.receive("(01hello)(01Q)"), IsEmpty());
    EXPECT_EQ(sim.image(), defaults());
}

TEST(ProcessorSimulator, ReportsEveryChangeButNotAReadOrAnIgnoredFrame) {
    ProcessorSimulator sim;
    int changes = 0;
    sim.setImageChanged([&](const ParameterImage&) { ++changes; });
    // The last of these frames carries a value out of range, so it is ignored and must not be
    // reported.
    sim.receive("(01hello)(01Q)(01q1)(01$005000051)");
    EXPECT_EQ(changes, 0);
    sim.receive("(01$005000017)(01O1)");
    // Two changing frames in one call are reported one by one, not as a single change.
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace mivo
