/*
 * Checks the conversions between parameter codes and physical values: frequency and Q tables,
 * filter types, gain steps, and frequency texts in both directions. formatFrequency turns a table
 * index into text; parseFrequency reads a number with leadingNumber's kind of leniency, applies a
 * kilo suffix and picks the nearest table entry. The two must agree, so that a text written by the
 * program selects the same index when read back.
 */
#include "model/ValueScales.h"

#include <gtest/gtest.h>

#include <string>

namespace mivo {
namespace {

TEST(FrequencyTable, KeyEntriesAndShape) {
    EXPECT_EQ(FrequencyTable.size(), 122u);
    EXPECT_EQ(FrequencyTable[0], 0.0);
    EXPECT_EQ(FrequencyTable[1], 20.0);
    EXPECT_EQ(FrequencyTable[16], 47.4);
    EXPECT_EQ(FrequencyTable[69], 1000.0);
    EXPECT_EQ(FrequencyTable[96], 4740.0);
    EXPECT_EQ(FrequencyTable[121], 20000.0);
    // Strict ascent rules out equal entries; two indexes with the same frequency could not both
    // survive being written and parsed back.
    for (std::size_t i = 1; i < FrequencyTable.size(); ++i) {
        EXPECT_LT(FrequencyTable[i - 1], FrequencyTable[i]) << i;
    }
    EXPECT_EQ(QTable.size(), 73u);
    EXPECT_EQ(QTable[0], 0.31);
    EXPECT_EQ(QTable[46], 4.33);
    EXPECT_EQ(QTable[72], 19.4);
}

TEST(FrequencyTable, CodesOutsideTheTablesReadTheLastEntry) {
    // Codes come from bytes and may reach 255, so lookups clamp to the table's ends instead of
    // reading past them.
    EXPECT_EQ(frequencyAt(122), 20000.0);
    EXPECT_EQ(frequencyAt(255), 20000.0);
    EXPECT_EQ(frequencyAt(-1), 0.0);
    EXPECT_EQ(qAt(73), 19.4);
    EXPECT_EQ(qAt(255), 19.4);
}

TEST(FilterType, NamesAndUses) {
    // Shelves use gain but no Q, bandpass and notch the reverse, and only peaking uses both.
    const struct {
        int code;
        const char* name;
        bool gain, q;
    } cases[] = {{0, "byPass", false, false},  {1, "Peaking", true, true},
                 {2, "bandpass", false, true}, {3, "Hi-shelf", true, false},
                 {4, "Lo-shelf", true, false}, {5, "Notch", false, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(filterTypeName(c.code));
        EXPECT_EQ(*filterTypeName(c.code), c.name);
        EXPECT_EQ(filterUsesGain(c.code), c.gain) << c.code;
        EXPECT_EQ(filterUsesQ(c.code), c.q) << c.code;
    }
    // Codes past 5 have no name, and the gain query answers false for them.
    EXPECT_FALSE(filterTypeName(6));
    EXPECT_FALSE(filterTypeName(255));
    EXPECT_FALSE(filterUsesGain(6));
}

TEST(GainCode, HalfDecibelSteps) {
    EXPECT_EQ(gainDb(24), 0.0);
    EXPECT_EQ(gainDb(0), -12.0);
    EXPECT_EQ(gainDb(48), 12.0);
    // (code - 24) / 2, so 25 gives 0.5 dB.
    EXPECT_EQ(gainDb(25), 0.5);
}

TEST(FormatFrequency, Examples) {
    const struct {
        int index, decimals;
        const char* suffix;
        KiloFactor factor;
        const char* text;
    } cases[] = {
        {16, 2, "KHz", KiloFactor::Single, "47.40Hz"},
        {68, 2, "KHz", KiloFactor::Single, "950.00Hz"},
        {69, 2, "KHz", KiloFactor::Single, "1.00KHz"},
        {121, 2, "KHz", KiloFactor::Single, "20.00KHz"},
        {0, 2, "KHz", KiloFactor::Single, "0.00Hz"},
        {89, 2, "KH", KiloFactor::Single, "3.15KH"},
        {89, 1, "KHz", KiloFactor::Double, "3.1KHz"},
        // The single-precision factor rounds 1250 Hz up, the double one does not.
        {73, 1, "KHz", KiloFactor::Single, "1.3KHz"},
        {73, 1, "KHz", KiloFactor::Double, "1.2KHz"},
        {76, 1, "KHz", KiloFactor::Double, "1.5KHz"},
        {32, 1, "KHz", KiloFactor::Double, "118.0Hz"},
        {200, 2, "KHz", KiloFactor::Single, "20.00KHz"},
    };
    // From 1000 Hz on, the value is divided by a thousand and takes the given suffix; below that
    // it keeps "Hz" whatever suffix is passed. At one decimal 1250 Hz is a tie, 1.25, so the tiny
    // error of the single-precision factor decides the digit. Index 200 is clamped to the last
    // entry.
    for (const auto& c : cases) {
        EXPECT_EQ(formatFrequency(c.index, c.decimals, c.suffix, c.factor), c.text) << c.index;
    }
}

TEST(ParseFrequency, TypedTexts) {
    // K, KH, KZ and KHZ at the very end multiply by 1000 in either letter case. The result goes to
    // the nearest entry: 1030 lies midway between 1000 and 1060 and takes index 70. Index 0 is
    // never returned, so unreadable, zero and negative texts give 1. An overflowing 1e999 counts
    // as huge and gives 121, while "inf" is not accepted as a number and gives 1.
    const struct {
        const char* text;
        int index;
    } cases[] = {
        {"1000", 69},   {"1k", 69},     {"1K", 69},    {"1kHz", 69},   {"1KH", 69},
        {"1KZ", 69},    {"1010", 69},   {"1050", 70},  {"1030", 70}, // exact midpoint goes up
        {"25000", 121}, {"20000", 121}, {"20k", 121},  {"99999", 121}, {"abc", 1},
        {"5", 1},       {"0", 1},       {"-5", 1},     {"", 1},        {"15", 1},
        {"2.5k", 85},   {"2.5", 1},     {"1 kHz", 69}, // blank inside: still ends in KHZ
        {"1 k ", 1},                                   // trailing blank: no suffix, 1 Hz
        {"  440", 55},  {"3.15KH", 89}, {"1.5k", 76},  {".5k", 57},    {"1e3", 69},
        {"1e999", 121}, {"inf", 1},     {"nan", 1},    {"-1e999", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseFrequency(c.text), c.index) << '"' << c.text << '"';
    }
}

TEST(ParseFrequency, EveryWrittenTextParsesBack) {
    // Starts at 1 because index 0 is written as 0.00Hz, which parses to index 1.
    for (int i = 1; i <= kMaxFrequencyIndex; ++i) {
        for (const char* suffix : {"KHz", "KH"}) {
            for (const auto factor : {KiloFactor::Single, KiloFactor::Double}) {
                EXPECT_EQ(parseFrequency(formatFrequency(i, 2, suffix, factor)), i)
                    << formatFrequency(i, 2, suffix, factor);
            }
        }
    }
}

TEST(LeadingNumber, AtofSemantics) {
    // Only the number is read; the suffix is not applied here, so the result is 12.5 and not
    // 12500.
    EXPECT_EQ(leadingNumber("12.5KHz"), 12.5);
    EXPECT_EQ(leadingNumber(" \t-3x"), -3.0);
    EXPECT_EQ(leadingNumber("+7"), 7.0);
    EXPECT_EQ(leadingNumber("5."), 5.0);
    // An exponent mark without digits is left unread, and the 2 before it still counts.
    EXPECT_EQ(leadingNumber("2e"), 2.0);
    // Without a single digit the result is 0, the same as for a typed zero.
    EXPECT_EQ(leadingNumber("."), 0.0);
    EXPECT_EQ(leadingNumber("-"), 0.0);
}

} // namespace
} // namespace mivo
