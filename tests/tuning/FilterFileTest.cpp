/*
 * Tests how parseFilterFile turns a text into filters, or into an error that names the line at
 * fault. One table checks the last filter of each accepted text, a second the start of the message
 * for each refused one, and a separate test covers preamps, labels and the format. The parser
 * either gives a file or an error text, so each test looks at the optional before using its
 * contents.
 */
#include "tuning/FilterFile.h"

#include <gtest/gtest.h>

namespace mivo::tuning {
namespace {

// Text and the filter it must give; the fields from shape on describe the last filter only, so a
// row can put other lines in front of it.
struct ReadCase {
    const char* name;
    std::string text;
    // Filters that are off count too: "Filter 2: OFF None" makes the second filter of its row.
    std::size_t filters; // how many filter lines, on or off
    // The last filter read.
    FilterShape shape;
    bool on;
    double hz;
    double gain;
    FilterWidth width;
    // In octaves for a bandwidth, and 0 where the file gives no width. A slope is stored as a
    // share of 12 dB, so "HS 6 dB" must read as 0.5.
    double widthValue;
};

class ReadTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTable, ReadsTheLastFilter) {
    const ReadCase& c = GetParam();
    const FilterFileResult r = parseFilterFile(c.text);
    ASSERT_TRUE(r.file) << r.error;
    // Must hold before back() is called, which is undefined on an empty vector.
    ASSERT_EQ(r.file->filters.size(), c.filters);
    const FilterSpec& f = r.file->filters.back();
    EXPECT_EQ(f.shape, c.shape);
    EXPECT_EQ(f.on, c.on);
    EXPECT_DOUBLE_EQ(f.frequencyHz, c.hz);
    EXPECT_DOUBLE_EQ(f.gainDb, c.gain);
    EXPECT_EQ(f.width, c.width);
    EXPECT_DOUBLE_EQ(f.widthValue, c.widthValue);
}

// Units may touch the number or be left to scale it: 125Hz reads as 125 and 1.5 kHz as 1500. A
// type the import cannot use is still read, as FilterShape::Other, so that the refusal can come
// from the fit and name the filter.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadTable,
    ::testing::Values(
        ReadCase{"Peaking", "Filter 1: ON PK Fc 125 Hz Gain -3.5 dB Q 4.00", 1,
                 FilterShape::Peaking, true, 125, -3.5, FilterWidth::Q, 4},
        ReadCase{"NoNumberAndUnitsAttached", "Filter: ON PK Fc 125Hz Gain +2dB Q 1", 1,
                 FilterShape::Peaking, true, 125, 2, FilterWidth::Q, 1},
        ReadCase{"Kilohertz", "Filter 2: ON PK Fc 1.5 kHz Gain 1 dB Q 2", 1, FilterShape::Peaking,
                 true, 1500, 1, FilterWidth::Q, 2},
        ReadCase{"BandwidthInOctaves", "Filter 1: ON PK Fc 500 Hz Gain 6 dB BW Oct 0.5", 1,
                 FilterShape::Peaking, true, 500, 6, FilterWidth::BandwidthOctaves, 0.5},
        ReadCase{"ShelfWithoutQ", "Filter 1: ON LS Fc 80 Hz Gain 5 dB", 1, FilterShape::LowShelf,
                 true, 80, 5, FilterWidth::None, 0},
        ReadCase{"ShelfWithQ", "Filter 1: ON HSC Fc 8000 Hz Gain -2 dB Q 0.9", 1,
                 FilterShape::HighShelf, true, 8000, -2, FilterWidth::Q, 0.9},
        ReadCase{"RewShelfWithQ", "Filter 1: ON LSQ Fc 90 Hz Gain 4 dB Q 0.8", 1,
                 FilterShape::LowShelf, true, 90, 4, FilterWidth::Q, 0.8},
        ReadCase{"ShelfSlope", "Filter 1: ON HS 6 dB Fc 8000 Hz Gain -2 dB", 1,
                 FilterShape::HighShelf, true, 8000, -2, FilterWidth::Slope, 0.5},
        ReadCase{"NotchWithoutGain", "Filter 1: ON NO Fc 3150 Hz Q 5", 1, FilterShape::Notch, true,
                 3150, 0, FilterWidth::Q, 5},
        ReadCase{"OffFilter", "Filter 1: OFF PK Fc 100 Hz Gain 3 dB Q 1", 1, FilterShape::Peaking,
                 false, 100, 3, FilterWidth::Q, 1},
        ReadCase{"OtherTypesAreReadForTheImportToRefuse", "Filter 1: ON LP Fc 80 Hz Q 0.71", 1,
                 FilterShape::Other, true, 80, 0, FilterWidth::Q, 0.71},
        ReadCase{"LowerCaseCrlfBomCommentsBlankLines",
                 "\xEF\xBB\xBF# room 1\r\n\r\npreamp: -3 db\r\nfilter 4: on pk fc 63 hz gain -5 "
                 "db q 4.3\r\n",
                 1, FilterShape::Peaking, true, 63, -5, FilterWidth::Q, 4.3},
        ReadCase{"RewFilterSettings",
                 "Filter Settings file\n\nRoom EQ V5.20.13\nDated: 31-Dec-2026\n\nNotes:\nany "
                 "words: 1 2 3\n\nEqualiser: Generic\nAverage 1\nFilter  1: ON  PK       Fc   "
                 "51.60 Hz  Gain  -9.60 dB  Q  6.908\nFilter  2: OFF None\n",
                 2, FilterShape::Other, false, 0, 0, FilterWidth::None, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// Gains in decibels add, so -3 and -1.5 give -4.5. A numbered filter is labelled by its number;
// one without a number is labelled by its line, here the fourth, with the preamp lines counted.
TEST(FilterFile, PreampsAddUpAndLabelsNameTheFilter) {
    const FilterFileResult r = parseFilterFile("Preamp: -3 dB\nPreamp: -1.5 dB\nFilter 7: ON PK "
                                               "Fc 100 Hz Gain 1 dB Q 1\nFilter: ON NO Fc 50 Hz\n");
    ASSERT_TRUE(r.file) << r.error;
    EXPECT_DOUBLE_EQ(*r.file->preampDb, -4.5);
    EXPECT_EQ(r.file->filters[0].label, "Filter 7");
    EXPECT_EQ(r.file->filters[1].label, "Filter on line 4");
    EXPECT_EQ(r.file->format, FilterFileFormat::EqualizerApo);
}

// Text that must be refused, with only the beginning of the message, so that the rest of its
// wording can change without breaking the row.
struct BadCase {
    const char* name;
    std::string text;
    const char* error; // the start of the message
};

class BadTable : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadTable, NamesTheLine) {
    const FilterFileResult r = parseFilterFile(GetParam().text);
    EXPECT_FALSE(r.file);
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // test for a prefix.
    EXPECT_EQ(r.error.rfind(GetParam().error, 0), 0U) << r.error;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadTable,
    ::testing::Values(
        BadCase{"OtherCommand", "Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1\nChannel: L\n",
                "line 2: \"Channel: L\": not a filter"},
        BadCase{"GarbageAfterTheFilters",
                "Filter Settings file\nFilter 1: ON PK Fc 100 Hz Gain 1 dB Q 1\nhello\n",
                "line 3: \"hello\""},
        BadCase{"NeitherOnNorOff", "Filter 1: YES PK Fc 100 Hz Gain 1 dB Q 1",
                "line 1: \"Filter 1: YES PK Fc 100 Hz Gain 1 dB Q 1\": the filter is neither"},
        BadCase{"NotANumber", "\n\nFilter 1: ON PK Fc abc Hz Gain 1 dB Q 1", "line 3:"},
        BadCase{"WrongUnit", "Filter 1: ON PK Fc 100 dB Gain 1 dB Q 1", "line 1:"},
        BadCase{"PeakingWithoutQ", "Filter 1: ON PK Fc 100 Hz Gain 1 dB", "line 1:"},
        BadCase{"ShelfWithoutGain", "Filter 1: ON LS Fc 100 Hz", "line 1:"},
        BadCase{"NoFrequency", "Filter 1: ON NO Q 3", "line 1:"},
        BadCase{"ZeroQ", "Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 0", "line 1:"},
        BadCase{"TwoQs", "Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1 Q 2", "line 1:"},
        BadCase{"WordAfterTheValues", "Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1 extra", "line 1:"},
        BadCase{"BadPreamp", "Preamp: loud", "line 1:"},
        BadCase{"NoColon", "Filter 1 ON PK Fc 100 Hz Gain 1 dB Q 1", "line 1:"},
        // Values no filter has, whose biquads would not be finite.
        BadCase{"HugeGain", "Filter 1: ON PK Fc 100 Hz Gain 1e300 dB Q 1", "line 1:"},
        BadCase{"HugeBandwidth", "Filter 1: ON PK Fc 100 Hz Gain 1 dB BW Oct 1e300", "line 1:"},
        BadCase{"TinyQ", "Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1e-320", "line 1:"},
        BadCase{"TinySlope", "Filter 1: ON LS 1e-300 dB Fc 100 Hz Gain 1 dB", "line 1:"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace mivo::tuning
