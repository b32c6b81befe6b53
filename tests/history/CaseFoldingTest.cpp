#include "history/CaseFolding.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

TEST(CaseFolding, CapitalsOfEachAlphabetMeetTheirSmallLetters) {
    const struct {
        const char* a;
        const char* b;
    } same[] = {
        {"A01", "a01"},   {"Ä1 ÉÞ", "ä1 éþ"},
        {"ŸŁŽ", "ÿłž"},   {"ΣΊΣΥΦΟΣ", "σίσυφος"}, // the final sigma too
        {"ДЖЁН", "джён"}, {"ՀԱՅ", "հայ"},
        {"ẞ ỆⅣ", "ß ệⅳ"}, {"ＫＴＶ", "ｋｔｖ"},
    };
    for (const auto& c : same) {
        EXPECT_EQ(foldedCase(c.a), foldedCase(c.b)) << c.a << " / " << c.b;
    }
    // Letters without case, and bytes that are not UTF-8, stay as they are.
    for (const char* kept : {"包厢 5", "ä1", "\xff\xc3(\xe4", "12_-."}) {
        EXPECT_EQ(foldedCase(kept), kept) << kept;
    }
    EXPECT_NE(foldedCase("Ä1"), foldedCase("Ö1"));
}

} // namespace
} // namespace mivo
