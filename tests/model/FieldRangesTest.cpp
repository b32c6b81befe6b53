/*
 * Checks two helpers for reporting bad input: one finds image bytes whose code lies outside the
 * field's range, the other suggests field names close to a mistyped one. fieldsOutOfRange returns
 * pointers into the field table, and listOutOfRange turns these, with the image's codes, into
 * readable text. The name search rests on an edit distance that ignores letter case.
 */
#include "model/FieldRanges.h"
#include "model/NearestNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mivo {
namespace {

// Keeps the order of the input, so the ElementsAre check below also tests the sorting.
std::vector<std::string> names(const std::vector<const FieldInfo*>& fields) {
    std::vector<std::string> out;
    for (const FieldInfo* f : fields) {
        out.push_back(f->name);
    }
    return out;
}

TEST(FieldRanges, TheDefaultsLieInRange) {
    ParameterImage image;
    image.ResetToDefaults();
    EXPECT_TRUE(fieldsOutOfRange(image).empty());
}

// The ends of each range are in it; one past is not; bytes no page shows take any code.
TEST(FieldRanges, CodesPastEitherEndAreListedInOffsetOrder) {
    ParameterImage image;
    image.ResetToDefaults();
    // The name must exist, as the result of findField is dereferenced unchecked; the code must fit
    // a byte or the cast wraps it.
    const auto set = [&image](const char* name, int code) {
        image.set(findField(name)->offset, static_cast<std::uint8_t>(code));
    };
    set("micMainLevel", 50);
    set("micMaxLevel", 50);
    set("fxMode", 2);
    set("hdrByte0", 255);
    EXPECT_TRUE(fieldsOutOfRange(image).empty());

    set("musMainLevel", 253);
    set("fxMode", 3);
    set("micLimiter", 26);
    const auto fields = fieldsOutOfRange(image);
    // musMainLevel was set first but comes last, because offsets decide the order.
    EXPECT_THAT(names(fields), ::testing::ElementsAre("fxMode", "micLimiter", "musMainLevel"));
    // The last argument caps how many fields are written; a cap above the three found, such as 9,
    // lists them all.
    EXPECT_EQ(listOutOfRange(image, fields, 2), "fxMode 3 (0 to 2), micLimiter 26 (0 to 25)");
    EXPECT_EQ(listOutOfRange(image, fields, 9),
              "fxMode 3 (0 to 2), micLimiter 26 (0 to 25), musMainLevel 253 (0 to 50)");
}

// Swapping two neighbours costs two edits, as "ab" to "ba" shows. Each pair is also measured in
// reverse, since the distance must not depend on argument order.
TEST(NearestNames, EditDistanceLetterCaseAside) {
    const struct {
        const char* a;
        const char* b;
        std::size_t distance;
    } cases[] = {{"", "", 0},           {"abc", "", 3},
                 {"micEq", "MICEQ", 0}, {"kitten", "sitting", 3},
                 {"freq", "frq", 1},    {"ab", "ba", 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(nameDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
        EXPECT_EQ(nameDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
    }
}

TEST(NearestNames, SlipsOfTypingFindTheFieldOthersNothing) {
    EXPECT_EQ(nearestFieldNames("micEq[2].frq").front(), "micEq[2].freq");
    EXPECT_EQ(nearestFieldNames("micmainlevel").front(), "micMainLevel");
    EXPECT_EQ(nearestFieldNames("micMainLevle").front(), "micMainLevel");
    // Nearest first: micMaxLevel needs one inserted letter, micMainLevel three edits.
    EXPECT_THAT(nearestFieldNames("micMaxLevl", 2),
                ::testing::ElementsAre("micMaxLevel", "micMainLevel"));
    EXPECT_LE(nearestFieldNames("fxRecord[1].dlay").size(), 3u);
    // A name too far from the known ones gets no suggestion instead of a poor one.
    EXPECT_TRUE(nearestFieldNames("volume").empty());
    EXPECT_TRUE(nearestFieldNames("").empty());
}

} // namespace
} // namespace mivo
