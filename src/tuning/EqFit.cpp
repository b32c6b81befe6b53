/*
 * Fits the filters of an imported file to the bands of an equaliser section, whose settings exist
 * only as discrete codes. fitFilterFile refuses what cannot fit, gives each active filter the
 * nearest codes, lets Refinement move the inexact bands to bring the summed curve closer, and
 * tries the result on a copy of the image. applyFit then writes the bytes that fitChanges finds
 * different. Curves are in decibels on a shared frequency grid, so bands combine by addition, and
 * both sides are limited to the same range before they are compared.
 */
#include "tuning/EqFit.h"

#include "edit/EditRules.h"
#include "model/DisplayTexts.h"
#include "model/FieldTable.h"
#include "model/ValueScales.h"
#include "tuning/Biquad.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mivo::tuning {
namespace {

using layout::kBandFreq;
using layout::kBandGain;
using layout::kBandQ;
using layout::kBandType;

constexpr int kFlatGain = kGainCodeZeroDb;
// One decibel is two codes, so +3 dB is kFlatGain + 6.
constexpr int kGainStep = 2; // a band's gain moves in whole decibels
// Refinement ends when a pass moves nothing; every move lowers the error, so this bound is never
// the reason in practice.
constexpr int kMaxPasses = 1000;
// A move must lower the squared error by more than rounding noise.
constexpr double kImprovement = 1e-12;

// How close a value must be to what a code means to count as that code: frequencies within
// 0.1 % (far below the 5.9 % between neighbours), Q and gain to the two decimals shown.
constexpr double kFrequencyTolerance = 1e-3;
constexpr double kValueTolerance = 0.004;
// "Q 0.71" lies 0.0029 from 0.7071 and counts as the console's shelf; "Q 0.70" lies 0.0071 away
// and does not.
constexpr double kShelfTolerance = 0.005;

int typeCode(FilterShape s) {
    switch (s) {
    case FilterShape::Peaking:
        return static_cast<int>(FilterType::Peaking);
    case FilterShape::LowShelf:
        return static_cast<int>(FilterType::LowShelf);
    case FilterShape::HighShelf:
        return static_cast<int>(FilterType::HighShelf);
    case FilterShape::Notch:
        return static_cast<int>(FilterType::Notch);
    case FilterShape::Other:
        break;
    }
    // fitFilterFile does not get here with an active filter, since fileRefusal turns such a file
    // away first.
    return static_cast<int>(FilterType::Bypass);
}

// Together with shapeUsesQ this decides which codes a filter sets and which ones Refinement may
// vary.
bool shapeUsesGain(FilterShape s) {
    return s == FilterShape::Peaking || s == FilterShape::LowShelf || s == FilterShape::HighShelf;
}
bool shapeUsesQ(FilterShape s) {
    return s == FilterShape::Peaking || s == FilterShape::Notch;
}

struct CodeRange {
    int min;
    int max;
};
// Takes the limits from the edit rules, so the fit proposes only codes within the range a field
// accepts. Both ends are inclusive.
CodeRange rangeOf(std::size_t offset) {
    const EditRule& r = editRule(offset);
    return {r.minimum, r.maximum};
}

int nearestFrequency(double hz, CodeRange r) {
    // Twelve codes make an octave and code 1 is the first grid frequency, so twice that frequency
    // gives 12 + 1 = 13. The frequency must be positive for the logarithm; one beyond the range
    // lands on its nearest end.
    const int k = static_cast<int>(std::lround(12.0 * std::log2(hz / gridFrequency(1)))) + 1;
    return std::clamp(k, r.min, r.max);
}

int nearestGain(double db, CodeRange r) {
    // Limited in decibels before rounding, so an extreme gain cannot overflow the integer. A gain
    // of 3.4 dB rounds to 3 steps and gives kFlatGain + 6.
    const long steps = std::lround(std::clamp(db, gainDb(r.min), gainDb(r.max)));
    return std::clamp(kFlatGain + kGainStep * static_cast<int>(steps), r.min, r.max);
}

int nearestQ(double q, CodeRange r) {
    int best = r.min;
    for (int c = r.min; c <= r.max; ++c) {
        // Compares ratios rather than differences: for a Q of 1, the values 0.5 and 2 are equally
        // far. On a tie the lower code stays.
        if (std::abs(std::log(q / qAt(c))) < std::abs(std::log(q / qAt(best)))) {
            best = c;
        }
    }
    return best;
}

std::optional<int> onGridFrequency(double hz, CodeRange r) {
    for (int k = r.min; k <= r.max; ++k) {
        // A file may hold either the exact grid frequency or the value frequencyAt gives for the
        // code; both count as that code. Near 1000 Hz the tolerance is about 1 Hz.
        if (std::abs(hz / gridFrequency(k) - 1.0) < kFrequencyTolerance ||
            std::abs(hz / frequencyAt(k) - 1.0) < kFrequencyTolerance) {
            return k;
        }
    }
    return std::nullopt;
}

std::optional<int> onGridGain(double db, CodeRange r) {
    for (int g = r.min; g <= r.max; ++g) {
        // Odd codes are passed over because a band's gain moves two codes at a time.
        if (g % kGainStep == 0 && std::abs(db - gainDb(g)) < kValueTolerance) {
            return g;
        }
    }
    return std::nullopt;
}

std::optional<int> onGridQ(double q, CodeRange r) {
    for (int c = r.min; c <= r.max; ++c) {
        if (std::abs(q - qAt(c)) < kValueTolerance) {
            return c;
        }
    }
    return std::nullopt;
}

// The console's shelves have the cookbook's steepest slope without overshoot, S = 1.
bool consoleShelf(const FilterSpec& f) {
    switch (f.width) {
    case FilterWidth::None:
        // Without a width, plain LS and HS take slope 0.9 and so differ from the console's shelf;
        // the corner types take Q 0.7071, which is the same as S = 1.
        return f.type != "LS" && f.type != "HS";
    case FilterWidth::Q: // "Q 0.71" as often as "Q 0.7071"
        return std::abs(f.widthValue - kCornerShelfQ) < kShelfTolerance;
    case FilterWidth::Slope:
        return std::abs(f.widthValue - 1.0) < kShelfTolerance;
    case FilterWidth::BandwidthOctaves:
        break;
    }
    return false;
}

struct Start {
    BandCodes codes;
    // True keeps the band out of the refinement.
    bool onGrid;
};

// The filter's own nearest codes, and whether they are exactly what it asks.
Start nearestCodes(const FilterSpec& f, std::size_t offset, const BandCodes& before) {
    const CodeRange freqRange = rangeOf(offset + kBandFreq);
    const CodeRange gainRange = rangeOf(offset + kBandGain);
    const CodeRange qRange = rangeOf(offset + kBandQ);
    // Starts from the codes the band holds, so those the shape does not use stay as they are: a
    // shelf keeps the old Q, a notch the old gain.
    Start s{before, true};
    s.codes.type = typeCode(f.shape);
    const auto k = onGridFrequency(f.frequencyHz, freqRange);
    s.codes.freq = k ? *k : nearestFrequency(f.frequencyHz, freqRange);
    s.onGrid = k.has_value();
    if (shapeUsesGain(f.shape)) {
        const auto g = onGridGain(f.gainDb, gainRange);
        s.codes.gain = g ? *g : nearestGain(f.gainDb, gainRange);
        s.onGrid = s.onGrid && g.has_value();
    }
    if (shapeUsesQ(f.shape)) {
        const double quality = qualityOf(f);
        // Only a width given as Q can be exact. A bandwidth is converted first and leaves the band
        // open to refinement even when its Q falls on a code.
        const auto q = f.width == FilterWidth::Q ? onGridQ(quality, qRange) : std::nullopt;
        s.codes.q = q ? *q : nearestQ(quality, qRange);
        s.onGrid = s.onGrid && q.has_value();
    } else {
        // A shelf's slope has no code. One with another slope is marked inexact, so that its
        // frequency and gain may move to make up for the difference.
        s.onGrid = s.onGrid && consoleShelf(f);
    }
    return s;
}

void bandRow(const BandCodes& c, GridDb& row) {
    BandResponse(c.type, gainDb(c.gain), qAt(c.q)).dbOnGrid(clampFrequencyIndex(c.freq), row);
}

// Limits both curves before they are compared, so the very deep bottom of a notch does not
// outweigh the rest of the grid.
double shown(double db) {
    return std::clamp(db, -kErrorRangeDb, kErrorRangeDb);
}

double squaredError(const GridDb& fitted, const GridDb& asked) {
    double sum = 0.0;
    // Starts at 1 because point 0 merely repeats point 1 in the finished curves and would count it
    // twice.
    for (std::size_t j = 1; j < kGridPointCount; ++j) {
        const double d = shown(fitted[j]) - shown(asked[j]);
        sum += d * d;
    }
    return sum;
}

// Coordinate descent over the codes of the bands that may move: each band takes the best of
// its neighbouring code sets (every combination of one step in frequency, gain and Q) while
// that lowers the error.
class Refinement {
public:
    // Keeps references to all four arguments, so they must outlive the object. The vectors run in
    // parallel, one entry per band, and run() changes the codes in `bands` in place.
    Refinement(std::vector<FittedBand>& bands, const std::vector<bool>& movable,
               const std::vector<FilterShape>& shapes, const GridDb& asked)
        : bands_(bands), movable_(movable), shapes_(shapes), asked_(asked), rows_(bands.size()) {
        total_.fill(0.0);
        for (std::size_t b = 0; b < bands_.size(); ++b) {
            bandRow(bands_[b].codes, rows_[b]);
            for (std::size_t j = 0; j < kGridPointCount; ++j) {
                total_[j] += rows_[b][j];
            }
        }
    }

