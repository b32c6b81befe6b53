/*
 * Checks the byte image that holds the parameters and the field table that names its bytes. The
 * image is 204 bytes: a main block of 188 followed by an extension block of 16. Effect settings
 * take three records of 18 bytes starting at offset 5, and the mode byte selects the current one.
 * Literal offsets are used on purpose in many checks, so a shift in the layout shows up here even
 * if its constants move along with it.
 */
#include "model/ParameterImage.h"
#include "model/FieldTable.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace mivo {
namespace {

TEST(ParameterImage, DefaultsByteForByte) {
    // clang-format off
    const std::vector<int> expected = {
        1, 0, 1, 0, 0,
        39, 0, 59, 58, 56, 20, 50, 0, 50, 50, 4, 32, 24, 46, 3, 89, 24, 46,
        36, 0, 56, 55, 53, 50, 50, 0, 50, 50, 4, 32, 24, 46, 3, 89, 24, 46,
        33, 0, 53, 52, 51, 80, 50, 0, 50, 50, 4, 32, 24, 46, 3, 89, 24, 46,
        39, 50, 50, 50, 0, 1, 0, 25, 0, 50, 50, 50, 50, 1,
        1, 69, 24, 46, 1, 69, 24, 46, 4, 32, 24, 46, 1, 69, 24, 46, 1, 69, 24, 46,
        1, 69, 24, 46, 3, 89, 24, 46,
        30, 50, 50, 2, 50, 0, 0, 25, 50, 50, 50, 0, 50,
        4, 32, 24, 46, 1, 49, 24, 46, 1, 61, 24, 46, 1, 69, 24, 46, 3, 89, 24, 46,
        1, 69, 24, 46, 1, 69, 24, 46, 1, 69, 24, 46, 1, 69, 24, 46, 1, 69, 24, 46,
        1, 69, 24, 46, 1, 69, 24, 46,
        50, 1, 69, 24, 46, 1, 69, 24, 46,
        50, 0, 50, 0, 50, 0, 25, 0, 0, 1, 21, 24, 46, 1, 21, 24, 46,
        4, 1, 4, 46, 4, 37, 24, 46, 3, 101, 24, 46, 3, 121, 4, 46};
    // clang-format on
    ASSERT_EQ(expected.size(), layout::kImageSize);
    // Equalizer bands are four bytes: type, frequency index, gain, Q. The recurring 4, 32, 24, 46
    // is thus a low shelf at 118 Hz with 0 dB and Q 4.33.
    ParameterImage image;
    image.ResetToDefaults();
    for (std::size_t i = 0; i < layout::kImageSize; ++i) {
        EXPECT_EQ(image[i], expected[i]) << "byte " << i << " (" << fieldAt(i).name << ")";
    }
}

TEST(ParameterImage, StartsAllZero) {
    // Construction alone does not load the defaults; ResetToDefaults has to be called for that.
    const ParameterImage image;
    for (const auto b : image.bytes()) {
        EXPECT_EQ(b, 0);
    }
}

TEST(ParameterImage, MirrorCopiesRecordZeroSendsOnly) {
    ParameterImage image;
    image.ResetToDefaults();
    // Bytes 11 to 14 are the four sends of record 0, at offsets 6 to 9 within the record.
    image.set(11, 7);
    image.set(12, 8);
    image.set(13, 9);
    image.set(14, 10);
    // This byte and 33 lie directly before and after the sends of record 1, so a copy that is one
    // byte too long at either end overwrites a 99.
    image.set(28, 99); // reverbEchoMix of record 1: not a send
    image.set(33, 99); // first eq byte of record 1: not a send
    image.MirrorEffectSends();
    // Send positions in records 1 and 2: 23 + 6 = 29 and 41 + 6 = 47.
    for (std::size_t base : {29u, 47u}) {
        EXPECT_EQ(image[base], 7);
        EXPECT_EQ(image[base + 1], 8);
        EXPECT_EQ(image[base + 2], 9);
        EXPECT_EQ(image[base + 3], 10);
    }
    EXPECT_EQ(image[28], 99);
    EXPECT_EQ(image[33], 99);
}

TEST(ParameterImage, BlocksCoverTheImage) {
    ParameterImage image;
    image.ResetToDefaults();
    EXPECT_EQ(image.MainBlock().size(), 188u);
    EXPECT_EQ(image.ExtensionBlock().size(), 16u);
    // Comparing addresses proves that the blocks are views into the image and not copies.
    EXPECT_EQ(&image.MainBlock()[0], &image.bytes()[0]);
    EXPECT_EQ(&image.ExtensionBlock()[0], &image.bytes()[188]);
}

TEST(ParameterImage, EffectRecordAddressingFollowsModeAndGuardsBadCodes) {
    ParameterImage image;
    image.ResetToDefaults();
    const struct {
        std::uint8_t mode;
        std::size_t record;
    } cases[] = {{0, 5}, {1, 23}, {2, 41}, {3, 5}, {255, 5}};
    // A record starts at 5 + 18 * mode, so mode 2 gives 41. Codes 3 and 255 name no record and
    // fall back to record 0, which keeps the offset inside the effect area.
    for (const auto& c : cases) {
        image.set(layout::kFxMode, c.mode);
        EXPECT_EQ(image.currentFxRecord(), c.record) << int(c.mode);
        EXPECT_EQ(image.currentFxField(layout::fx::kDelay), c.record + 2);
        // Sends are always record 0.
        EXPECT_EQ(ParameterImage::fxSendField(layout::fx::kToCenter), 12u);
    }
}

TEST(ParameterImage, BandAccessUsesImageOrder) {
    ParameterImage image;
    // The microphone bands start at 73, so band 2 starts at 73 + 2 * 4 = 81.
    image.setBandAt(layout::band(layout::kMicEq, 2), EqBand{5, 100, 30, 10});
    EXPECT_EQ(image[81], 5);
    EXPECT_EQ(image[82], 100);
    EXPECT_EQ(image[83], 30);
    EXPECT_EQ(image[84], 10);
    const EqBand b = image.bandAt(81);
    EXPECT_EQ(b.q, 10);
}

TEST(FieldTable, NamesEveryByteOnceWithDesignNotation) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < layout::kImageSize; ++i) {
        const FieldInfo& f = fieldAt(i);
        EXPECT_EQ(f.offset, i);
        EXPECT_FALSE(f.name.empty());
        // insert reports false for a name already in the set, which would make lookup by name
        // ambiguous.
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        // A default outside its own range would make a freshly reset image count as out of range.
        EXPECT_LE(f.min, f.defaultValue) << f.name;
        EXPECT_LE(f.defaultValue, f.max) << f.name;
    }
    const struct {
        const char* name;
        std::size_t offset;
    } cases[] = {{"fxRecord[1].delay", 25}, {"micEq[2].freq", 82},       {"micTone[0].gain", 190},
                 {"outRoomEq[6].q", 161},   {"fxRecord[2].eq[1].q", 58}, {"musSubwoofer", 113},
                 {"outBassLowPass", 177},   {"micGroupLink", 72},        {"hdrByte0", 0}};
    for (const auto& c : cases) {
        const FieldInfo* f = findField(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->offset, c.offset) << c.name;
    }
    // An unknown name gives null, so callers must test the result before using it.
    EXPECT_EQ(findField("nothing"), nullptr);
}

} // namespace
} // namespace mivo
