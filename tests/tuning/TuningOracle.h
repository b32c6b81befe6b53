#pragma once

// An independent reckoning of what the tuning code must compute: the imported filters as Audio
// EQ Cookbook biquads at 48 kHz, evaluated through complex arithmetic, against the section's
// curve as the graph computes it. Shares nothing with the fitting code but the file's meaning.

#include "graph/CurveComputation.h"
#include "model/ParameterImage.h"
#include "tuning/EqSection.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace mivo::tuning::oracle {

struct Filter {
    std::string type; // PK, LS, HS, LSC, HSC, NO
    double hz = 1000.0;
    double gain = 0.0;
    double q = 0.0;       // 0: none given
    double bwOct = 0.0;   // 0: none given
    double slopeDb = 0.0; // "LS 12dB"; 0: none given
};

inline double magnitudeDb(const Filter& f, double hz) {
    constexpr double fs = 48000.0;
    const double a = std::pow(10.0, f.gain / 40.0);
    const double w0 = 2.0 * std::numbers::pi * f.hz / fs;
    const bool shelf = f.type != "PK" && f.type != "NO";
    double alpha = 0.0;
    if (f.q > 0.0) {
        alpha = std::sin(w0) / (2.0 * f.q);
    } else if (f.bwOct > 0.0) {
        alpha = std::sin(w0) * std::sinh(std::log(2.0) / 2.0 * f.bwOct * w0 / std::sin(w0));
    } else if (shelf) {
        const double s = f.slopeDb > 0.0                      ? f.slopeDb / 12.0
                         : (f.type == "LS" || f.type == "HS") ? 0.9
                                                              : 1.0;
        alpha = std::sin(w0) / 2.0 * std::sqrt((a + 1.0 / a) * (1.0 / s - 1.0) + 2.0);
    } else {
        alpha = std::sin(w0) / (2.0 * 30.0); // a notch without a Q
    }
    const double c = std::cos(w0);
    const double r = 2.0 * std::sqrt(a) * alpha;
    double b[3];
    double d[3];
    if (f.type == "PK") {
        b[0] = 1 + alpha * a, b[1] = -2 * c, b[2] = 1 - alpha * a;
        d[0] = 1 + alpha / a, d[1] = -2 * c, d[2] = 1 - alpha / a;
    } else if (f.type == "NO") {
        b[0] = 1, b[1] = -2 * c, b[2] = 1;
        d[0] = 1 + alpha, d[1] = -2 * c, d[2] = 1 - alpha;
    } else if (f.type[0] == 'L') {
        b[0] = a * ((a + 1) - (a - 1) * c + r), b[1] = 2 * a * ((a - 1) - (a + 1) * c),
        b[2] = a * ((a + 1) - (a - 1) * c - r);
        d[0] = (a + 1) + (a - 1) * c + r, d[1] = -2 * ((a - 1) + (a + 1) * c),
        d[2] = (a + 1) + (a - 1) * c - r;
    } else {
        b[0] = a * ((a + 1) + (a - 1) * c + r), b[1] = -2 * a * ((a - 1) + (a + 1) * c),
        b[2] = a * ((a + 1) + (a - 1) * c - r);
        d[0] = (a + 1) - (a - 1) * c + r, d[1] = 2 * ((a - 1) - (a + 1) * c),
        d[2] = (a + 1) - (a - 1) * c - r;
    }
    const std::complex<double> zi = std::polar(1.0, -2.0 * std::numbers::pi * hz / fs);
    const std::complex<double> h =
        (b[0] + b[1] * zi + b[2] * zi * zi) / (d[0] + d[1] * zi + d[2] * zi * zi);
    return 20.0 * std::log10(std::max(std::abs(h), 1e-10));
}

inline double pointHz(int j) {
    return 20.0 * std::pow(2.0, (j - 1) / 12.0);
}

struct Figures {
    double max = 0.0;
    double rms = 0.0;
    double atHz = 0.0;
};

// Both curves held to the graph's +-24 dB, as the report does.
inline Figures compare(const std::vector<double>& curve, const std::vector<Filter>& filters) {
    Figures out;
    double sum = 0.0;
    for (int j = 1; j <= 121; ++j) {
        double asked = 0.0;
        for (const Filter& f : filters) {
            asked += magnitudeDb(f, pointHz(j));
        }
        const double d =
            std::abs(std::clamp(curve[j], -24.0, 24.0) - std::clamp(asked, -24.0, 24.0));
        sum += d * d;
        if (d > out.max) {
            out.max = d;
            out.atHz = pointHz(j);
        }
    }
    out.rms = std::sqrt(sum / 121.0);
    return out;
}

// The section's curve as the graph draws it, from an image where nothing else of that curve
// bends it: the effect mode on the section's record, the microphone tone section flat and off.
inline std::vector<double> sectionCurve(const EqSection& section, ParameterImage image) {
    using namespace layout;
    if (section.curve == CurveId::Effect) {
        image.set(kFxMode,
                  static_cast<std::uint8_t>((section.bands[0] - kFxRecordBase) / kFxRecordSize));
    }
    if (section.curve == CurveId::Mic) {
        image.set(band(kMicTone, 0) + kBandFreq, 0);
        image.set(band(kMicTone, 3) + kBandFreq, 122);
        for (const std::size_t i : {1, 2}) {
            image.set(band(kMicTone, i) + kBandType, 3);
            image.set(band(kMicTone, i) + kBandGain, 24);
        }
    }
    const CurveDb db = curveDb(section.curve, image);
    return {db.begin(), db.end()};
}

} // namespace mivo::tuning::oracle
