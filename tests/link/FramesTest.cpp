/*
 * Pins the exact text exchanged with the processor, with no port, timer or sequencer involved. The
 * frame tests compare what the builders return with literal strings; those that need stored values
 * start from a default image, set a byte and ask liveFrame for the frame at that offset. The hex
 * tests cover a codec in two halves: a decoder that converts whatever it is given, and a separate
 * strict check on digits and closing bracket. The reply tests show the same split, between loose
 * prefix or length checks and the complete checks a block has to pass.
 */
#include "link/CommandFrame.h"
#include "link/HexBlock.h"
#include "link/Replies.h"
#include "model/FieldTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mivo {
namespace {

// The image is reset before each test because the expected band frames also carry bytes the test
// never sets; those come from the defaults.
class DefaultImage : public ::testing::Test {
protected:
    void SetUp() override { image.ResetToDefaults(); }
    ParameterImage image;
};

TEST(OneByteFrame, ZeroPaddedExceptGroupThree) {
    // Each number takes three places, so the length stays at 4 + 9 + 1 = 14 characters. Group 3
    // fills the value with blanks, not zeros: 7 becomes "  7", while in group 5 it becomes "007".
    EXPECT_EQ(oneByteFrame(5, 3, 7), "(01$005003007)");
    EXPECT_EQ(oneByteFrame(3, 0, 7), "(01$003000  7)");
    EXPECT_EQ(oneByteFrame(3, 0, 255), "(01$003000255)");
    EXPECT_EQ(oneByteFrame(7, 22, 100), "(01$007022100)");
    for (int v : {0, 7, 99, 255}) {
        EXPECT_EQ(oneByteFrame(3, 0, static_cast<std::uint8_t>(v)).size(), 14u);
        EXPECT_EQ(oneByteFrame(4, 9, static_cast<std::uint8_t>(v)).size(), 14u);
    }
}

TEST(BandFrame, SetBandAndFourBytes) {
    // Set and band share one three-digit number: set 1, band 0 gives 100 and set 1, band 10 gives
    // 110. Four values of three digits follow, so the length is 4 + 3 + 3 + 12 + 1 = 23.
    EXPECT_EQ(bandFrame(1, 0, EqBand{1, 69, 24, 46}), "(01$008100001069024046)");
    EXPECT_EQ(bandFrame(1, 10, EqBand{3, 121, 4, 46}), "(01$008110003121004046)");
    EXPECT_EQ(bandFrame(5, 1, EqBand{255, 255, 255, 255}).size(), 23u);
}

TEST(FixedFrames, Commands) {
    EXPECT_EQ(fullFunctionFrame(1), "(01O1)");
    EXPECT_EQ(fullFunctionFrame(0), "(01O0)");
    EXPECT_EQ(panelLockFrame(1), "(01CD)");
    EXPECT_EQ(panelLockFrame(0), "(01CE)");
    for (int v = 0; v <= 3; ++v) {
        EXPECT_EQ(contrastFrame(static_cast<std::uint8_t>(v)), "(01T" + std::to_string(v) + ")");
    }
}

// A change to one value of a band sends the whole band in the order type, freq, gain, q. Setting
// fxRecord[2].eq[1].gain to 30 gives 003 089 030 046, where only 030 comes from this row.
TEST_F(DefaultImage, LiveFrameOfEveryFieldKind) {
    const struct {
        const char* field;
        std::uint8_t value;
        const char* frame;
    } cases[] = {
        {"fxMode", 2, "(01$001000002)"},
        {"musInputSelect", 3, "(01$002000003)"},
        {"micFeedbackMode", 2, "(01$003000  2)"},
        {"fxRecord[1].delay", 56, "(01$004002056)"},
        {"fxRecord[0].toCenter", 9, "(01$004007009)"},
        {"micMainLevel", 30, "(01$005000030)"},
        {"micInputGainB", 12, "(01$005003012)"},
        {"musToAux1", 50, "(01$006010050)"},
        {"musToCenter", 0, "(01$006008000)"},
        {"musSubwoofer", 50, "(01$006009050)"},
        {"outAux1Level", 40, "(01$007022040)"},
        {"outAutoAttenuation", 5, "(01$007013005)"},
        {"fxRecord[2].eq[1].gain", 30, "(01$008001003089030046)"},
        {"micEq[0].q", 47, "(01$008100001069024047)"},
        {"micTone[3].freq", 120, "(01$008110003120004046)"},
        {"musEq[4].type", 5, "(01$008204005089024046)"},
        {"outRoomEq[6].freq", 70, "(01$008306001070024046)"},
        {"outCenterEq[1].type", 4, "(01$008401004069024046)"},
        {"outBassEq[0].gain", 48, "(01$008500001021048046)"},
        {"hdrFullFunction", 1, "(01O1)"},
        {"hdrPanelLock", 0, "(01CE)"},
        {"hdrDisplayContrast", 3, "(01T3)"},
    };
    for (const auto& c : cases) {
        const FieldInfo* f = findField(c.field);
        ASSERT_NE(f, nullptr) << c.field;
        // Values stay in the image from row to row. That does no harm here because no two rows
        // touch the same band, so every other number in a band frame is still the default.
        image.set(f->offset, c.value);
        const auto frame = liveFrame(image, f->offset);
        ASSERT_TRUE(frame) << c.field;
        EXPECT_EQ(*frame, c.frame) << c.field;
    }
}

TEST_F(DefaultImage, BytesWithoutLiveFrame) {
    EXPECT_FALSE(liveFrame(image, layout::kHdrByte0));
    EXPECT_FALSE(liveFrame(image, layout::kMicGroupLink));
    // Fields with a fixed set of commands give no frame for a value outside it: full function
    // knows 0 and 1, contrast 0 to 3. The caller gets an empty optional, not a malformed frame.
    image.set(layout::kHdrFullFunction, 2);
    EXPECT_FALSE(liveFrame(image, layout::kHdrFullFunction));
    image.set(layout::kHdrDisplayContrast, 9);
    EXPECT_FALSE(liveFrame(image, layout::kHdrDisplayContrast));
}

TEST_F(DefaultImage, EveryLiveFrameHasItsFixedLength) {
    for (const FieldInfo& f : FieldTable()) {
        const auto frame = liveFrame(image, f.offset);
        if (!frame) {
            continue;
        }
        // The kinds other than OneByte and Band are short commands such as "(01O1)", "(01CE)" and
        // "(01T3)", each six characters long.
        const std::size_t expected = f.frame == FrameKind::OneByte ? frame::kOneByteLength
                                     : f.frame == FrameKind::Band  ? frame::kBandLength
                                                                   : 6u;
        EXPECT_EQ(frame->size(), expected) << f.name;
        EXPECT_EQ(frame->front(), '(');
        EXPECT_EQ(frame->back(), ')');
    }
}

TEST_F(DefaultImage, BulkWriteFrames) {
    const std::string main = mainBlockWriteFrame(image);
    // 188 bytes make 376 hex digits; the seven characters "(01P376" and the closing bracket bring
    // that to 384.
    EXPECT_EQ(main.size(), 384u);
    EXPECT_EQ(main.substr(0, 7), "(01P376");
    EXPECT_EQ(main.substr(7, 10), "0100010000"); // 1, 0, 1, 0, 0
    EXPECT_EQ(main.back(), ')');
    const std::string ext = extensionBlockWriteFrame(image);
    // Sixteen bytes follow the header "(01p1032", four to a band. The last four, 03 79 04 2E, are
    // 3, 121, 4 and 46.
    EXPECT_EQ(ext, "(01p10320401042E0425182E03651"
                   "82E03790"
                   "42E)");
    EXPECT_EQ(ext.size(), 41u);
}

TEST(HexBlock, EncodeUpperCaseHighNibbleFirst) {
    const std::vector<std::uint8_t> bytes = {255, 10, 0, 0x9A};
    EXPECT_EQ(EncodeHexBlock(bytes), "FF0A009A");
    EXPECT_EQ(EncodeHexBlock({}), "");
}

TEST(HexBlock, DecodeWithoutValidation) {
    const struct {
        const char* text;
        std::uint8_t value;
    } cases[] = {{"FF", 255}, {"0A", 10}, {"0a", 42}, {"a0", 160}, {"9F", 159}, {"zz", 115}};
    // A character above the digits counts as its code minus 55, whatever it is, and the result is
    // cut to a byte. "0a" gives 97 - 55 = 42, and "zz" gives 67 * 16 + 67 = 1139, which leaves
    // 115. Callers therefore have to check the text first.
    for (const auto& c : cases) {
        std::uint8_t out = 1;
        EXPECT_TRUE(DecodeHexBlock(c.text, 0, std::span(&out, 1))) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST(HexBlock, RoundTripAtOffset) {
    std::vector<std::uint8_t> bytes(188);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // 37 is odd, so the 188 products stay distinct modulo 256 and a swapped or shifted byte
        // cannot go unnoticed.
        bytes[i] = static_cast<std::uint8_t>(i * 37);
    }
    const std::string reply = "(01Q376" + EncodeHexBlock(bytes) + ")";
    std::vector<std::uint8_t> back(188);
    EXPECT_TRUE(DecodeHexBlock(reply, frame::kMainReadHexStart, back));
    EXPECT_EQ(back, bytes);
}

TEST(HexBlock, ShortTextDecodesNothing) {
    std::vector<std::uint8_t> dest(4, 7);
    // The destination's size sets how many digits are needed: 4 bytes take 8. With one missing,
    // the call fails before it writes anything, so the old contents survive.
    EXPECT_FALSE(DecodeHexBlock("(01Q0080102030", 7, dest)); // 7 of 8 characters
    EXPECT_EQ(dest, std::vector<std::uint8_t>(4, 7));
    EXPECT_FALSE(DecodeHexBlock("AB", 5, dest)); // start past the end
    EXPECT_TRUE(DecodeHexBlock("01020304", 0, dest));
    EXPECT_EQ(dest, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST(HexBlock, ABlockIsExactlyItsDigitsThenTheClosingBracket) {
    const struct {
        const char* text;
        std::size_t start;
        std::size_t digits;
        bool ok;
    } cases[] = {
        {"(01q1032AB09)", 8, 4, true}, {"AB09)\r", 0, 4, true}, // what follows the block is not
                                                                // part of it
        {"AB0)", 0, 4, false},   // one digit short: the ")" is no digit
        {"AB09F)", 0, 4, false}, // one digit long
        {"AB09", 0, 4, false},   // no closing bracket
        {"ab09)", 0, 4, false},  // the processor sends upper case only
        {"AG09)", 0, 4, false},        {"A 09)", 0, 4, false},  {")", 0, 0, true},
        {"AB09)", 6, 0, false}, // start past the end
    };
    // The digit count must match exactly, with the bracket straight after: in "AB09F)" the fifth
    // character is F, so four digits are refused. Zero digits followed by ")" is a valid empty
    // block.
    for (const auto& c : cases) {
        EXPECT_EQ(IsHexBlock(c.text, c.start, c.digits), c.ok) << c.text;
    }
}

TEST(RxLine, OpeningBracketRestarts) {
    RxLine rx;
    // An opening bracket discards what was collected before it; anything else is appended, even
    // after a closing bracket. Noise before a frame thus vanishes, but a trailing "\r" stays and
    // can fail a whole-text comparison.
    rx.feed("xx(01hel");
    EXPECT_EQ(rx.text(), "(01hel");
    rx.feed("lo13)\r");
    EXPECT_EQ(rx.text(), "(01hello13)\r");
    rx.feed('(');
    EXPECT_EQ(rx.text(), "(");
    RxLine fresh;
    fresh.feed(")a");
    EXPECT_EQ(fresh.text(), ")a");
}

TEST(Replies, GreetingAndWriteRepliesCompareWholeText) {
    EXPECT_TRUE(isHelloReply("(01hello13)"));
    EXPECT_FALSE(isHelloReply("(01hello13)\r"));
    EXPECT_FALSE(isHelloReply("(01hello1"));
    EXPECT_FALSE(isHelloReply(""));
    EXPECT_TRUE(isMainWriteReply("(01P376)"));
    EXPECT_FALSE(isMainWriteReply("(01P376)x"));
    EXPECT_TRUE(isExtensionWriteReply("(01p1032)"));
    EXPECT_TRUE(isExtensionWriteReply("(01p1032)\r\n")); // prefix test only
    EXPECT_FALSE(isExtensionWriteReply("(01p103"));
}

TEST(Replies, BlockReadPrefixAndLength) {
    const struct {
        const char* rx;
        bool mainPrefix, mainOk, extPrefix, extOk;
    } cases[] = {
        {"(01Q376AB)", true, true, false, false},
        {"(01Q375AB)", true, false, false, false},
        {"(01Q0376AB)", true, false, false, false}, // extra zero reads as 37
        {"(01Q", true, false, false, false},
        {"(01Q3", true, false, false, false},
        {"(01q1032AB)", false, false, true, true},
        {"(01q132", false, false, true, true}, // the slice "32" reads as 32
        {"(01q1x32", false, false, true, false},
        {"(01hello13)", false, false, false, false},
        {"", false, false, false, false},
    };
    // The length is read from a slice of at most three characters and stops at the first
    // non-digit. "(01Q0376" therefore yields 037, or 37, and "(01q1x32" yields 0. These checks do
    // not look at the block itself.
    for (const auto& c : cases) {
        EXPECT_EQ(hasMainReadPrefix(c.rx), c.mainPrefix) << c.rx;
        EXPECT_EQ(isMainReadReply(c.rx), c.mainOk) << c.rx;
        EXPECT_EQ(hasExtensionReadPrefix(c.rx), c.extPrefix) << c.rx;
        EXPECT_EQ(isExtensionReadReply(c.rx), c.extOk) << c.rx;
    }
    const std::string main376(376, 'A');
    const std::string ext32(32, '0');
    EXPECT_TRUE(isCompleteMainReadReply("(01Q376" + main376 + ")"));
    EXPECT_FALSE(isCompleteMainReadReply("(01Q376" + main376.substr(1) + ")"));
    // Here the announced length and the digits agree at 375, yet the reply is refused: the length
    // has to be 376 as well as true.
    EXPECT_FALSE(isCompleteMainReadReply("(01Q375" + main376.substr(1) + ")"));
    EXPECT_TRUE(isCompleteExtensionReadReply("(01q1032" + ext32 + ")"));
    EXPECT_FALSE(isCompleteExtensionReadReply("(01q1032" + ext32.substr(1) + ")"));
    // With digits following, the slice after "(01q1" is "320", not "32", so the short form that
    // passes the loose check above fails here.
    EXPECT_FALSE(isCompleteExtensionReadReply("(01q132" + ext32 + ")"));
    EXPECT_EQ(lengthField("(01Q37x", 4), 37);
    EXPECT_EQ(lengthField("(01Qx76", 4), 0);
    EXPECT_EQ(lengthField("(01", 4), 0);
}

} // namespace
} // namespace mivo
