#pragma once

#include "edit/FieldEditor.h"
#include "graph/ResponseMath.h"
#include "model/ParameterImage.h"
#include "tuning/EqSection.h"
#include "tuning/FilterFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace mivo::tuning {

// The four codes of one band.
struct BandCodes {
    int type = 0;
    int freq = 0;
    int gain = 0;
    int q = 0;
    friend bool operator==(const BandCodes&, const BandCodes&) = default;
};

BandCodes bandCodesAt(const ParameterImage& image, std::size_t bandOffset);

struct FittedBand {
    std::size_t offset = 0;            // the band's type byte
    std::optional<std::size_t> filter; // index into FilterFile::filters; none: left flat
    BandCodes before;                  // what the image held
    BandCodes codes;                   // what the band holds after the import
    bool onGrid = false; // the filter is exactly what some codes mean: taken as it stands
};

// How far the section's curve lies from the imported filters' response over the graph's 121
// frequencies (20 Hz to 20 kHz), both held to the graph's range first: below -24 dB a notch is
// off the graph either way, and the depth of two notches' centres says nothing about the fit.
inline constexpr double kErrorRangeDb = 24.0;
struct ErrorFigures {
    double maxDb = 0.0; // largest absolute difference
    double rmsDb = 0.0;
    double atHz = 0.0; // where the largest lies
};

struct EqFit {
    std::string refusal; // why nothing can be imported; empty when the fit holds
    const EqSection* section = nullptr;
    std::vector<FittedBand> bands;  // every band of the section, in the section's order
    ErrorFigures error;             // of the fitted codes
    ErrorFigures rounding;          // of each filter rounded on its own, before refinement
    std::optional<double> preampDb; // reported, never applied
    GridDb askedDb{};               // the active filters as biquads at 48 kHz (point 0 = 1)
    GridDb fittedDb{};              // the section with the fitted codes, as the console draws it

    bool ok() const { return refusal.empty(); }
};

// Fits the active filters of `file`, in file order, to the bands of `section` in `image`: each
// filter to its nearest codes (a filter exactly on the grid keeps them), then the other bands'
// codes together, each band moving to the best of its neighbouring codes (one step of frequency,
// gain and Q, alone or combined), until no move lowers the squared error. Bands left over become
// flat peaking bands (0 dB, frequency and Q kept). Refused, with the filters named, when a filter's
// type fits no band or there are more active filters than bands.
EqFit fitFilterFile(const FilterFile& file, const EqSection& section, const ParameterImage& image);

// The refusals that do not depend on the image (a type no band takes, too many filters), so that
// a caller can refuse a file before it reads a processor; empty when there is none.
std::string fileRefusal(const FilterFile& file, const EqSection& section);

// One byte the fit changes, for a caller that stores it its own way (an undo step).
struct CodeChange {
    std::size_t offset = 0;
    int code = 0;
};
// The bytes of the section whose codes the fit changes in `image`, band by band (type,
// frequency, gain, Q); none for a refused fit. applyFit stores exactly these, in this order.
std::vector<CodeChange> fitChanges(const EqFit& fit, const ParameterImage& image);

// Stores the fitted codes by the pages' rules; the outcomes carry the live frames, in order.
// Only bytes that change are edited. Nothing is stored for a refused fit.
std::vector<EditOutcome> applyFit(const EqFit& fit, ParameterImage& image);

// The section's own curve in dB from the codes in `image` (the sum of its bands; for the
// microphone the tone section is not part of it).
GridDb sectionDb(const EqSection& section, const ParameterImage& image);
// The active filters' response at the grid points, as biquads at 48 kHz.
GridDb filtersDb(const FilterFile& file);
ErrorFigures errorFigures(const GridDb& fitted, const GridDb& asked);

// What a band holds in the console's texts: "Peaking 125.00Hz gain -4 Q 4.09" (a shelf has no
// Q, a notch no gain).
std::string heldText(std::size_t bandOffset, const BandCodes& codes);
// A filter line with its runs of blanks made one: what was asked.
std::string askedText(const FilterSpec& filter);
// The band's field name without the byte: "outRoomEq[2]".
std::string bandName(std::size_t bandOffset);

} // namespace mivo::tuning