    void run() {
        // improveBand updates this error with each accepted move, so every band is judged against
        // the latest state of the others.
        double current = squaredError(total_, asked_);
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            bool moved = false;
            for (std::size_t b = 0; b < bands_.size(); ++b) {
                if (movable_[b] && improveBand(b, current)) {
                    moved = true;
                }
            }
            if (!moved) {
                return;
            }
        }
    }

private:
    // Tries up to 26 neighbours for a peaking band (3 * 3 * 3 less the present codes) and 8 for a
    // shelf or a notch, then takes the best one. Returns false, with nothing changed, when none is
    // better.
    bool improveBand(std::size_t b, double& current) {
        const std::size_t offset = bands_[b].offset;
        const CodeRange fr = rangeOf(offset + kBandFreq);
        const CodeRange gr = rangeOf(offset + kBandGain);
        const CodeRange qr = rangeOf(offset + kBandQ);
        const bool gain = shapeUsesGain(shapes_[b]);
        const bool q = shapeUsesQ(shapes_[b]);
        const BandCodes start = bands_[b].codes;
        BandCodes best = start;
        GridDb bestRow{};
        double bestError = current;
        GridDb row{};
        GridDb trial{};
        for (int df = -1; df <= 1; ++df) {
            for (int dg = gain ? -1 : 0; dg <= (gain ? 1 : 0); ++dg) {
                for (int dq = q ? -1 : 0; dq <= (q ? 1 : 0); ++dq) {
                    if (df == 0 && dg == 0 && dq == 0) {
                        continue;
                    }
                    BandCodes c = start;
                    c.freq += df;
                    c.gain += dg * kGainStep;
                    c.q += dq;
                    // A step past the end of a range is dropped, not clamped, since clamping would
                    // only repeat another candidate.
                    if (c.freq < fr.min || c.freq > fr.max || c.gain < gr.min || c.gain > gr.max ||
                        c.q < qr.min || c.q > qr.max) {
                        continue;
                    }
                    bandRow(c, row);
                    for (std::size_t j = 0; j < kGridPointCount; ++j) {
                        // Decibel curves add, so swapping this band's row in the total gives the
                        // section's curve without computing the other bands again.
                        trial[j] = total_[j] - rows_[b][j] + row[j];
                    }
                    const double e = squaredError(trial, asked_);
                    // The margin keeps rounding noise from passing as progress, which could
                    // otherwise move a band back and forth between equal settings.
                    if (e < bestError - kImprovement) {
                        bestError = e;
                        best = c;
                        bestRow = row;
                    }
                }
            }
        }
        if (best == start) {
            return false;
        }
        for (std::size_t j = 0; j < kGridPointCount; ++j) {
            // Must run before rows_[b] is replaced, because it subtracts the band's old curve from
            // the total.
            total_[j] += bestRow[j] - rows_[b][j];
        }
        rows_[b] = bestRow;
        bands_[b].codes = best;
        current = bestError;
        return true;
    }

