/*
 * Reads a measurement's text into points, carries them onto the graph's frequency grid and shifts
 * the result to a 0 dB average. Each line is trimmed, split into numbers and checked against the
 * point before it; once all lines are in, the grid is filled by interpolation. The order matters:
 * interpolate relies on the positive, strictly rising frequencies that the line checks ensure, and
 * the offset can be added only when the sum over the covered points is complete. predictedDb then
 * works on the finished grid alone.
 */
#include "tuning/Measurement.h"

#include "tuning/TextLines.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace mivo::tuning {
namespace {

// Far beyond any sound level, and small enough that the average over the graph stays finite.
constexpr double kMaxLevelDb = 1000.0;

// A run of separators counts as one, so "20,, 75" gives two numbers and no empty field.
bool separator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r';
}

// The numbers of a line, or none when anything else is on it.
std::optional<std::vector<double>> numbers(std::string_view line) {
    std::vector<double> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && separator(line[i])) {
            ++i;
        }
        if (i == line.size()) {
            break;
        }
        const char* begin = line.data() + i;
        // std::from_chars takes a leading minus but refuses a plus, so the plus is stepped over.
        if (*begin == '+') {
            ++begin;
        }
        double value = 0.0;
        const auto [end, ec] = std::from_chars(begin, line.data() + line.size(), value);
        // std::from_chars also reads "inf" and "nan" as numbers; the finite check keeps them out
        // of the comparisons and the average.
        if (ec != std::errc() || !std::isfinite(value)) {
            return std::nullopt;
        }
        i = static_cast<std::size_t>(end - line.data());
        // A number must end at a separator or at the line's end: "20Hz" stops at the 'H' and the
        // whole line is refused.
        if (i < line.size() && !separator(line[i])) {
            return std::nullopt;
        }
        out.push_back(value);
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Linear in dB over log frequency between the two points around `hz`.
double interpolate(const std::vector<MeasurementPoint>& p, double hz) {
    // The list must not be empty, or the first branch would read past its end. Outside the
    // measured range the nearest end's level holds. Between 100 Hz at 60 dB and 400 Hz at 70 dB,
    // 200 Hz gives t = log 2 / log 4 = 0.5, so 65 dB.
    const auto above = std::lower_bound(
        p.begin(), p.end(), hz, [](const MeasurementPoint& m, double f) { return m.hz < f; });
    if (above == p.begin()) {
        return above->spl;
    }
    const auto below = above - 1;
    if (above == p.end()) {
        return below->spl;
    }
    const double t = std::log(hz / below->hz) / std::log(above->hz / below->hz);
    return below->spl + t * (above->spl - below->spl);
}

} // namespace

MeasurementResult parseMeasurement(std::string_view text) {
    Measurement m;
    int lineNumber = 0;
    for (const std::string_view whole : textLines(text)) {
        const std::string_view line = trimmed(whole);
        // Counted before blank lines and comments are skipped, so that the number in an error
        // matches the file.
        ++lineNumber;
        if (line.empty() || line.front() == '*') {
            continue;
        }
        const auto fail = [&](const std::string& why) {
            return MeasurementResult{std::nullopt, "line " + std::to_string(lineNumber) + ": \"" +
                                                       std::string(line) + "\": " + why};
        };
        const auto values = numbers(line);
        if (!values || values->size() < 2 || values->size() > 3) {
            return fail("not a measurement point (frequency, SPL and an optional phase)");
        }
        const MeasurementPoint p{(*values)[0], (*values)[1],
                                 values->size() == 3 ? std::optional((*values)[2]) : std::nullopt};
        // The logarithms in interpolate need frequencies above zero.
        if (!(p.hz > 0.0)) {
            return fail("the frequency must be above 0 Hz");
        }
        if (std::abs(p.spl) > kMaxLevelDb) {
            return fail("the SPL must lie within -1000 and 1000 dB");
        }
        // Equal frequencies are refused too: they would make the logarithm that interpolate
        // divides by zero.
        if (!m.points.empty() && p.hz <= m.points.back().hz) {
            return fail("the frequencies must rise from line to line");
        }
        m.points.push_back(p);
    }
    if (m.points.size() < 2) {
        return {std::nullopt, "the file holds fewer than two measurement points"};
    }
    // Half a grid step of slack: a measurement to 20 kHz covers the last point (20480 Hz).
    const double halfStep = std::pow(2.0, 1.0 / 24.0);
    const double first = m.points.front().hz;
    const double last = m.points.back().hz;
    double sum = 0.0;
    int count = 0;
    // Point 0 is left out here and copied from point 1 at the end, so it does not weigh on the
    // average.
    for (std::size_t j = 1; j < kGridPointCount; ++j) {
        const double hz = gridFrequency(static_cast<int>(j));
        m.covered[j] = hz >= first / halfStep && hz <= last * halfStep;
        if (m.covered[j]) {
            m.gridDb[j] = interpolate(m.points, hz);
            sum += m.gridDb[j];
            ++count;
        }
    }
    if (count == 0) {
        return {std::nullopt, "the measurement has no point between 20 Hz and 20 kHz"};
    }
    // Covered levels of 70, 74 and 78 dB sum to 222, so the offset is -74 and they become -4, 0
    // and 4.
    m.offsetDb = -sum / count;
    for (std::size_t j = 1; j < kGridPointCount; ++j) {
        if (m.covered[j]) {
            m.gridDb[j] += m.offsetDb;
        }
    }
    // Copied after the shift, so that point 0 carries the offset as well.
    m.gridDb[0] = m.gridDb[1];
    m.covered[0] = m.covered[1];
    return {std::move(m), {}};
}

GridDb predictedDb(const Measurement& measurement, const GridDb& curveDb) {
    GridDb out{};
    for (std::size_t j = 0; j < kGridPointCount; ++j) {
        // An uncovered point's 0.0 looks like a real 0 dB; only the measurement's `covered` tells
        // them apart.
        out[j] = measurement.covered[j] ? measurement.gridDb[j] + curveDb[j] : 0.0;
    }
    return out;
}

} // namespace mivo::tuning
