/*
 * Checks the response functions against references worked out by another route: transfer evaluates
 * complex transfer functions at s = i * w, and the crossover reference multiplies out Butterworth
 * poles. Sweeps compare the two over many frequencies, gains and Q values, while point cases pin
 * single known values. Throughout, w is the frequency relative to the band's own, so w = 1 is its
 * centre. The remaining tests cover unknown types, inputs outside the domain and the frequency
 * grid.
 */
#include "graph/ResponseMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <ostream>
#include <vector>

namespace mivo {
namespace {

using Complex = std::complex<double>;

enum Type { kBypass = 0, kPeaking = 1, kBandPass = 2, kHighShelf = 3, kLowShelf = 4, kNotch = 5 };

// The analogue prototypes as transfer functions; the code under test works from |H|^2 forms.
Complex transfer(int type, Complex s, double gainDb, double q) {
    // Dividing by 40 instead of 20 makes a the square root of the linear gain. It enters the
    // peaking form twice: at s = i the quotient is (a / q) / (1 / (a * q)) = a * a, the full gain.
    const double a = std::pow(10.0, gainDb / 40.0);
    // This is sqrt(a) / Q for a fixed Q of 1 / sqrt(2), so the shelves ignore the q argument.
    const double slope = std::sqrt(2.0 * a);
    switch (type) {
    case kPeaking:
        return (s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0);
    case kBandPass:
        return (s / q) / (s * s + s / q + 1.0);
    case kHighShelf:
        return a * (a * s * s + slope * s + 1.0) / (s * s + slope * s + a);
    case kLowShelf:
        return a * (s * s + slope * s + a) / (a * s * s + slope * s + 1.0);
    case kNotch:
        return (s * s + 1.0) / (s * s + s / q + 1.0);
    default:
        return 1.0;
    }
}

double referenceBandDb(int type, double w, double gainDb, double q) {
    double magnitude = std::abs(transfer(type, Complex(0.0, w), gainDb, q));
    // The notch is zero at w = 1, where the logarithm would be minus infinity. The offset makes it
    // 20 * log10(0.0001) = -80 dB, the depth the point cases expect.
    if (type == kNotch) {
        magnitude += 0.0001;
    }
    return 20.0 * std::log10(magnitude);
}

// Butterworth low-pass of order n from its poles on the unit circle, at s = i * f / fc;
// the high-pass is the low-pass at 1 / s.
double referenceButterworthDb(CrossoverKind kind, double f, double fc, int order) {
    Complex s(0.0, f / fc);
    if (kind == CrossoverKind::HighPass) {
        s = 1.0 / s;
    }
    Complex h = 1.0;
    for (int k = 0; k < order; ++k) {
        // The angles keep the poles in the left half-plane: order 3 gives 120, 180 and 240
        // degrees, and order 4 starts at 112.5.
        const Complex pole =
            std::polar(1.0, std::numbers::pi * (2.0 * k + order + 1) / (2.0 * order));
        h /= (s - pole);
    }
    return 20.0 * std::log10(std::abs(h));
}

std::vector<double> sweepW() {
    std::vector<double> w;
    // Steps of five twelfths of an octave, over about ten octaves each way. The series goes from n
    // = -1 to n = 4 and misses 0, so the centre w = 1 is added after the loop.
    for (int n = -121; n <= 121; n += 5) {
        w.push_back(std::exp2(n / 12.0));
    }
    w.push_back(1.0);
    return w;
}

class BandMatchesTransferFunction : public testing::TestWithParam<int> {};

TEST_P(BandMatchesTransferFunction, OverTheWholeGridForEveryGainAndQ) {
    const int type = GetParam();
    for (const double gain : {-12.0, -3.5, 0.0, 6.0, 12.0}) {
        for (const double q : {0.31, 0.71, 4.33, 19.4}) {
            for (const double w : sweepW()) {
                const double expected = referenceBandDb(type, w, gain, q);
                // The tolerance is 1e-9 dB for values up to 1 dB and grows in proportion beyond:
                // at -120 dB it is 1.2e-7 dB.
                EXPECT_NEAR(bandResponseDb(type, w, gain, q), expected,
                            1e-9 * std::max(1.0, std::abs(expected)))
                    << "type " << type << " gain " << gain << " q " << q << " w " << w;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, BandMatchesTransferFunction,
                         testing::Values(kPeaking, kBandPass, kHighShelf, kLowShelf, kNotch));

TEST(BandResponse, BypassAndUnknownCodesAreFlatWhateverTheGain) {
    // Codes 6 and 7 lie just past the last type. The comparison is exact, so no rounding residue
    // is accepted.
    for (const int type : {static_cast<int>(kBypass), 6, 7, 200, 255, -1}) {
        for (const double w : sweepW()) {
            EXPECT_EQ(bandResponseDb(type, w, 12.0, 0.31), 0.0) << "type " << type << " w " << w;
        }
    }
}

// At 0 dB a is 1, which makes the peaking numerator and denominator equal, so the result must be 0
// without a residue.
TEST(BandResponse, PeakingAtZeroGainIsExactlyFlat) {
    for (const double q : {0.31, 4.33, 19.4}) {
        for (const double w : sweepW()) {
            EXPECT_EQ(bandResponseDb(kPeaking, w, 0.0, q), 0.0) << "q " << q << " w " << w;
        }
    }
}

// One input with its known answer. The tolerance belongs to the case because a shelf only
// approaches its limit: ten octaves away 1e-4 dB is allowed, while values at w = 1 must hold to
// rounding.
struct PointCase {
    const char* what;
    int type;
    double w;
    double gainDb;
    double q;
    double expectedDb;
    double tolerance;
};

void PrintTo(const PointCase& c, std::ostream* os) {
    *os << c.what;
}

class BandAtPoint : public testing::TestWithParam<PointCase> {};

TEST_P(BandAtPoint, HasItsCharacteristicValue) {
    const PointCase& c = GetParam();
    EXPECT_NEAR(bandResponseDb(c.type, c.w, c.gainDb, c.q), c.expectedDb, c.tolerance) << c.what;
}

constexpr double kFar = 1024.0; // ten octaves
INSTANTIATE_TEST_SUITE_P(
    Cookbook, BandAtPoint,
    testing::Values(
        PointCase{"peaking +12 at its centre", kPeaking, 1.0, 12.0, 4.33, 12.0, 1e-12},
        PointCase{"peaking -12 at its centre", kPeaking, 1.0, -12.0, 0.31, -12.0, 1e-12},
        PointCase{"high shelf at half gain on its point", kHighShelf, 1.0, 12.0, 4.33, 6.0, 1e-12},
        PointCase{"high shelf full gain far above", kHighShelf, kFar, 12.0, 4.33, 12.0, 1e-4},
        PointCase{"high shelf flat far below", kHighShelf, 1.0 / kFar, 12.0, 4.33, 0.0, 1e-4},
        PointCase{"low shelf at half gain on its point", kLowShelf, 1.0, -9.0, 4.33, -4.5, 1e-12},
        PointCase{"low shelf full gain far below", kLowShelf, 1.0 / kFar, -9.0, 4.33, -9.0, 1e-4},
        PointCase{"low shelf flat far above", kLowShelf, kFar, -9.0, 4.33, 0.0, 1e-4},
        PointCase{"notch exactly -80 dB at its centre", kNotch, 1.0, 0.0, 4.33, -80.0, 1e-9},
        PointCase{"notch depth does not depend on Q", kNotch, 1.0, 12.0, 0.31, -80.0, 1e-9},
        PointCase{"band-pass 0 dB at its centre", kBandPass, 1.0, 12.0, 4.33, 0.0, 1e-12},
        PointCase{"band-pass ignores the gain", kBandPass, 1.0, -12.0, 19.4, 0.0, 1e-12}));

TEST(BandResponse, BandPassFallsSixDbPerOctaveOnBothSides) {
    // About 6.02 dB. Far above the centre the band-pass behaves as 1 / (q * w) and far below as w
    // / q, so one octave changes the magnitude by a factor of two.
    const double sixDb = 20.0 * std::log10(2.0);
    for (const double q : {0.31, 4.33}) {
        EXPECT_NEAR(bandResponseDb(kBandPass, kFar, 0, q) -
                        bandResponseDb(kBandPass, kFar / 2, 0, q),
                    -sixDb, 1e-3);
        EXPECT_NEAR(bandResponseDb(kBandPass, 1 / kFar, 0, q) -
                        bandResponseDb(kBandPass, 2 / kFar, 0, q),
                    -sixDb, 1e-3);
    }
}

TEST(BandResponse, StaysFiniteOutsideTheDomain) {
    for (int type = 0; type <= 5; ++type) {
        for (const double w : {0.0, -1.0, 1e300}) {
            for (const double q : {0.0, 4.33}) {
                // In the formulas above, w = 0 gives the band-pass a magnitude of zero, 1e300
                // overflows when squared, and q = 0 divides by zero.
                EXPECT_TRUE(std::isfinite(bandResponseDb(type, w, 12.0, q)))
                    << "type " << type << " w " << w << " q " << q;
            }
        }
    }
}

TEST(CrossoverResponse, MatchesButterworthPoles) {
    for (const auto kind : {CrossoverKind::HighPass, CrossoverKind::LowPass}) {
        for (const int exponent : {6, 8}) {
            for (const double f : {20.0, 55.0, 80.0, 300.0, 1000.0, 20480.0}) {
                // The exponent is twice the order because the squared magnitude is 1 / (1 + (f /
                // fc)^(2n)): 6 means order 3 and 8 means order 4.
                const double expected = referenceButterworthDb(kind, f, 80.0, exponent / 2);
                EXPECT_NEAR(crossoverResponseDb(kind, f, 80.0, exponent), expected,
                            1e-9 * std::max(1.0, std::abs(expected)))
                    << "exponent " << exponent << " f " << f;
            }
            // At the cutoff the power term is 1 for either order, so the squared magnitude is one
            // half, about -3.01 dB.
            EXPECT_NEAR(crossoverResponseDb(kind, 80.0, 80.0, exponent), -10 * std::log10(2.0),
                        1e-12);
        }
    }
}

TEST(CrossoverResponse, ZeroFrequenciesGiveAFiniteFloor) {
    EXPECT_EQ(crossoverResponseDb(CrossoverKind::HighPass, 0.0, 80.0, 6), kMinResponseDb);
    EXPECT_EQ(crossoverResponseDb(CrossoverKind::LowPass, 20.0, 0.0, 6), kMinResponseDb);
    // The ratio f / fc would be 0 / 0 here, and the floor is expected instead of a NaN. With a
    // real cutoff, as in the next check, a low-pass lets zero frequency through at 0 dB.
    EXPECT_EQ(crossoverResponseDb(CrossoverKind::LowPass, 0.0, 0.0, 6), kMinResponseDb);
    EXPECT_EQ(crossoverResponseDb(CrossoverKind::LowPass, 0.0, 80.0, 6), 0.0);
}

TEST(Grid, PointsFollowTheTwelfthOctaveSeries) {
    EXPECT_EQ(gridFrequency(1), 20.0);
    EXPECT_EQ(gridFrequency(0), gridFrequency(1));
    // Point n is 20 * 2^((n - 1) / 12) Hz, so 12 points make an octave and point 121 lies ten
    // octaves up, at 20 * 1024.
    EXPECT_DOUBLE_EQ(gridFrequency(13), 40.0);
    EXPECT_NEAR(gridFrequency(69), 1015.9, 0.05);
    EXPECT_DOUBLE_EQ(gridFrequency(121), 20480.0);
    // A band's own point must be exactly w = 1 for the centre values above to hold.
    EXPECT_EQ(gridRatio(0), 1.0);
    EXPECT_DOUBLE_EQ(gridRatio(12), 2.0);
    EXPECT_DOUBLE_EQ(gridRatio(-24), 0.25);
}

} // namespace
} // namespace mivo
