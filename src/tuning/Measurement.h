#pragma once

#include "graph/ResponseMath.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo::tuning {

struct MeasurementPoint {
    double hz = 0.0;
    double spl = 0.0;
    std::optional<double> phaseDegrees;
};

// A measurement on the graph's grid, offset so that its average over the points it covers
// (within 20 Hz to 20 kHz) is 0 dB.
struct Measurement {
    std::vector<MeasurementPoint> points; // as read, rising frequencies
    double offsetDb = 0.0;                // added to every SPL; the legend shows it
    GridDb gridDb{};                      // offset SPL at each grid point (point 0 = point 1)
    std::array<bool, kGridPointCount> covered{}; // false outside the measured frequencies
};

struct MeasurementResult {
    std::optional<Measurement> measurement;
    std::string error; // "line N: ...", set when `measurement` is empty
};

// A measurement tool's text export: per line a frequency in Hz, the SPL in dB and an optional
// phase in degrees, separated by blanks, commas or semicolons; lines starting with '*' are
// comments. Frequencies must rise. Anything else is refused naming the first line that is not a
// point.
MeasurementResult parseMeasurement(std::string_view text);

// The measurement with an equaliser curve added: what the room would give with it. Points the
// measurement does not cover stay uncovered.
GridDb predictedDb(const Measurement& measurement, const GridDb& curveDb);

} // namespace mivo::tuning
