#pragma once

#include <array>
#include <cstddef>

namespace mivo {

// The response is evaluated on 122 points: point j >= 1 stands for 20 * 2^((j - 1) / 12) Hz,
// an exact 1/12-octave series from 20 Hz to 20480 Hz; point 0 repeats point 1. A band with
// frequency index k is centred exactly on point k.
inline constexpr std::size_t kGridPointCount = 122;
inline constexpr int kLastGridPoint = 121;

// 20 * 2^(steps / 12) Hz: the exact series the grid lies on, for any number of steps.
double seriesFrequency(int steps);
// F_j in hertz; point 0 is point 1, j outside 0..121 is held to that range.
double gridFrequency(int j);
// 2^(steps / 12): the normalised frequency w of a point `steps` grid points away from a band's
// centre. Looked up, not computed, because the curves need it for every band and point.
double gridRatio(int steps);

// Results are held to this range: outside the filters' domain (w, Q or a cut-off not positive)
// the formulas meet log(0) or 0/0, and a pixel row must never be made from an infinite value.
inline constexpr double kMinResponseDb = -1000.0;
inline constexpr double kMaxResponseDb = 1000.0;

using GridDb = std::array<double, kGridPointCount>;

// One equaliser band with its per-band constants worked out once, for evaluating many points.
// `type` is the stored code: 0 bypass, 1 peaking, 2 band-pass, 3 high shelf, 4 low shelf,
// 5 notch; any other code is flat.
class BandResponse {
public:
    BandResponse(int type, double gainDb, double q);
    // Magnitude in dB at the normalised frequency w = f / f_centre.
    double db(double w) const;
    // The band centred on point k (held to 0..121) at every grid point j, w = 2^((j - k) / 12).
    void dbOnGrid(int k, GridDb& out) const;

private:
    enum class Shape { Flat, Peaking, BandPass, HighShelf, LowShelf, Notch };
    double peakingDb(double w) const;
    double bandPassDb(double w) const;
    double highShelfDb(double w) const;
    double lowShelfDb(double w) const;
    double notchDb(double w) const;

    Shape shape_ = Shape::Flat;
    double a_ = 1.0; // square root of the linear gain
    double invQ_ = 1.0;
    double aOverQ_ = 1.0;
    double oneOverAQ_ = 1.0;
};

// Magnitude in dB of an analogue band at w; gain in dB, q the quality factor (not the code).
double bandResponseDb(int type, double w, double gainDb, double q);

enum class CrossoverKind { HighPass, LowPass };

// Butterworth magnitude in dB: |H|^2 = 1 / (1 + (f / fc)^n) for the low-pass, with fc / f for
// the high-pass; n = 8 is 4th order, n = 6 is 3rd order.
double crossoverResponseDb(CrossoverKind kind, double f, double fc, int exponent);

} // namespace mivo