    std::vector<FittedBand>& bands_;
    const std::vector<bool>& movable_;
    const std::vector<FilterShape>& shapes_;
    const GridDb& asked_;
    // The curve of each band at its present codes. total_ is their sum, and both must change
    // together whenever a band moves.
    std::vector<GridDb> rows_;
    GridDb total_{};
};

GridDb curveOf(const std::vector<FittedBand>& bands) {
    GridDb sum{};
    GridDb row{};
    for (const FittedBand& b : bands) {
        bandRow(b.codes, row);
        for (std::size_t j = 0; j < kGridPointCount; ++j) {
            sum[j] += row[j];
        }
    }
    // Codes start at 1, so point 0 has no frequency of its own and repeats its neighbour.
    sum[0] = sum[1];
    return sum;
}

std::string joinLabels(const std::vector<const FilterSpec*>& filters, bool withType) {
    std::string out;
    for (const FilterSpec* f : filters) {
        out += (out.empty() ? "" : ", ") + f->label + (withType ? " (" + f->type + ")" : "");
    }
    return out;
}

} // namespace

BandCodes bandCodesAt(const ParameterImage& image, std::size_t offset) {
    return {image[offset + kBandType], image[offset + kBandFreq], image[offset + kBandGain],
            image[offset + kBandQ]};
}

