/*
 * Tests reading a measured frequency response from text and placing it on the graph's grid.
 * parseMeasurement keeps the points, interpolates them over log frequency, marks the grid points
 * within the measured range and shifts the level so that it averages zero. predictedDb then adds
 * an equaliser curve to that result. A table covers texts that must be refused.
 */
#include "tuning/Measurement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mivo::tuning {
namespace {

// Both points are at 82 dB, so the offset is -82 and the whole grid reads zero; 10 Hz to 25 kHz
// reaches past both ends of the grid.
TEST(Measurement, ReadsRewTextWithCommentsAndPhaseAndOffsetsToZero) {
    const MeasurementResult r =
        parseMeasurement("\xEF\xBB\xBF* Measurement data measured by REW\r\n"
                         "* Freq(Hz), SPL(dB), Phase(degrees)\r\n"
                         "10.0, 82.0, 10.5\r\n"
                         "25000.0, 82.0, -3.0\r\n");
    ASSERT_TRUE(r.measurement) << r.error;
    const Measurement& m = *r.measurement;
    ASSERT_EQ(m.points.size(), 2U);
    EXPECT_EQ(m.points[0].phaseDegrees, 10.5);
    EXPECT_DOUBLE_EQ(m.offsetDb, -82.0);
    for (std::size_t j = 0; j < kGridPointCount; ++j) {
        EXPECT_TRUE(m.covered[j]);
        EXPECT_NEAR(m.gridDb[j], 0.0, 1e-9);
    }
}

TEST(Measurement, InterpolatesOverLogFrequencyAndCoversOnlyItsRange) {
    // A straight line in log frequency: 70 dB at 100 Hz, 90 dB at 1600 Hz (four octaves), blanks
    // and tabs between the numbers, no phase.
    const MeasurementResult r = parseMeasurement("100\t70\n1600 90\n");
    ASSERT_TRUE(r.measurement) << r.error;
    const Measurement& m = *r.measurement;
    // Point j is 20 * 2^((j - 1) / 12) Hz: 100 Hz lies between 28 and 29, 1600 Hz near 77.
    EXPECT_FALSE(m.covered[20]);
    // Point 30 is about 107 Hz and point 76 about 1522 Hz, both just inside the measured range.
    EXPECT_TRUE(m.covered[30]);
    EXPECT_TRUE(m.covered[76]);
    EXPECT_FALSE(m.covered[90]);
    double sum = 0.0;
    int n = 0;
    // The mean is taken over covered points from index 1 on; index 0 is left out of it.
    for (std::size_t j = 1; j < kGridPointCount; ++j) {
        if (m.covered[j]) {
            sum += m.gridDb[j];
            ++n;
        }
    }
    EXPECT_NEAR(sum / n, 0.0, 1e-9);
    // One octave up is 5 dB up.
    EXPECT_NEAR(m.gridDb[53] - m.gridDb[41], 5.0, 1e-9);
}

// Point 60 is about 604 Hz, within the flat measurement, so it shows the curve's 3 dB. Point 10 is
// about 34 Hz, below the first measured point, and stays at 0 even though the curve is 3 dB there
// too.
TEST(Measurement, PredictedAddsTheCurveWhereTheMeasurementReaches) {
    const MeasurementResult r = parseMeasurement("200 80\n2000 80\n");
    ASSERT_TRUE(r.measurement);
    GridDb curve{};
    curve.fill(3.0);
    const GridDb predicted = predictedDb(*r.measurement, curve);
    EXPECT_NEAR(predicted[60], 3.0, 1e-9);
    EXPECT_EQ(predicted[10], 0.0);
}

struct BadMeasurement {
    const char* name;
    std::string text;
    const char* error;
};

class BadMeasurementTable : public ::testing::TestWithParam<BadMeasurement> {};

TEST_P(BadMeasurementTable, IsRefusedNamingTheFirstLineThatIsNotAPoint) {
    const MeasurementResult r = parseMeasurement(GetParam().text);
    EXPECT_FALSE(r.measurement);
    // A prefix test; faults of the whole file, such as a single point, have a message without a
    // line number.
    EXPECT_EQ(r.error.rfind(GetParam().error, 0), 0U) << r.error;
}

// Two levels of 1e308 are each finite, but their sum overflows a double, so the first is already
// refused on its line.
INSTANTIATE_TEST_SUITE_P(
    Files, BadMeasurementTable,
    ::testing::Values(
        BadMeasurement{"FilterFile", "Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1\n",
                       "line 1: \"Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1\""},
        BadMeasurement{"WordAmongPoints", "* x\n100 80\n200 80 dB\n", "line 3:"},
        BadMeasurement{"OneNumber", "100 80\n200\n", "line 2:"},
        BadMeasurement{"FourNumbers", "100 80 1 2\n", "line 1:"},
        BadMeasurement{"FallingFrequencies", "100 80\n90 80\n", "line 2:"},
        BadMeasurement{"ZeroHertz", "0 80\n100 80\n", "line 1:"},
        BadMeasurement{"HugeLevel", "100 1e308\n200 1e308\n", "line 1:"},
        BadMeasurement{"OnePoint", "* only\n100 80\n", "the file holds fewer than two"},
        BadMeasurement{"OutsideTheGraph", "30000 80\n40000 80\n", "the measurement has no point"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace mivo::tuning
