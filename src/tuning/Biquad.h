#pragma once

#include "tuning/FilterFile.h"

namespace mivo::tuning {

// The sample rate the imported filters are evaluated at, as the PC equaliser would run them.
inline constexpr double kFilterSampleRate = 48000.0;

// Shelf slopes a filter line takes when it gives none: Equalizer APO's plain LS and HS use
// S = 0.9, LSC and HSC Q = 1/sqrt(2) (the same as S = 1, the console's own shelf).
inline constexpr double kPlainShelfSlope = 0.9;
inline constexpr double kCornerShelfQ = 0.70710678118654752;
// A notch line without a Q.
inline constexpr double kDefaultNotchQ = 30.0;

// Normalised second-order section: b0, b1, b2 over 1, a1, a2.
struct BiquadCoefficients {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// The Audio EQ Cookbook section for a filter of a mappable shape at `sampleRate`; a flat one for
// `Other` and for frequencies at or above Nyquist.
BiquadCoefficients cookbookBiquad(const FilterSpec& filter, double sampleRate = kFilterSampleRate);

// |H| in dB at `hz`.
double biquadDb(const BiquadCoefficients& c, double hz, double sampleRate = kFilterSampleRate);

// The analogue quality factor a width stands for (BW in octaves converts as the cookbook does);
// none for shelf slopes and lines without a width.
double qualityOf(const FilterSpec& filter);

} // namespace mivo::tuning
