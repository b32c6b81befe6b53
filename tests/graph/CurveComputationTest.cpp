/*
 * Tests the response curves, equaliser markers and crossover overlay computed from a parameter
 * image. Tests start from the default image, overwrite bytes at literal offsets, then pass the
 * image and a page's panel geometry to the code under test. Each curve is available twice, as
 * decibels from curveDb and as pixels from computeCurvePixels or computeCrossoverPixels, and
 * several tests hold the two against each other. Expected values are numbers worked out by hand or
 * an independent filter formula, so a change to offsets, scales or pixel roundings has to be
 * matched here.
 */
#include "graph/CurveComputation.h"
#include "model/ValueScales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <ostream>
#include <set>
#include <string_view>
#include <vector>

namespace mivo {
namespace {

// These are the raw codes stored in a band's type byte. The MarkerY cases also use 9, outside this
// list, to pin that an unknown type draws flat.
enum Type : std::uint8_t { kBypass = 0, kPeaking = 1, kBandPass = 2, kHighShelf = 3, kNotch = 5 };
// Gain codes count half decibels from 24: code 48 is (48 - 24) / 2 = +12 dB, and code 26 is +1 dB.
constexpr std::uint8_t kZeroGain = 24;
constexpr std::uint8_t kPlus12 = 48;
constexpr std::uint8_t kDefaultQ = 46;

// Image offsets of the first byte of each band, written out here rather than taken from the
// code under test.
constexpr std::size_t kRoom0 = 134;

PanelGeometry pageGeometry(GraphPage page) {
    const PanelSize size = panelSize(page);
    return panelGeometry(size.width, size.height);
}

ParameterImage defaults() {
    ParameterImage image;
    image.ResetToDefaults();
    return image;
}

// Overwrites a whole band, so leaving out gain and q resets them to 0 dB and code 46 (a Q of 4.33)
// rather than keeping what the image held. Bands are four bytes long, hence the steps of 4 between
// offsets at the callers.
void setBand(ParameterImage& image, std::size_t offset, std::uint8_t type, std::uint8_t freq,
             std::uint8_t gain = kZeroGain, std::uint8_t q = kDefaultQ) {
    image.setBandAt(offset, EqBand{type, freq, gain, q});
}

// 3rd-order Butterworth from its poles, for the crossover at the table frequencies.
double butterworth3Db(bool highPass, double f, double fc) {
    // Frequency is normalised to the cutoff, so the same unit-circle poles serve every fc. The
    // high-pass is the low-pass with s replaced by 1/s, which needs f to be nonzero; callers start
    // at point 1.
    std::complex<double> s(0.0, f / fc);
    if (highPass) {
        s = 1.0 / s;
    }
    std::complex<double> h = 1.0;
    for (int k = 0; k < 3; ++k) {
        // For k = 0, 1, 2 the angles are 120, 180 and 240 degrees, the three poles in the left
        // half plane. At f = fc the product has magnitude 1/sqrt(2), which is -3.01 dB.
        h /= s - std::polar(1.0, std::numbers::pi * (2.0 * k + 4) / 6.0);
    }
    return 20.0 * std::log10(std::abs(h));
}

// --- What each curve reads ------------------------------------------------------------------

// A base image in which every band is a distinct peaking boost, so that changing any byte a
// curve reads moves that curve.
ParameterImage distinctBands() {
    ParameterImage image = defaults();
    // The counter runs on across all the fill calls, so no two bands share a frequency. It ends at
    // 30, giving frequency code 20 + 90 = 110, gain codes 30 to 44 and Q codes 10 to 40. Adding
    // one to any of these stays inside the tables, where a clamped code would leave the curve
    // unmoved and hide a read.
    std::uint8_t n = 0;
    const auto fill = [&](std::size_t first, std::size_t count) {
        for (std::size_t b = 0; b < count; ++b, ++n) {
            setBand(image, first + 4 * b, kPeaking, static_cast<std::uint8_t>(20 + 3 * n),
                    static_cast<std::uint8_t>(30 + n % 15), static_cast<std::uint8_t>(10 + n));
        }
    };
    fill(15, 2); // effect record 0
    fill(33, 2); // record 1
    fill(51, 2); // record 2
    fill(73, 7); // micEq
    fill(114, 5);
    fill(134, 7);
    fill(163, 2);
    fill(180, 2);
    fill(192, 2);        // micTone[1..2]
    image.set(189, 10);  // micTone[0] high-pass
    image.set(201, 100); // micTone[3] low-pass
    image.set(176, 10);  // crossover high-pass
    image.set(177, 40);  // crossover low-pass
    return image;
}

// Both ends are included, so range(15, 22) is eight bytes, or two bands.
std::set<std::size_t> range(std::size_t first, std::size_t last) {
    std::set<std::size_t> s;
    for (std::size_t i = first; i <= last; ++i) {
        s.insert(i);
    }
    return s;
}

std::set<std::size_t> join(std::initializer_list<std::set<std::size_t>> parts) {
    std::set<std::size_t> s;
    for (const auto& p : parts) {
        s.insert(p.begin(), p.end());
    }
    return s;
}

struct ReadCase {
    CurveId curve;
    std::set<std::size_t> bytes;
};

// GoogleTest finds this by argument-dependent lookup and names the case by its curve instead of
// dumping the byte set.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << curveDefinition(c.curve).name;
}

class CurveReads : public testing::TestWithParam<ReadCase> {};

// Raises one byte at a time over the whole image and asks whether the curve moved. Checking every
// offset catches both a byte the curve fails to read and one it reads but should not. Decibels and
// pixels are judged separately, so neither path can read a byte the other ignores.
TEST_P(CurveReads, ExactlyItsOwnBytes) {
    const ReadCase& c = GetParam();
    const ParameterImage base = distinctBands();
    // One page's geometry serves every curve, since only movement against the base matters here,
    // not position.
    const PanelGeometry geometry = pageGeometry(GraphPage::Output);
    const CurveDb baseDb = curveDb(c.curve, base);
    const CurvePixels basePixels = computeCurvePixels(c.curve, base, geometry);
    const CrossoverPixels baseOverlay = computeCrossoverPixels(base, geometry);
    for (std::size_t offset = 0; offset < layout::kImageSize; ++offset) {
        ParameterImage changed = base;
        changed.set(offset, static_cast<std::uint8_t>(base[offset] + 1));
        const bool dbMoved = curveDb(c.curve, changed) != baseDb;
        bool pixelsMoved = false;
        // The crossover is compared by its overlay rows; the other curves by the y of their
        // vertices.
        if (c.curve == CurveId::Crossover) {
            pixelsMoved = computeCrossoverPixels(changed, geometry).rows != baseOverlay.rows;
        } else {
            const CurvePixels p = computeCurvePixels(c.curve, changed, geometry);
            for (std::size_t j = 0; j < kGridPointCount; ++j) {
                pixelsMoved = pixelsMoved || p.vertices[j].y != basePixels.vertices[j].y;
            }
        }
        const bool expected = c.bytes.contains(offset);
        EXPECT_EQ(dbMoved, expected) << "byte " << offset;
        EXPECT_EQ(pixelsMoved, expected) << "byte " << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllCurves, CurveReads,
    testing::Values(
        // fxMode picks the record; mode 0 here, so record 0's two bands.
        ReadCase{CurveId::Effect, join({{4}, range(15, 22)})},
        // micEq[1] (77..80) is hidden; of micTone[0] and [3] only the frequency counts.
        ReadCase{CurveId::Mic,
                 join({range(73, 76), range(81, 100), {189}, range(192, 199), {201}})},
        ReadCase{CurveId::Music, range(114, 133)}, ReadCase{CurveId::Room, range(134, 161)},
        ReadCase{CurveId::Centre, range(163, 170)}, ReadCase{CurveId::Bass, range(180, 187)},
        ReadCase{CurveId::Crossover, {176, 177}}));

// Records lie 18 bytes apart from offset 15. Each gets its own peak at index 69, with gain codes
// 26, 28 and 30 for 1, 2 and 3 dB, so the level read there tells which record was used. Modes 3
// and 255 have no record and must give record 0's 1 dB.
TEST(EffectCurve, FollowsTheModeRecordAndFallsBackToModeZero) {
    ParameterImage image = defaults();
    for (std::size_t m = 0; m < 3; ++m) {
        setBand(image, 15 + 18 * m, kPeaking, 69, static_cast<std::uint8_t>(26 + 2 * m));
        // The record's second band is bypassed so that its default settings cannot add to the
        // level being read.
        setBand(image, 19 + 18 * m, kBypass, 69);
    }
    for (const auto& [mode, gainDb] :
         std::vector<std::pair<int, double>>{{0, 1.0}, {1, 2.0}, {2, 3.0}, {3, 1.0}, {255, 1.0}}) {
        image.set(4, static_cast<std::uint8_t>(mode));
        EXPECT_NEAR(curveDb(CurveId::Effect, image)[69], gainDb, 1e-12) << "mode " << mode;
    }
}

// --- Curves ---------------------------------------------------------------------------------

TEST(Curves, DefaultEqualisersAreFlat) {
    const ParameterImage image = defaults();
    // The crossover is left out because its default low-pass is on, so its curve is not flat.
    for (const CurveId id :
         {CurveId::Effect, CurveId::Music, CurveId::Room, CurveId::Centre, CurveId::Bass}) {
        const CurvePixels pixels = computeCurvePixels(id, image, pageGeometry(GraphPage::Output));
        for (std::size_t j = 0; j < kGridPointCount; ++j) {
            EXPECT_EQ(curveDb(id, image)[j], 0.0);
            EXPECT_EQ(pixels.vertices[j].y, 132.0F);
        }
    }
}

class RoomCurve : public testing::Test {
protected:
    // Bypasses all seven room bands, so a test's curve comes only from the bands it sets itself.
    void SetUp() override {
        for (std::size_t b = 0; b < 7; ++b) {
            setBand(image, kRoom0 + 4 * b, kBypass, 69);
        }
    }
    ParameterImage image = defaults();
    const PanelGeometry geometry = pageGeometry(GraphPage::Output);
};

TEST_F(RoomCurve, PeakingBandsAddUpAndAreNotClamped) {
    setBand(image, kRoom0, kPeaking, 69, kPlus12);
    setBand(image, kRoom0 + 4, kPeaking, 69, kPlus12);
    EXPECT_NEAR(curveDb(CurveId::Room, image)[69], 24.0, 1e-9);

    // A third +12 dB band brings the sum to 36 dB, which puts the vertex at 132 - 175.5 = -43.5, a
    // negative row. Clamping either the decibels or the pixels would fail here.
    setBand(image, kRoom0 + 8, kPeaking, 69, kPlus12);
    EXPECT_NEAR(curveDb(CurveId::Room, image)[69], 36.0, 1e-9);
    const CurvePixels pixels = computeCurvePixels(CurveId::Room, image, geometry);
    EXPECT_NEAR(pixels.vertices[69].y, 132.0 - 36.0 * 4.875, 1e-3);
    EXPECT_LT(pixels.vertices[69].y, 244 - 16 * 14); // above the +24 dB line
}

// Mixes a peak, a shelf cut of 7 dB (gain code 10), a notch and a band-pass, so that the decibel
// and pixel paths must agree for each type and not just for peaks.
TEST_F(RoomCurve, PixelsAndDecibelsDescribeTheSameCurve) {
    setBand(image, kRoom0, kPeaking, 30, 40, 10);
    setBand(image, kRoom0 + 4, kHighShelf, 90, 10);
    setBand(image, kRoom0 + 8, kNotch, 60, kZeroGain, 20);
    setBand(image, kRoom0 + 12, kBandPass, 100, kZeroGain, 5);
    const CurveDb db = curveDb(CurveId::Room, image);
    const CurvePixels pixels = computeCurvePixels(CurveId::Room, image, geometry);
    ASSERT_EQ(pixels.bandCount, 7U);
    for (std::size_t j = 1; j < kGridPointCount; ++j) {
        SCOPED_TRACE(j);
        EXPECT_NEAR(pixels.vertices[j].y, 132.0 - 4.875 * db[j], 1e-3);
        // Each band's rows are pixel offsets from the 0 dB row at 132, growing downwards, so a
        // boost is negative. Their sum must rebuild the total curve.
        double rows = 0.0;
        for (std::size_t b = 0; b < pixels.bandCount; ++b) {
            rows += pixels.bandRows[b][j];
        }
        EXPECT_NEAR(pixels.vertices[j].y, 132.0 + rows, 1e-3);
        // x is the point's unrounded position, pointX its truncation; both carry the shift.
        EXPECT_GE(pixels.vertices[j].x, static_cast<float>(pixels.pointX[j]));
        EXPECT_LT(pixels.vertices[j].x, static_cast<float>(pixels.pointX[j] + 1));
    }
    // Point 0 is a copy of point 1 in both outputs, which is why the loop above starts at 1.
    EXPECT_EQ(pixels.vertices[0].x, pixels.vertices[1].x);
    EXPECT_EQ(pixels.vertices[0].y, pixels.vertices[1].y);
    EXPECT_EQ(db[0], db[1]);
}

TEST_F(RoomCurve, OutOfTableCodesReadAsTheLastEntry) {
    // The reference uses the last valid codes, 121 for frequency and 72 for Q. The cases then push
    // one of the two past its end while the other stays at its last entry, so a failure shows
    // which lookup went wrong.
    setBand(image, kRoom0, kPeaking, 121, kPlus12, 72);
    const CurvePixels reference = computeCurvePixels(CurveId::Room, image, geometry);
    for (const auto& [freq, q] :
         std::vector<std::pair<int, int>>{{122, 72}, {255, 72}, {121, 73}, {121, 255}}) {
        setBand(image, kRoom0, kPeaking, static_cast<std::uint8_t>(freq), kPlus12,
                static_cast<std::uint8_t>(q));
        const CurvePixels pixels = computeCurvePixels(CurveId::Room, image, geometry);
        SCOPED_TRACE(testing::Message() << "freq " << freq << " q " << q);
        EXPECT_EQ(pixels.bandRows[0], reference.bandRows[0]);
        EXPECT_EQ(pixels.markers[0].boxX, reference.markers[0].boxX);
    }
}

TEST_F(RoomCurve, BandAtIndexZeroIsCentredOneStepBelowTheFirstPoint) {
    setBand(image, kRoom0, kPeaking, 0, kPlus12);
    const double q = 4.33; // code 46
    // Points are a twelfth of an octave apart, so point 1 lies at 2^(1/12), about 1.06 times the
    // centre of a band with code 0. The expected level is therefore the peak's flank, a little
    // under 12 dB.
    EXPECT_NEAR(curveDb(CurveId::Room, image)[1], bandResponseDb(1, std::exp2(1.0 / 12), 12.0, q),
                1e-12);
    const CurvePixels pixels = computeCurvePixels(CurveId::Room, image, geometry);
    // There is no point below the first, so the marker stands at point 0, which shares its
    // position with point 1. The row is 132 - 58.5 = 73.5, cut to 73, less 3 for the box.
    EXPECT_EQ(pixels.markers[0].boxX, pixels.pointX[0] - 3);
    EXPECT_EQ(pixels.markers[0].boxY, static_cast<int>(132.0 - 12 * 4.875) - 3);
}

TEST(MicCurve, ToneFiltersCutOneStepAboveTheirIndexAtAFixedScale) {
    ParameterImage image = defaults();
    // Bypasses the bands that feed the mic curve, leaving only the two tone filters. Offset 77 is
    // missing because that band is hidden and does not count.
    for (const std::size_t band : {73U, 81U, 85U, 89U, 93U, 97U, 192U, 196U}) {
        setBand(image, band, kBypass, 69);
    }
    const PanelGeometry geometry = pageGeometry(GraphPage::Mic);
    const double halfPower = -10.0 * std::log10(2.0);

    image.set(189, 40);  // high-pass
    image.set(201, 122); // low-pass off
    CurveDb db = curveDb(CurveId::Mic, image);
    // Code 40 reaches half power, -3.01 dB, at point 41, not at 40. The vertex there is 132 + 2.75
    // * 3.01 = 140.28; the panel's own scale would give about 146.7.
    EXPECT_NEAR(db[41], halfPower, 1e-9);
    EXPECT_NEAR(db[121], 0.0, 1e-9);
    // 2.75 pixels per dB, not the panel's 4.875.
    EXPECT_NEAR(computeCurvePixels(CurveId::Mic, image, geometry).vertices[41].y,
                132.0 - 2.75 * halfPower, 1e-3);

    // The off codes differ: 0 for the high-pass and 122 for the low-pass. Each filter is tested
    // with the other one off.
    image.set(189, 0); // high-pass off
    image.set(201, 60);
    db = curveDb(CurveId::Mic, image);
    EXPECT_NEAR(db[61], halfPower, 1e-9);
    EXPECT_NEAR(db[1], 0.0, 1e-9);

    image.set(201, 122);
    db = curveDb(CurveId::Mic, image);
    for (const double value : db) {
        EXPECT_EQ(value, 0.0);
    }
}

// --- Markers --------------------------------------------------------------------------------

struct MarkerXCase {
    CurveId curve;
    GraphPage page;
    std::size_t bandOffset;
    std::uint8_t index;
    int pointX; // worked out by hand from the page's scale and shift
    int boxX;
};

void PrintTo(const MarkerXCase& c, std::ostream* os) {
    *os << curveDefinition(c.curve).name << " band at index " << int{c.index};
}

class MarkerX : public testing::TestWithParam<MarkerXCase> {};

// The offset in each case must be the band that marker 0 describes, which for the mic curve is
// micEq[2] at 81. The label is always 5 left of the point, while the box is 3 or 5 left depending
// on page and index, so the two are checked separately.
TEST_P(MarkerX, StandsLeftOfItsPoint) {
    const MarkerXCase& c = GetParam();
    ParameterImage image = defaults();
    setBand(image, c.bandOffset, kPeaking, c.index, kPlus12);
    const CurvePixels pixels = computeCurvePixels(c.curve, image, pageGeometry(c.page));
    EXPECT_EQ(pixels.pointX[c.index], c.pointX);
    EXPECT_EQ(pixels.markers[0].boxX, c.boxX);
    EXPECT_EQ(pixels.markers[0].labelX, c.pointX - 5);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, MarkerX,
    testing::Values(
        // Index 69 lies at 1015.9 Hz, right of the effect page's 1 kHz line at 539.
        MarkerXCase{CurveId::Effect, GraphPage::Effect, 15, 69, 541, 536},
        MarkerXCase{CurveId::Effect, GraphPage::Effect, 15, 121, 916, 911},
        MarkerXCase{CurveId::Mic, GraphPage::Mic, 81, 69, 345, 342},
        MarkerXCase{CurveId::Mic, GraphPage::Mic, 81, 121, 572, 567}, // 5 left at the end
        MarkerXCase{CurveId::Music, GraphPage::Music, 114, 69, 328, 325},
        MarkerXCase{CurveId::Music, GraphPage::Music, 114, 121, 542, 537},
        MarkerXCase{CurveId::Room, GraphPage::Output, 134, 69, 290, 287},
        MarkerXCase{CurveId::Bass, GraphPage::Output, 180, 121, 475, 470}));

struct MarkerYCase {
    const char* what;
    std::uint8_t type;
    std::uint8_t gain;
    double curveDbAtPoint;
    int boxY;
    int labelY;
};

void PrintTo(const MarkerYCase& c, std::ostream* os) {
    *os << c.what;
}

class MarkerY : public testing::TestWithParam<MarkerYCase> {};

// Effect page: 0 dB at y 132, 4.875 pixels per dB.
TEST_P(MarkerY, SitsOnTheBandsOwnResponse) {
    // Only the band at 15 is active, so the curve at index 69 is that band's own response. The
    // marker can differ from it: a shelf is at half its gain at its corner but is marked at the
    // full gain.
    const MarkerYCase& c = GetParam();
    ParameterImage image = defaults();
    setBand(image, 15, c.type, 69, c.gain);
    setBand(image, 19, kBypass, 69);
    EXPECT_NEAR(curveDb(CurveId::Effect, image)[69], c.curveDbAtPoint, 1e-9) << c.what;
    const CurvePixels pixels =
        computeCurvePixels(CurveId::Effect, image, pageGeometry(GraphPage::Effect));
    EXPECT_EQ(pixels.markers[0].boxY, c.boxY) << c.what;
    EXPECT_EQ(pixels.markers[0].labelY, c.labelY) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Types, MarkerY,
                         testing::Values(
                             // y = 132 - 12 * 4.875 = 73.5: box at 73 - 3, label at trunc(52.5).
                             MarkerYCase{"peaking +12", kPeaking, kPlus12, 12.0, 70, 52},
                             MarkerYCase{"high shelf: marker at the full +12 dB, curve at +6",
                                         kHighShelf, kPlus12, 6.0, 70, 52},
                             MarkerYCase{"notch: marker on the 0 dB line, curve at -80", kNotch,
                                         kPlus12, -80.0, 129, 111},
                             MarkerYCase{"band-pass: its own 0 dB", kBandPass, kPlus12, 0.0, 129,
                                         111},
                             MarkerYCase{"unknown type: flat", 9, kPlus12, 0.0, 129, 111}));

TEST(Markers, FollowTheColumnLabelsAndSkipTheToneShelves) {
    ParameterImage image = defaults();
    const CurvePixels mic = computeCurvePixels(CurveId::Mic, image, pageGeometry(GraphPage::Mic));
    // Eight bands make the mic curve but only six get a marker, as the two tone shelves have none.
    // The count is asserted first because the loop below indexes the markers by label.
    ASSERT_EQ(mic.markerCount, 6U);
    EXPECT_EQ(mic.bandCount, 8U);
    const std::vector<std::string_view> micLabels = {"2", "3", "4", "5", "6", "1"};
    for (std::size_t i = 0; i < micLabels.size(); ++i) {
        EXPECT_EQ(mic.markers[i].label, micLabels[i]);
    }
    // micEq[2] is the default low shelf at index 32: its marker stands at that point.
    EXPECT_EQ(mic.markers[0].labelX, mic.pointX[32] - 5);

    const CurvePixels centre =
        computeCurvePixels(CurveId::Centre, image, pageGeometry(GraphPage::Output));
    ASSERT_EQ(centre.markerCount, 2U);
    EXPECT_EQ(centre.markers[1].label, "C2");
}

// --- Crossover overlay ----------------------------------------------------------------------

class Crossover : public testing::Test {
protected:
    void setCutoffs(int highPass, int lowPass) {
        image.set(176, static_cast<std::uint8_t>(highPass));
        image.set(177, static_cast<std::uint8_t>(lowPass));
    }
    ParameterImage image = defaults();
    const PanelGeometry geometry = pageGeometry(GraphPage::Output);
};

// The overlay has its own scale: 0 dB at row 128 and 2.75 pixels per dB, not the 132 and 4.875 of
// the equalisers. Rows are whole pixels cut towards zero, so -8.28 becomes -8 and the row 136.
TEST_F(Crossover, DefaultsShowTheLowPassAlone) {
    const CrossoverPixels overlay = computeCrossoverPixels(image, geometry);
    const CurveDb db = curveDb(CurveId::Crossover, image);
    EXPECT_TRUE(overlay.curveDrawn);
    for (std::size_t j = 1; j < kGridPointCount; ++j) {
        SCOPED_TRACE(j);
        const double expected = butterworth3Db(false, FrequencyTable[j], 80.0);
        EXPECT_NEAR(db[j], expected, 1e-9);
        EXPECT_EQ(overlay.rows[j], 128 - static_cast<int>(2.75 * expected));
    }
    EXPECT_EQ(overlay.pointX[0], overlay.pointX[1]);

    // Low-pass at index 25 (80 Hz): -3 dB there, row 128 - trunc(-8.28).
    EXPECT_TRUE(overlay.lowPass.filterOn);
    EXPECT_EQ(overlay.lowPass.x, 133);
    EXPECT_EQ(overlay.lowPass.x, overlay.pointX[25]);
    EXPECT_EQ(overlay.lowPass.tickY, 136);
    // The tick reaches 20 pixels to either side of the cutoff's x: 133 - 20 and 133 + 20.
    EXPECT_EQ(overlay.lowPass.tickLeft, 113);
    EXPECT_EQ(overlay.lowPass.tickRight, 153);

    EXPECT_FALSE(overlay.highPass.filterOn);
    // A filter that is off still has a position. The high-pass rests at the first point, on the 0
    // dB row.
    EXPECT_EQ(overlay.highPass.x, overlay.pointX[1]);
    EXPECT_EQ(overlay.highPass.tickY, 128);
}

// Codes 10 and 40 are 33.5 Hz and 190 Hz in the table. The filters are in series, so their
// decibels add, and each tick must sit on the combined curve rather than on its own filter's
// response.
TEST_F(Crossover, BothFiltersAddAtTheTableFrequencies) {
    setCutoffs(10, 40);
    const CurveDb db = curveDb(CurveId::Crossover, image);
    const CrossoverPixels overlay = computeCrossoverPixels(image, geometry);
    for (std::size_t j = 1; j < kGridPointCount; ++j) {
        const double expected = butterworth3Db(true, FrequencyTable[j], 33.5) +
                                butterworth3Db(false, FrequencyTable[j], 190.0);
        EXPECT_NEAR(db[j], expected, 1e-9) << j;
    }
    EXPECT_EQ(overlay.highPass.x, overlay.pointX[10]);
    EXPECT_EQ(overlay.highPass.tickY, overlay.rows[10]);
    EXPECT_EQ(overlay.lowPass.tickY, overlay.rows[40]);
}

struct OffCase {
    int highPass;
    int lowPass;
    bool highPassOn;
    bool lowPassOn;
};

void PrintTo(const OffCase& c, std::ostream* os) {
    *os << "high-pass " << c.highPass << ", low-pass " << c.lowPass;
}

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second testing::Test base beside the one from Crossover.
class CrossoverCodes : public Crossover, public testing::WithParamInterface<OffCase> {};

// 0 switches the high-pass off and 122 the low-pass; every other code outside 1..121 can only
// come from a file or the device and is off as well (a low-pass at index 0 would cut at 0 Hz).
TEST_P(CrossoverCodes, OutsideTheTableSwitchAFilterOff) {
    const OffCase& c = GetParam();
    setCutoffs(c.highPass, c.lowPass);
    const CrossoverPixels overlay = computeCrossoverPixels(image, geometry);
    EXPECT_EQ(overlay.highPass.filterOn, c.highPassOn);
    EXPECT_EQ(overlay.lowPass.filterOn, c.lowPassOn);
    EXPECT_EQ(overlay.curveDrawn, c.highPassOn || c.lowPassOn);
    // A low-pass that is off rests at the plot's right edge, and a high-pass that is off at the
    // first point, whichever invalid code switched it off.
    if (!c.lowPassOn) {
        EXPECT_EQ(overlay.lowPass.x, geometry.plotRight);
        EXPECT_EQ(overlay.lowPass.tickY, 128);
    }
    if (!c.highPassOn) {
        EXPECT_EQ(overlay.highPass.x, overlay.pointX[1]);
        EXPECT_EQ(overlay.highPass.tickY, 128);
    }
    if (!c.highPassOn && !c.lowPassOn) {
        for (const double value : curveDb(CurveId::Crossover, image)) {
            EXPECT_EQ(value, 0.0);
        }
    }
}

// The last case takes the outermost valid codes, 1 and 121, and expects both filters on. The {255,
// 25} case shows that one invalid code does not switch off the other filter.
INSTANTIATE_TEST_SUITE_P(Codes, CrossoverCodes,
                         testing::Values(OffCase{0, 122, false, false}, OffCase{0, 0, false, false},
                                         OffCase{122, 200, false, false},
                                         OffCase{255, 25, false, true},
                                         OffCase{1, 121, true, true}));

// The order of the output page's curves is part of the check, as the vectors are compared element
// by element. The names must survive a round trip through curveByName and curveDefinition, and the
// spelling "center" is not accepted as an alias.
TEST(Pages, OutputPageDrawsItsEqualisersThenTheCrossover) {
    const auto output = pageCurves(GraphPage::Output);
    EXPECT_EQ(
        std::vector<CurveId>(output.begin(), output.end()),
        (std::vector<CurveId>{CurveId::Room, CurveId::Centre, CurveId::Bass, CurveId::Crossover}));
    for (const auto& [page, curve] :
         std::vector<std::pair<GraphPage, CurveId>>{{GraphPage::Effect, CurveId::Effect},
                                                    {GraphPage::Mic, CurveId::Mic},
                                                    {GraphPage::Music, CurveId::Music}}) {
        ASSERT_EQ(pageCurves(page).size(), 1U);
        EXPECT_EQ(pageCurves(page)[0], curve);
    }
    for (const char* name : {"effect", "mic", "music", "room", "centre", "bass", "crossover"}) {
        const auto id = curveByName(name);
        ASSERT_TRUE(id.has_value()) << name;
        EXPECT_EQ(curveDefinition(*id).name, name);
    }
    EXPECT_FALSE(curveByName("center").has_value());
}

} // namespace
} // namespace mivo
