/*
 * Computes second-order filter sections from parsed filter lines and evaluates their response in
 * decibels. cookbookBiquad turns the width into alpha, picks the formula by shape and divides the
 * result by a0; biquadDb then takes those coefficients and needs the same sample rate to give the
 * right curve. qualityOf is separate and expresses a width as a Q without building a section. The
 * functions keep no state.
 */
#include "tuning/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mivo::tuning {
namespace {

// The cookbook's alpha for the width the line gives.
double alphaOf(const FilterSpec& f, double w0, double a) {
    // Positive, and so fit to divide by, because cookbookBiquad admits only frequencies strictly
    // between 0 and Nyquist.
    const double sn = std::sin(w0);
    switch (f.width) {
    case FilterWidth::Q:
        return sn / (2.0 * f.widthValue);
    case FilterWidth::BandwidthOctaves:
        // For one octave at a low frequency w0 / sn is close to 1 and sinh(0.347) is 0.354, which
        // equals a Q of 1.414. The factor w0 / sn widens alpha towards Nyquist.
        return sn * std::sinh(std::numbers::ln2 / 2.0 * f.widthValue * w0 / sn);
    case FilterWidth::Slope:
        // With S = 1 the first term vanishes and alpha is 0.7071 * sn, the same as for Q 0.7071.
        return sn / 2.0 * std::sqrt((a + 1.0 / a) * (1.0 / f.widthValue - 1.0) + 2.0);
    case FilterWidth::None:
        break;
    }
    if (f.shape == FilterShape::Notch) {
        return sn / (2.0 * kDefaultNotchQ);
    }
    const bool plain = f.type == "LS" || f.type == "HS";
    if (plain) {
        return sn / 2.0 * std::sqrt((a + 1.0 / a) * (1.0 / kPlainShelfSlope - 1.0) + 2.0);
    }
    return sn / (2.0 * kCornerShelfQ);
}

BiquadCoefficients normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

} // namespace

BiquadCoefficients cookbookBiquad(const FilterSpec& f, double sampleRate) {
    // Written as a negation so that a NaN frequency is turned away too. The default coefficients
    // returned pass the signal at 0 dB.
    if (f.shape == FilterShape::Other || !(f.frequencyHz > 0.0) ||
        f.frequencyHz >= sampleRate / 2.0) {
        return {};
    }
    // Divided by 40, not 20, because the formulas use the gain's square root: +6 dB gives a =
    // 1.413, and a peak's centre gain is a * a = 1.995.
    const double a = std::pow(10.0, f.gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * f.frequencyHz / sampleRate;
    const double cs = std::cos(w0);
    // Near Nyquist a wide bandwidth overflows sinh: the limiting shape is as good and finite.
    constexpr double kMaxAlpha = 1e9;
    const double alpha = std::min(alphaOf(f, w0, a), kMaxAlpha);
    const double rootA = 2.0 * std::sqrt(a) * alpha;
    switch (f.shape) {
    case FilterShape::Peaking:
        return normalised(1.0 + alpha * a, -2.0 * cs, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cs,
                          1.0 - alpha / a);
    case FilterShape::Notch:
        return normalised(1.0, -2.0 * cs, 1.0, 1.0 + alpha, -2.0 * cs, 1.0 - alpha);
    case FilterShape::LowShelf:
        return normalised(
            a * ((a + 1.0) - (a - 1.0) * cs + rootA), 2.0 * a * ((a - 1.0) - (a + 1.0) * cs),
            a * ((a + 1.0) - (a - 1.0) * cs - rootA), (a + 1.0) + (a - 1.0) * cs + rootA,
            -2.0 * ((a - 1.0) + (a + 1.0) * cs), (a + 1.0) + (a - 1.0) * cs - rootA);
    case FilterShape::HighShelf:
        return normalised(
            a * ((a + 1.0) + (a - 1.0) * cs + rootA), -2.0 * a * ((a - 1.0) + (a + 1.0) * cs),
            a * ((a + 1.0) + (a - 1.0) * cs - rootA), (a + 1.0) - (a - 1.0) * cs + rootA,
            2.0 * ((a - 1.0) - (a + 1.0) * cs), (a + 1.0) - (a - 1.0) * cs - rootA);
    case FilterShape::Other:
        break;
    }
    return {};
}

// Evaluates the section at z = e^(jw). The powers of 1/z have negative sines, hence the minus
// signs in both imaginary parts.
double biquadDb(const BiquadCoefficients& c, double hz, double sampleRate) {
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    const double c1 = std::cos(w);
    const double s1 = std::sin(w);
    const double c2 = std::cos(2.0 * w);
    const double s2 = std::sin(2.0 * w);
    const double nr = c.b0 + c.b1 * c1 + c.b2 * c2;
    const double ni = -(c.b1 * s1 + c.b2 * s2);
    const double dr = 1.0 + c.a1 * c1 + c.a2 * c2;
    const double di = -(c.a1 * s1 + c.a2 * s2);
    const double num = nr * nr + ni * ni;
    const double den = dr * dr + di * di;
    // A notch's zero lies on the circle: keep the logarithm finite, as the console's curve does.
    constexpr double kFloor = 1e-20;
    // The factor is 10 because num and den are already squared magnitudes.
    return 10.0 * std::log10(std::max(num, kFloor) / std::max(den, kFloor));
}

double qualityOf(const FilterSpec& f) {
    switch (f.width) {
    case FilterWidth::Q:
        return f.widthValue;
    case FilterWidth::BandwidthOctaves: {
        const double p = std::pow(2.0, f.widthValue);
        // Two octaves give p = 4 and a Q of 2 / 3.
        return std::sqrt(p) / (p - 1.0);
    }
    case FilterWidth::Slope:
        return 0.0;
    case FilterWidth::None:
        break;
    }
    return f.shape == FilterShape::Notch ? kDefaultNotchQ : 0.0;
}

} // namespace mivo::tuning
