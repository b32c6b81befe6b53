/*
 * Computes the magnitude response in dB of equaliser bands and crossover filters, for single
 * points and for a whole logarithmic frequency grid. Grid points lie 1/12 octave apart, so the
 * ratio of two grid frequencies depends on their distance alone; one shared table, built on first
 * use, holds the ratio for each distance. A BandResponse fixes its shape and constants when it is
 * built, then evaluates the shape's formula either at one ratio or along a slice of that table.
 * The band and crossover formulas end in powerDb or amplitudeDb, which convert to dB and hold the
 * result to the header's range.
 */
#include "graph/ResponseMath.h"

#include "model/ValueScales.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace mivo {

namespace {

constexpr double kLowestGridHz = 20.0;
constexpr double kStepsPerOctave = 12.0;
// Added to the notch's |H| before the logarithm: limits its depth to -80 dB at the centre.
constexpr double kNotchFloor = 0.0001;

// The largest distance between two points of 0..121, so the table runs from -121 to 121 steps: 243
// entries, with ratio 1 at index 121.
constexpr int kMaxSteps = kLastGridPoint;
constexpr std::size_t kRatioCount = 2 * kMaxSteps + 1;

// A function-local static is filled once, on the first call, and that initialisation is
// thread-safe. Index i holds 2^((i - 121) / 12), for example index 133 holds 2.
const std::array<double, kRatioCount>& ratioTable() {
    static const std::array<double, kRatioCount> table = [] {
        std::array<double, kRatioCount> t{};
        for (std::size_t i = 0; i < kRatioCount; ++i) {
            t[i] = std::exp2((static_cast<double>(i) - kMaxSteps) / kStepsPerOctave);
        }
        return t;
    }();
    return table;
}

// NaN is tested first because std::clamp would return it unchanged: each comparison with NaN is
// false. The minus infinity from log(0) needs no test, since the clamp brings it to -1000.
double heldDb(double db) {
    return std::isnan(db) ? kMinResponseDb : std::clamp(db, kMinResponseDb, kMaxResponseDb);
}

double square(double v) {
    return v * v;
}

// 10 * log10 through the natural logarithm, which the C library computes about twice as fast.
constexpr double kTenOverLn10 = 10.0 / std::numbers::ln10;

double powerDb(double powerRatio) {
    return heldDb(kTenOverLn10 * std::log(powerRatio));
}

// An amplitude ratio needs 20 * log10, hence the extra factor 2 against powerDb.
double amplitudeDb(double amplitudeRatio) {
    return heldDb(2.0 * kTenOverLn10 * std::log(amplitudeRatio));
}

// r^n by squaring: exact for the small exponents used, and no pow() per point.
double integerPower(double r, int n) {
    const bool invert = n < 0;
    // Negating in unsigned arithmetic stays defined even for the smallest int, where -n would
    // overflow.
    unsigned e = invert ? 0U - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    double result = 1.0;
    // Each pass handles one bit of the exponent while r runs through r, r^2, r^4 and so on. For n
    // = 6 (binary 110) the result collects r^2 and r^4; for n = 0 the loop is skipped and the
    // result is 1.
    while (e != 0U) {
        if ((e & 1U) != 0U) {
            result *= r;
        }
        r *= r;
        e >>= 1U;
    }
    return invert ? 1.0 / result : result;
}

} // namespace

// Computed directly because steps may lie outside the table, whose lookup would hold them to 121
// either way.
double seriesFrequency(int steps) {
    return kLowestGridHz * std::exp2(static_cast<double>(steps) / kStepsPerOctave);
}

double gridFrequency(int j) {
    // The lower limit is 1, not 0, which makes point 0 return 20 Hz like point 1. Point 13 is 12
    // steps up and gives 40 Hz, point 121 gives 20480 Hz.
    const int point = std::clamp(j, 1, kLastGridPoint);
    return kLowestGridHz * gridRatio(point - 1);
}

double gridRatio(int steps) {
    // Clamping before the shift by 121 keeps the index within 0..242; larger distances return the
    // ratio at the table's end.
    return ratioTable()[static_cast<std::size_t>(std::clamp(steps, -kMaxSteps, kMaxSteps) +
                                                 kMaxSteps)];
}

BandResponse::BandResponse(int type, double gainDb, double q) {
    switch (type) {
    case static_cast<int>(FilterType::Peaking):
        shape_ = Shape::Peaking;
        break;
    case static_cast<int>(FilterType::BandPass):
        shape_ = Shape::BandPass;
        break;
    case static_cast<int>(FilterType::HighShelf):
        shape_ = Shape::HighShelf;
        break;
    case static_cast<int>(FilterType::LowShelf):
        shape_ = Shape::LowShelf;
        break;
    case static_cast<int>(FilterType::Notch):
        shape_ = Shape::Notch;
        break;
    default: // bypass, and codes no control produces
        shape_ = Shape::Flat;
        break;
    }
    // The divisor is 40 because A is the square root of the linear gain. In peakingDb at w = 1 the
    // dip term is 0 and Q cancels, leaving a power ratio of A^4 = 10^(gainDb / 10), which is
    // exactly gainDb.
    a_ = std::pow(10.0, gainDb / 40.0);
    invQ_ = 1.0 / q;
    aOverQ_ = a_ * invQ_;
    oneOverAQ_ = invQ_ / a_;
}