GridDb sectionDb(const EqSection& section, const ParameterImage& image) {
    std::vector<FittedBand> bands;
    for (const std::size_t offset : section.bands) {
        // Wrapped as fitted bands without a filter, so that curveOf serves the stored section as
        // well as the fit.
        bands.push_back({offset, std::nullopt, {}, bandCodesAt(image, offset), false});
    }
    return curveOf(bands);
}

GridDb filtersDb(const FilterFile& file) {
    GridDb sum{};
    for (const FilterSpec& f : file.filters) {
        // Filters that are off add nothing. The preamp is not part of the curve either; the fit
        // only carries it along.
        if (!f.on) {
            continue;
        }
        const BiquadCoefficients c = cookbookBiquad(f);
        for (std::size_t j = 1; j < kGridPointCount; ++j) {
            sum[j] += biquadDb(c, gridFrequency(static_cast<int>(j)));
        }
    }
    sum[0] = sum[1];
    return sum;
}

ErrorFigures errorFigures(const GridDb& fitted, const GridDb& asked) {
    ErrorFigures e;
    std::size_t at = 1;
    for (std::size_t j = 1; j < kGridPointCount; ++j) {
        const double d = std::abs(shown(fitted[j]) - shown(asked[j]));
        // The strict comparison keeps the lowest frequency when several points share the largest
        // difference.
        if (d > e.maxDb) {
            e.maxDb = d;
            at = j;
        }
    }
    // The divisor is one below the point count because the sum leaves out point 0.
    e.rmsDb = std::sqrt(squaredError(fitted, asked) / static_cast<double>(kGridPointCount - 1));
    e.atHz = gridFrequency(static_cast<int>(at));
    return e;
}

// Returns an empty text when the file fits. Filters that are off count neither as an unsupported
// type nor towards the number of bands.
std::string fileRefusal(const FilterFile& file, const EqSection& section) {
    std::vector<const FilterSpec*> active;
    std::vector<const FilterSpec*> untaken;
    for (const FilterSpec& f : file.filters) {
        if (!f.on) {
            continue;
        }
        active.push_back(&f);
        if (f.shape == FilterShape::Other) {
            untaken.push_back(&f);
        }
    }
    const std::string name(section.name);
    if (!untaken.empty()) {
        return joinLabels(untaken, true) + ": no band of " + name +
               " takes that type (PK, LS, HS, LSC, HSC, LSQ, HSQ and NO fit); nothing was changed";
    }
    if (active.size() > section.bands.size()) {
        // Names the filters past the last band: with 10 active ones and 8 bands, the ninth and
        // tenth.
        const std::vector<const FilterSpec*> extra(
            active.begin() + static_cast<long>(section.bands.size()), active.end());
        return std::to_string(active.size()) + " filters are on but " + name + " has " +
               std::to_string(section.bands.size()) + " bands: " + joinLabels(extra, false) +
               (extra.size() == 1 ? " does" : " do") + " not fit; nothing was changed";
    }
    return {};
}

