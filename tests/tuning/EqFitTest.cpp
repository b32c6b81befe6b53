/*
 * Tests the path from a text of equaliser filters to the band codes in a ParameterImage:
 * parseFilterFile reads the text, fitFilterFile chooses codes against an image, and applyFit
 * writes them. A table holds fixed texts with the codes or the refusal they must give; seeded
 * random tests cover the round trip through exportEqualizerApo, values on the grid, and the
 * quality of the fit. The errors a fit reports are compared with those of the oracle, which
 * evaluates its own biquads. An effect section fits only an image whose fxMode selects its record,
 * so the images are built with that mode before the fit.
 */
#include "TuningOracle.h"

#include "edit/EditRules.h"
#include "model/ValueScales.h"
#include "tuning/EqExport.h"
#include "tuning/EqFit.h"

#include <gtest/gtest.h>

#include <random>

namespace mivo::tuning {

// GoogleTest finds this by argument-dependent lookup in the namespace of BandCodes, which is why
// it stands outside the anonymous namespace below. Inside it, the lookup would miss it and a
// failed comparison would not show the codes by name.
void PrintTo(const BandCodes& c, std::ostream* os) {
    *os << "{type " << c.type << ", freq " << c.freq << ", gain " << c.gain << ", q " << c.q << "}";
}

namespace {

using layout::band;
using layout::kBandFreq;
using layout::kBandGain;
using layout::kBandQ;
using layout::kBandType;

// The mode matters only to effect sections: fxRecord[1].eq against mode 0 is refused, as the last
// table row expects.
ParameterImage defaults(std::uint8_t fxMode = 0) {
    ParameterImage image;
    image.ResetToDefaults();
    image.set(layout::kFxMode, fxMode);
    return image;
}

// One band's wanted result. The band index serves both section.bands, which gives the offset in
// the image, and fit.bands.
struct Expected {
    std::size_t band; // index in the section
    BandCodes codes;  // q or gain of -1: the image's own code, which the type ignores
};

// A row either sets refusal, and then filters and expected stay empty, or describes a fit that
// must succeed. The last two fields have defaults so that rows can leave them out; a row that
// needs fxMode must still write nullptr for refusal.
struct FitCase {
    const char* name;
    const char* section;
    std::string text;
    // Only filters that are ON belong here. Their number also tells the test how many bands are
    // taken, and the bands after that must be flat.
    std::vector<oracle::Filter> filters; // what the file asks, for the independent error
    // Empty where the fit is free to choose the codes; such a row is judged by its error figures
    // alone.
    std::vector<Expected> expected;      // on-grid filters: exactly these codes
    const char* refusal = nullptr;       // or the refusal must contain this
    std::uint8_t fxMode = 0;
};

// Codes read as type, frequency, gain, Q, with type 1 peaking, 3 high shelf, 4 low shelf and 5
// notch. For PK 1000 Hz, -3 dB, Q 4.09 the row wants {1, 69, 18, 45}: frequency code 69 stands at
// 20 * 2^(68/12) = 1015.94 Hz, the nearest step to 1000 Hz, and the gain code is 24 + 2 * (-3) =
// 18.
const std::vector<FitCase>& fitCases() {
    // Filters take bands in file order and OFF filters take none: where Filter 1 is OFF, Filter 2
    // is expected in band 0. The refusal rows cover a type the bands lack, a third filter for the
    // two bands of outBassEq, and an effect record that is not the current one.
    static const std::vector<FitCase> cases = {
        {"PeakingOnTheTable",
         "outRoomEq",
         "Filter 1: ON PK Fc 1000 Hz Gain -3 dB Q 4.09\n",
         {{"PK", 1000, -3, 4.09}},
         {{0, {1, 69, 18, 45}}}},
        {"PeakingOnTheSeries",
         "outRoomEq",
         "Filter 1: ON PK Fc 1015.94 Hz Gain 5.0 dB Q 0.31\n",
         {{"PK", 1015.94, 5, 0.31}},
         {{0, {1, 69, 34, 0}}}},
        {"LowerCaseCrlfAndByteOrderMark",
         "musEq",
         "\xEF\xBB\xBF"
         "filter 1: on pk fc 125 hz gain 2 db q 1.03\r\nfilter 2: on no fc 3150 hz q 4.86\r\n",
         {{"PK", 125, 2, 1.03}, {"NO", 3150, 0, 4.86}},
         {{0, {1, 33, 28, 21}}, {1, {5, 89, -1, 48}}}},
        {"CornerShelvesWithAndWithoutQ",
         "outRoomEq",
         "Filter 1: ON LSC Fc 100 Hz Gain 4 dB\nFilter 2: ON HSC Fc 8000 Hz Gain -6 dB Q 0.7071\n",
         {{"LSC", 100, 4}, {"HSC", 8000, -6, 0.7071}},
         {{0, {4, 29, 32, -1}}, {1, {3, 105, 12, -1}}}},
        {"ShelfSlopeInDecibels",
         "outRoomEq",
         "Filter 1: ON LS 12dB Fc 200 Hz Gain 3 dB\n",
         {{"LS", 200, 3, 0, 0, 12}},
         {{0, {4, 41, 30, -1}}}},
        {"PlainShelvesFitted",
         "outRoomEq",
         "Filter 1: ON LS Fc 80 Hz Gain 6 dB\nFilter 2: ON HS Fc 6000 Hz Gain -4.5 dB\n",
         {{"LS", 80, 6}, {"HS", 6000, -4.5}},
         {}},
        {"BandwidthInOctaves",
         "outRoomEq",
         "Filter 1: ON PK Fc 500 Hz Gain 6 dB BW Oct 1\n",
         {{"PK", 500, 6, 0, 1}},
         {}},
        {"PreampCommentsBlankLinesAndOffFilters",
         "outRoomEq",
         "Preamp: -6 dB\n# from the measurement tool\n\nFilter 1: OFF PK Fc 100 Hz Gain 3 dB Q "
         "1\nFilter 2: ON PK Fc 2000 Hz Gain 5 dB Q 2.05\n",
         {{"PK", 2000, 5, 2.05}},
         {{0, {1, 81, 34, 33}}}},
        {"RewFilterSettings",
         "musEq",
         "Filter Settings file\n\nRoom EQ V5.20.13\nDated: 31-Dec-2026 10:00:00\n\nNotes: seat "
         "1, left\n\nEqualiser: Generic\nAverage 1\nFilter  1: ON  PK       Fc   63.00 Hz  Gain  "
         "-5.00 dB  Q  4.090\nFilter  2: ON  PK       Fc   160.0 Hz  Gain  -3.00 dB  Q  "
         "2.050\nFilter  3: OFF None\n",
         {{"PK", 63, -5, 4.09}, {"PK", 160, -3, 2.05}},
         {{0, {1, 21, 14, 45}}, {1, {1, 37, 18, 33}}}},
        {"OffGridSevenFilters",
         "outRoomEq",
         "Filter 1: ON PK Fc 47 Hz Gain -7.3 dB Q 5.2\nFilter 2: ON PK Fc 98 Hz Gain 3.4 dB Q "
         "2.2\nFilter 3: ON LS Fc 70 Hz Gain 2.5 dB\nFilter 4: ON PK Fc 410 Hz Gain -2.2 dB Q "
         "1.1\nFilter 5: ON NO Fc 3100 Hz Q 5\nFilter 6: ON PK Fc 900 Hz Gain 2 dB BW Oct "
         "1\nFilter 7: ON HS Fc 9000 Hz Gain -3 dB\n",
         {{"PK", 47, -7.3, 5.2},
          {"PK", 98, 3.4, 2.2},
          {"LS", 70, 2.5},
          {"PK", 410, -2.2, 1.1},
          {"NO", 3100, 0, 5},
          {"PK", 900, 2, 0, 1},
          {"HS", 9000, -3}},
         {}},
        {"MicrophoneColumns",
         "micEq",
         "Filter 1: ON PK Fc 250 Hz Gain -4 dB Q 1.03\nFilter 2: ON PK Fc 4000 Hz Gain 3 dB Q "
         "2.05\n",
         {{"PK", 250, -4, 1.03}, {"PK", 4000, 3, 2.05}},
         {{0, {1, 45, 16, 21}}, {1, {1, 93, 30, 33}}}},
        {"CentreSection",
         "outCenterEq",
         "Filter 1: ON PK Fc 2500 Hz Gain -2 dB Q 1.54\n",
         {{"PK", 2500, -2, 1.54}},
         {{0, {1, 85, 20, 28}}}},
        {"BassSection",
         "outBassEq",
         "Filter 1: ON PK Fc 40 Hz Gain -6 dB Q 4.09\nFilter 2: ON LSC Fc 31.5 Hz Gain 3 dB\n",
         {{"PK", 40, -6, 4.09}, {"LSC", 31.5, 3}},
         {{0, {1, 13, 12, 45}}, {1, {4, 9, 30, -1}}}},
        {"EffectRecordOfTheCurrentMode",
         "fxRecord[2].eq",
         "Filter 1: ON PK Fc 800 Hz Gain 4 dB Q 0.32\n",
         {{"PK", 800, 4, 0.32}},
         {{0, {1, 65, 32, 1}}},
         nullptr,
         2},
        {"UnknownType",
         "outRoomEq",
         "Filter 1: ON PK Fc 100 Hz Gain 3 dB Q 1\nFilter 2: ON LP Fc 80 Hz Q 0.71\n",
         {},
         {},
         "Filter 2 (LP)"},
        {"MoreFiltersThanBands",
         "outBassEq",
         "Filter 1: ON PK Fc 40 Hz Gain -6 dB Q 4\nFilter 2: ON PK Fc 50 Hz Gain -6 dB Q "
         "4\nFilter 3: ON PK Fc 60 Hz Gain -6 dB Q 4\n",
         {},
         {},
         "Filter 3 does not fit"},
        {"EffectRecordOfAnotherMode",
         "fxRecord[1].eq",
         "Filter 1: ON PK Fc 800 Hz Gain 4 dB Q 1\n",
         {},
         {},
         "fxMode"},
    };
    return cases;
}

class FitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTable, CodesOrRefusalAndTheErrorAsReckonedIndependently) {
    const FitCase& c = GetParam();
    const auto parsed = parseFilterFile(c.text);
    // Stops here on a parse error, since the optional is dereferenced below.
    ASSERT_TRUE(parsed.file) << parsed.error;
    // The section name must be one that findEqSection knows, because it returns null for others.
    const EqSection& section = *findEqSection(c.section);
    const ParameterImage before = defaults(c.fxMode);
    const EqFit fit = fitFilterFile(*parsed.file, section, before);
    // A refused fit must be harmless to apply: applyFit returns no edits and leaves the image
    // equal to the one before.
    if (c.refusal != nullptr) {
        EXPECT_NE(fit.refusal.find(c.refusal), std::string::npos) << fit.refusal;
        ParameterImage image = before;
        EXPECT_TRUE(applyFit(fit, image).empty());
        EXPECT_EQ(image, before);
        return;
    }
    ASSERT_TRUE(fit.ok()) << fit.refusal;
    ParameterImage image = before;
    applyFit(fit, image);
    for (const Expected& e : c.expected) {
        const std::size_t at = section.bands[e.band];
        // Read from the image before the import, because codes the type ignores must survive it
        // unchanged.
        const BandCodes old = bandCodesAt(before, at);
        BandCodes want = e.codes;
        // The marker has to be negative: 0 is a real code for both, -12 dB for the gain and the
        // lowest Q for the Q.
        want.gain = want.gain < 0 ? old.gain : want.gain;
        want.q = want.q < 0 ? old.q : want.q;
        EXPECT_EQ(bandCodesAt(image, at), want) << bandName(at);
        EXPECT_TRUE(fit.bands[e.band].onGrid) << bandName(at);
    }
    // Bands no filter took are flat.
    for (std::size_t b = c.filters.size(); b < section.bands.size(); ++b) {
        // Frequency and Q are not checked, as a peaking band at 0 dB is flat whatever they are.
        const BandCodes held = bandCodesAt(image, section.bands[b]);
        EXPECT_EQ(held.type, 1);
        EXPECT_EQ(held.gain, kGainCodeZeroDb);
    }
    // The oracle compares the curve drawn from the final image with the filters as asked, at 121
    // points, with both held to 24 dB either way.
    const oracle::Figures truth = oracle::compare(oracle::sectionCurve(section, image), c.filters);
    EXPECT_NEAR(fit.error.maxDb, truth.max, 0.05);
    EXPECT_NEAR(fit.error.rmsDb, truth.rms, 0.05);
    // When the error is almost zero, rounding noise decides which point is the largest, so the
    // frequency is compared only above 0.1 dB.
    if (truth.max > 0.1) {
        EXPECT_NEAR(fit.error.atHz, truth.atHz, 0.01);
    }
    // Compares two figures of the fit itself; the last test repeats the check with rounding done
    // independently.
    EXPECT_LE(fit.error.rmsDb, fit.rounding.rmsDb);
}

// The row name becomes the end of the test name, so GoogleTest needs it unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Files, FitTable, ::testing::ValuesIn(fitCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// That the preamp stays out of the error is covered by the table row with "Preamp: -6 dB": its
// filters leave the preamp out, and the reported error must still match the oracle's.
TEST(EqFit, PreampIsReportedNotApplied) {
    const auto parsed =
        parseFilterFile("Preamp: -6.5 dB\nFilter 1: ON PK Fc 100 Hz Gain 3 dB Q 1\n");
    const EqFit fit = fitFilterFile(*parsed.file, *findEqSection("outRoomEq"), defaults());
    ASSERT_TRUE(fit.preampDb);
    EXPECT_DOUBLE_EQ(*fit.preampDb, -6.5);
}

// These texts pass the parser but strain the biquad formulas. In the first, w0 / sin(w0) is about
// 239 because 23900 Hz lies just below half of 48 kHz; with 10 octaves the argument of sinh is
// about 828, and sinh overflows a double past roughly 710. The second lies above half the sample
// rate, where sin(w0) is negative. Whether the fit is accepted is left open; only finite figures
// are required.
TEST(EqFit, ExtremeFiltersGiveFiniteFigures) {
    for (const char* text : {"Filter 1: ON PK Fc 23900 Hz Gain 6 dB BW Oct 10\n",
                             "Filter 1: ON PK Fc 30000 Hz Gain 100 dB Q 0.001\n",
                             "Filter 1: ON HS 0.01 dB Fc 23000 Hz Gain -100 dB\n",
                             "Filter 1: ON NO Fc 0.0001 Hz Q 1000\n"}) {
        const auto parsed = parseFilterFile(text);
        ASSERT_TRUE(parsed.file) << parsed.error;
        const EqFit fit = fitFilterFile(*parsed.file, *findEqSection("outBassEq"), defaults());
        EXPECT_TRUE(std::isfinite(fit.error.maxDb) && std::isfinite(fit.error.rmsDb)) << text;
        EXPECT_TRUE(std::isfinite(fit.rounding.rmsDb)) << text;
    }
}

// The micEq section goes from offset 73 to 81, so no filter can be placed in the band between.
// With the group link set, that band must nevertheless end up equal to the first one after the
// import.
TEST(EqFit, TheHiddenMicrophoneBandFollowsTheFirstByTheGroupLink) {
    ParameterImage image = defaults();
    // Set before the fit and the import, so that both see a linked image.
    image.set(layout::kMicGroupLink, 1);
    const auto parsed = parseFilterFile("Filter 1: ON PK Fc 250 Hz Gain -4 dB Q 1.03\n");
    // The inner call finishes before applyFit starts to change the image, so the fit is reckoned
    // on the state before the import.
    const std::vector<EditOutcome> edits =
        applyFit(fitFilterFile(*parsed.file, *findEqSection("micEq"), image), image);
    EXPECT_EQ(bandCodesAt(image, band(layout::kMicEq, 1)),
              bandCodesAt(image, band(layout::kMicEq, 0)));
    ASSERT_FALSE(edits.empty());
    // The edits must carry frames as well; a changed image alone would not be enough.
    EXPECT_FALSE(edits.front().frames.empty());
}

// Random codes a page could set: the type button's types, whole-decibel gains, the band's Qs.
BandCodes randomCodes(std::mt19937& rng, std::size_t offset) {
    // Type 2 is left out, and kTypeWords further down has no word for it.
    static constexpr std::array<int, 4> kTypes = {1, 3, 4, 5};
    // The lowest Q code depends on the band, hence the offset parameter.
    const int qMin = editRule(offset + kBandQ).minimum;
    // Braces evaluate their elements from left to right, so the draws come in a fixed order and a
    // seed repeats its codes. The gain codes are the even numbers from 0 to 48, which is -12 to
    // +12 dB in whole decibels.
    return {kTypes[std::uniform_int_distribution<std::size_t>(0, 3)(rng)],
            std::uniform_int_distribution(1, 121)(rng),
            2 * std::uniform_int_distribution(0, 24)(rng),
            std::uniform_int_distribution(qMin, kMaxQIndex)(rng)};
}

// Writes the four codes straight into the image, without the edits that applyFit returns. The
// narrowing casts lose nothing for the codes used here, which are at most 121 for the frequency
// and 48 for the gain.
void setCodes(ParameterImage& image, std::size_t offset, const BandCodes& c) {
    image.set(offset + kBandType, static_cast<std::uint8_t>(c.type));
    image.set(offset + kBandFreq, static_cast<std::uint8_t>(c.freq));
    image.set(offset + kBandGain, static_cast<std::uint8_t>(c.gain));
    image.set(offset + kBandQ, static_cast<std::uint8_t>(c.q));
}

// The integer division drops the band's place within its record: the first bands of the three
// effect sections, at offsets 15, 33 and 51, give modes 0, 1 and 2. Other sections do not depend
// on the mode and get 0.
std::uint8_t modeOf(const EqSection& s) {
    return s.curve == CurveId::Effect
               ? static_cast<std::uint8_t>((s.bands[0] - layout::kFxRecordBase) /
                                           layout::kFxRecordSize)
               : 0;
}

// Codes that the band's type does not use come from the image imported into.
BandCodes usedCodes(BandCodes c, const BandCodes& ignoredFrom) {
    // A notch has no gain and a shelf has no Q of its own, so a random value drawn there cannot
    // come back from the file. Without this step the comparisons would fail on codes that have no
    // effect.
    if (!filterUsesGain(c.type)) {
        c.gain = ignoredFrom.gain;
    }
    if (!filterUsesQ(c.type)) {
        c.q = ignoredFrom.q;
    }
    return c;
}

// Random codes are exported as text, read back and imported into a blank image, which must then
// hold the same codes. Each of the 40 rounds covers all sections with all their bands filled.
TEST(EqFit, ExportThenImportGivesTheSameCodes) {
    // The fixed seed gives the same files on each run, so a failure can be repeated.
    std::mt19937 rng(30);
    for (int round = 0; round < 40; ++round) {
        for (const EqSection& section : eqSections()) {
            // The source needs the section's own mode just as the target does, so that the record
            // is the current one in both.
            ParameterImage source = defaults(modeOf(section));
            for (const std::size_t at : section.bands) {
                setCodes(source, at, randomCodes(rng, at));
            }
            const std::string text = exportEqualizerApo(section, source);
            const auto parsed = parseFilterFile(text);
            ASSERT_TRUE(parsed.file) << parsed.error << "\n" << text;
            // A fresh image rather than the source, so that matching codes can only have come
            // through the text.
            ParameterImage target = defaults(modeOf(section));
            // Kept because applyFit overwrites target, and the expected values for ignored codes
            // are those from before.
            const ParameterImage blank = target;
            const EqFit fit = fitFilterFile(*parsed.file, section, target);
            ASSERT_TRUE(fit.ok()) << fit.refusal;
            applyFit(fit, target);
            for (const std::size_t at : section.bands) {
                EXPECT_EQ(bandCodesAt(target, at),
                          usedCodes(bandCodesAt(source, at), bandCodesAt(blank, at)))
                    << bandName(at) << "\n"
                    << text;
            }
        }
    }
}

TEST(EqFit, OnGridFiltersImportToThoseCodes) {
    std::mt19937 rng(7);
    // Indexed by type code; 0 and 2 are blank because randomCodes never draws them.
    static constexpr std::array<const char*, 6> kTypeWords = {"", "PK", "", "HSC", "LSC", "NO"};
    for (int round = 0; round < 40; ++round) {
        for (const EqSection& section : eqSections()) {
            ParameterImage target = defaults(modeOf(section));
            const ParameterImage blank = target;
            std::string text;
            std::vector<BandCodes> asked;
            for (const std::size_t at : section.bands) {
                const BandCodes c = randomCodes(rng, at);
                // Kept in band order, which is also the order of the lines in the file, so
                // asked[b] belongs to section.bands[b].
                asked.push_back(c);
                // The nominal table values, as a person reading the console would type them.
                char line[160];
                // Codes {1, 69, 18, 45} print as "Filter: ON PK Fc 1000 Hz Gain -3 dB Q 4.09". The
                // cast to int drops nothing because the gain codes drawn are even. A notch line
                // carries a gain too, which must not disturb the import, and shelves print a Q of
                // 0.71.
                std::snprintf(line, sizeof line, "Filter: ON %s Fc %g Hz Gain %d dB Q %.2f\n",
                              kTypeWords[static_cast<std::size_t>(c.type)], frequencyAt(c.freq),
                              static_cast<int>(gainDb(c.gain)),
                              filterUsesQ(c.type) ? qAt(c.q) : 0.7071);
                text += line;
            }
            const auto parsed = parseFilterFile(text);
            ASSERT_TRUE(parsed.file) << parsed.error;
            const EqFit fit = fitFilterFile(*parsed.file, section, target);
            ASSERT_TRUE(fit.ok()) << fit.refusal;
            applyFit(fit, target);
            for (std::size_t b = 0; b < section.bands.size(); ++b) {
                const std::size_t at = section.bands[b];
                EXPECT_EQ(bandCodesAt(target, at), usedCodes(asked[b], bandCodesAt(blank, at)))
                    << text;
            }
        }
    }
}

// Per-filter rounding as a person would do it by hand, in the test's own terms.
BandCodes roundedByHand(const oracle::Filter& f, std::size_t offset, const BandCodes& old) {
    // Starts from the old codes, so those the type ignores stay as they were in the image.
    BandCodes c = old;
    c.type = f.type == "PK" ? 1 : f.type == "NO" ? 5 : f.type[0] == 'L' ? 4 : 3;
    double best = 1e9;
    // Nearest by ratio, not by difference in hertz. For 1000 Hz, step 69 (1015.94 Hz) is 0.016
    // away in natural log and step 68 (958.9 Hz) is 0.042 away, so 69 wins. A tie would keep the
    // lower step.
    for (int k = 1; k <= 121; ++k) {
        if (const double d = std::abs(std::log(f.hz / oracle::pointHz(k))); d < best) {
            best = d;
            c.freq = k;
        }
    }
    if (c.type != 5) {
        // Clamped first, so 14.2 dB becomes 12 dB and code 48; halves round away from zero, so
        // -2.5 dB becomes -3 dB and code 18.
        c.gain = 24 + 2 * static_cast<int>(std::lround(std::clamp(f.gain, -12.0, 12.0)));
    }
    if (c.type == 1 || c.type == 5) {
        // Must be above zero for the logarithm, so a peaking filter or notch given without a Q
        // cannot be passed to this helper.
        const double q = f.q;
        // Without this reset the small distance left by the frequency search would carry over and
        // could keep any Q from being chosen.
        best = 1e9;
        for (int code = editRule(offset + kBandQ).minimum; code <= kMaxQIndex; ++code) {
            if (const double d = std::abs(std::log(q / qAt(code))); d < best) {
                best = d;
                c.q = code;
            }
        }
    }
    return c;
}

// Each random file is imported once by the fit and once by roundedByHand, and the oracle judges
// both images against the same filters, so the fit's own figures play no part.
TEST(EqFit, FittingIsNeverWorseThanRoundingEachFilter) {
    std::mt19937 rng(2026);
    // Log2 of 1000 is about 9.97 octaves, which spreads the frequencies evenly by octave from 20
    // Hz to 20 kHz.
    std::uniform_real_distribution<double> octaves(0.0, std::log2(1000.0));
    // Reaches beyond the 12 dB a band can give, so clamped gains are tried too.
    std::uniform_real_distribution<double> gains(-15.0, 15.0);
    std::uniform_real_distribution<double> qs(0.3, 20.0);
    // PK stands twice so that about half of the filters are peaking.
    static constexpr std::array<const char*, 4> kTypes = {"PK", "PK", "LS", "NO"};
    int improved = 0;
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        for (const EqSection& section : eqSections()) {
            std::vector<oracle::Filter> filters;
            std::string text;
            for (std::size_t b = 0; b < section.bands.size(); ++b) {
                oracle::Filter f;
                f.type = kTypes[std::uniform_int_distribution<std::size_t>(0, 3)(rng)];
                f.hz = 20.0 * std::pow(2.0, octaves(rng));
                f.gain = gains(rng);
                // Zero means no Q was given, both to the oracle and to the line below, which then
                // leaves the Q out.
                f.q = f.type == "LS" ? 0.0 : qs(rng);
                filters.push_back(f);
                // std::to_string writes six decimals, so the parsed values differ from those the
                // oracle uses by less than a millionth.
                text += "Filter: ON " + f.type + " Fc " + std::to_string(f.hz) + " Hz Gain " +
                        std::to_string(f.gain) + " dB" +
                        (f.q > 0 ? " Q " + std::to_string(f.q) : std::string()) + "\n";
            }
            const auto parsed = parseFilterFile(text);
            ASSERT_TRUE(parsed.file) << parsed.error;
            const ParameterImage blank = defaults(modeOf(section));
            ParameterImage fitted = blank;
            ParameterImage rounded = blank;
            const EqFit fit = fitFilterFile(*parsed.file, section, fitted);
            ASSERT_TRUE(fit.ok()) << fit.refusal;
            applyFit(fit, fitted);
            for (std::size_t b = 0; b < section.bands.size(); ++b) {
                const std::size_t at = section.bands[b];
                // There is a filter for each band of the section, so no band of the rounded image
                // is left to be flattened.
                setCodes(rounded, at, roundedByHand(filters[b], at, bandCodesAt(blank, at)));
            }
            const double byFit =
                oracle::compare(oracle::sectionCurve(section, fitted), filters).rms;
            const double byRounding =
                oracle::compare(oracle::sectionCurve(section, rounded), filters).rms;
            EXPECT_LE(byFit, byRounding + 1e-6) << text;
            // Counts only gains of more than 0.01 dB rms, so that noise does not pass for an
            // improvement.
            improved += byFit < byRounding - 0.01 ? 1 : 0;
        }
    }
    // The refinement must do something beyond rounding on most random files.
    EXPECT_GT(improved, kRounds * 8 / 2);
}

} // namespace
} // namespace mivo::tuning