// The magnitudes of the analogue cookbook prototypes at s = i*w. The shelves use the fixed
// slope sqrt(2A) (shelf slope 1) whatever the Q code; band-pass and notch ignore the gain.

inline double BandResponse::peakingDb(double w) const {
    const double dip = square(1.0 - w * w);
    return powerDb((dip + square(w * aOverQ_)) / (dip + square(w * oneOverAQ_)));
}

// At w = 1 numerator and denominator are equal, so the centre is at 0 dB whatever the Q.
inline double BandResponse::bandPassDb(double w) const {
    const double b = square(w * invQ_);
    return powerDb(b / (square(1.0 - w * w) + b));
}

// Far below the centre the ratio tends to 1 (0 dB), far above it to A^4 (the full gain). At w = 1
// it is A^2, half the gain in dB.
inline double BandResponse::highShelfDb(double w) const {
    const double w2 = w * w;
    const double slope = 2.0 * a_ * w2;
    return powerDb(a_ * a_ * (square(1.0 - a_ * w2) + slope) / (square(a_ - w2) + slope));
}

// The high shelf with its two squared terms exchanged, so the full gain lies below the centre and
// 0 dB above it.
inline double BandResponse::lowShelfDb(double w) const {
    const double w2 = w * w;
    const double slope = 2.0 * a_ * w2;
    return powerDb(a_ * a_ * (square(a_ - w2) + slope) / (square(1.0 - a_ * w2) + slope));
}

// The floor is added to an amplitude, so this shape takes the square root first and converts with
// amplitudeDb.
inline double BandResponse::notchDb(double w) const {
    const double dip = square(1.0 - w * w);
    return amplitudeDb(std::sqrt(dip / (dip + square(w * invQ_))) + kNotchFloor);
}

double BandResponse::db(double w) const {
    switch (shape_) {
    case Shape::Flat:
        return 0.0;
    case Shape::Peaking:
        return peakingDb(w);
    case Shape::BandPass:
        return bandPassDb(w);
    case Shape::HighShelf:
        return highShelfDb(w);
    case Shape::LowShelf:
        return lowShelfDb(w);
    case Shape::Notch:
        return notchDb(w);
    }
    return 0.0;
}

// The slice of 122 ratios starts at index 121 - k, which puts ratio 1 at j = k. For k = 0 it
// covers indices 121..242 and for k = 121 indices 0..121, so holding k to that range is what keeps
// the reads inside the table.
void BandResponse::dbOnGrid(int k, GridDb& out) const {
    // Ratios for j = 0..121 start at 2^(-k / 12).
    const double* w = ratioTable().data() + (kMaxSteps - std::clamp(k, 0, kMaxSteps));
    // Takes the formula as a parameter so that the shape is chosen once per curve and not again at
    // each point.
    const auto fill = [&](auto shapeDb) {
        for (std::size_t j = 0; j < kGridPointCount; ++j) {
            out[j] = shapeDb(w[j]);
        }
    };
    switch (shape_) {
    case Shape::Flat:
        out.fill(0.0);
        break;
    case Shape::Peaking:
        fill([this](double x) { return peakingDb(x); });
        break;
    case Shape::BandPass:
        fill([this](double x) { return bandPassDb(x); });
        break;
    case Shape::HighShelf:
        fill([this](double x) { return highShelfDb(x); });
        break;
    case Shape::LowShelf:
        fill([this](double x) { return lowShelfDb(x); });
        break;
    case Shape::Notch:
        fill([this](double x) { return notchDb(x); });
        break;
    }
}

// Works out the band's constants, including a pow(), on each call. For many points of one band,
// keep a BandResponse instead.
double bandResponseDb(int type, double w, double gainDb, double q) {
    return BandResponse(type, gainDb, q).db(w);
}

// The high-pass is the low-pass with the ratio turned over. At f = fc both give 1/2, about -3 dB;
// a low-pass with exponent 8 at f = 2 * fc gives 1/257, about -24 dB.
double crossoverResponseDb(CrossoverKind kind, double f, double fc, int exponent) {
    const double ratio = kind == CrossoverKind::LowPass ? f / fc : fc / f;
    return powerDb(1.0 / (1.0 + integerPower(ratio, exponent)));
}

} // namespace mivo