// On a refusal the result carries the reason, and fitChanges yields nothing for it. The image
// itself is only read.
EqFit fitFilterFile(const FilterFile& file, const EqSection& section, const ParameterImage& image) {
    EqFit fit;
    // Only the address is kept, so the section must outlive the fit.
    fit.section = &section;
    fit.preampDb = file.preampDb;

    fit.refusal = fileRefusal(file, section);
    if (!fit.ok()) {
        return fit;
    }
    std::vector<std::size_t> active;
    for (std::size_t i = 0; i < file.filters.size(); ++i) {
        if (file.filters[i].on) {
            // Holds positions in the file's full list, because each band records which of its
            // filters it took.
            active.push_back(i);
        }
    }

    fit.askedDb = filtersDb(file);
    std::vector<bool> movable;
    std::vector<FilterShape> shapes;
    for (std::size_t b = 0; b < section.bands.size(); ++b) {
        FittedBand band;
        band.offset = section.bands[b];
        band.before = bandCodesAt(image, band.offset);
        band.codes = band.before;
        // The active filters go to the bands in file order, the first to the first band.
        if (b < active.size()) {
            const FilterSpec& f = file.filters[active[b]];
            const Start s = nearestCodes(f, band.offset, band.before);
            band.filter = active[b];
            band.codes = s.codes;
            band.onGrid = s.onGrid;
            shapes.push_back(f.shape);
            movable.push_back(!s.onGrid);
        } else {
            // A band without a filter is made flat: peaking at 0 dB, with its frequency and Q
            // kept. This clears what it added to the old setting.
            band.codes.type = static_cast<int>(FilterType::Peaking);
            band.codes.gain = kFlatGain;
            shapes.push_back(FilterShape::Peaking);
            movable.push_back(false);
        }
        fit.bands.push_back(band);
    }
    // Measured before the refinement, which overwrites the codes, so the fit can report the error
    // of plain rounding beside the final one.
    fit.rounding = errorFigures(curveOf(fit.bands), fit.askedDb);
    Refinement(fit.bands, movable, shapes, fit.askedDb).run();
    fit.fittedDb = curveOf(fit.bands);
    fit.error = errorFigures(fit.fittedDb, fit.askedDb);

    // The pages' rules may still refuse a byte (an effect record that is not the current mode's):
    // found here, before anything is stored or sent.
    ParameterImage trial = image;
    // Applied to the copy with the same function that later does the real edit, so a refusal shows
    // up with the caller's image untouched.
    for (const EditOutcome& edit : applyFit(fit, trial)) {
        if (!edit.accepted) {
            fit.refusal = edit.refusal + "; nothing was changed";
            break;
        }
    }
    return fit;
}

// Lists only the bytes that differ from the image, in band order and within a band as type,
// frequency, gain and Q. An image that already holds the fit gives an empty list.
std::vector<CodeChange> fitChanges(const EqFit& fit, const ParameterImage& image) {
    std::vector<CodeChange> changes;
    if (!fit.ok()) {
        return changes;
    }
    for (const FittedBand& b : fit.bands) {
        for (const CodeChange& c : {CodeChange{b.offset + kBandType, b.codes.type},
                                    CodeChange{b.offset + kBandFreq, b.codes.freq},
                                    CodeChange{b.offset + kBandGain, b.codes.gain},
                                    CodeChange{b.offset + kBandQ, b.codes.q}}) {
            if (image[c.offset] != c.code) {
                changes.push_back(c);
            }
        }
    }
    return changes;
}

std::vector<EditOutcome> applyFit(const EqFit& fit, ParameterImage& image) {
    std::vector<EditOutcome> edits;
    FieldEditor editor(image);
    // The editor works directly on `image`. The list of changes is complete before the first edit,
    // so writing does not alter what is still to come.
    for (const CodeChange& c : fitChanges(fit, image)) {
        edits.push_back(editor.set(c.offset, c.code));
        if (!edits.back().accepted) {
            // Stops at the first refusal; edits made before it stay in the image, and the refused
            // one is the last entry returned.
            break;
        }
    }
    return edits;
}

std::string heldText(std::size_t offset, const BandCodes& c) {
    const auto text = [&](std::size_t byte, int code) {
        return fieldText(fieldAt(offset + byte), static_cast<std::uint8_t>(code));
    };
    std::string out = text(kBandType, c.type) + " " + text(kBandFreq, c.freq);
    // Gain and Q are shown only where the type uses them, so a stored value without effect does
    // not appear.
    if (filterUsesGain(c.type)) {
        out += " gain " + text(kBandGain, c.gain);
    }
    if (filterUsesQ(c.type)) {
        out += " Q " + text(kBandQ, c.q);
    }
    return out;
}

std::string askedText(const FilterSpec& f) {
    std::string out;
    bool blank = false;
    // Reduces each run of spaces and tabs to one space. The space is written only in front of a
    // following character and never first, so "  ON   PK " becomes "ON PK".
    for (const char ch : f.text) {
        if (ch == ' ' || ch == '\t') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) {
            out += ' ';
        }
        blank = false;
        out += ch;
    }
    return out;
}

std::string bandName(std::size_t offset) {
    const std::string& name = fieldAt(offset).name; // "outRoomEq[2].type"
    // Cuts at the last dot, leaving "outRoomEq[2]"; a name without a dot is returned whole.
    return name.substr(0, name.rfind('.'));
}

} // namespace mivo::tuning
