/*
 * Turns the bytes of a parameter image into response curves, either as panel pixels or as
 * decibels. The read functions decode bands, tone filters and crossover into small states, which
 * the three public functions evaluate at the grid points and add up. Decibels add because the
 * filters act one after another. Most loops begin at point 1, and slot 0 is then usually filled
 * from it. Markers are placed from finished point positions and band rows, so those have to be
 * computed first.
 */
#include "graph/CurveComputation.h"

#include "model/ValueScales.h"

namespace mivo {

namespace {

// A marker's ellipse box stands 3 pixels above its y; its label 21 pixels above and 5 pixels
// left of the band's point.
constexpr int kMarkerBoxRise = 3;
constexpr int kLabelRise = 21;
constexpr int kLabelLeft = 5;
constexpr int kMarkerBoxLeftNarrow = 3;
constexpr int kMarkerBoxLeftWide = 5;

// Point 0 stands for 0 Hz, which has no place on a logarithmic axis.
constexpr std::size_t kFirstPoint = 1;

struct BandState {
    BandResponse response;
    int type;
    int k; // centre point; a code above 121 is placed on 121, so pointX[k] always exists
    double gainDb;
    std::string_view label;
};

// For a curve in the effect record the slot's offset is relative, so the same slot reads other
// bytes once the current record changes. The label is a view into the curve table and does not
// depend on the image.
BandState readBand(const CurveDefinition& curve, const CurveBand& slot,
                   const ParameterImage& image) {
    const std::size_t base = curve.inEffectRecord ? image.currentFxRecord() : 0;
    const EqBand band = image.bandAt(base + slot.offset);
    const double gain = gainDb(band.gain);
    return {BandResponse(band.type, gain, qAt(band.q)), band.type, clampFrequencyIndex(band.freq),
            gain, slot.label};
}

struct ToneSection {
    bool highPassOn;
    bool lowPassOn;
    double highPassHz;
    double lowPassHz;

    // Adds only the filters that are on; with both off the result is 0 dB and the curve is left
    // unchanged.
    double dbAt(std::size_t j) const {
        const double f = gridFrequency(static_cast<int>(j));
        double db = 0.0;
        if (highPassOn) {
            db += crossoverResponseDb(CrossoverKind::HighPass, f, highPassHz,
                                      MicToneFilters::kExponent);
        }
        if (lowPassOn) {
            db += crossoverResponseDb(CrossoverKind::LowPass, f, lowPassHz,
                                      MicToneFilters::kExponent);
        }
        return db;
    }
};

// The cut-offs are computed even for a filter that is off, and dbAt() then ignores them. A
// high-pass byte of 12 gives 20 * 2^(12 / 12) = 40 Hz; a byte of 0 turns it off.
ToneSection readTone(const ParameterImage& image) {
    const int h = image[MicToneFilters::kHighPassOffset];
    const int l = image[MicToneFilters::kLowPassOffset];
    return {h > 0, l < MicToneFilters::kLowPassOff, seriesFrequency(h), seriesFrequency(l)};
}

// Guards more than the display: an index that passes is used for the frequency lookup and as a
// subscript into pointX and rows.
bool crossoverIndexOn(int index) {
    return index >= kMinFrequencyIndex && index <= kMaxFrequencyIndex;
}

// highPass and lowPass hold the raw bytes, so either is a valid grid index only while its own flag
// is set.
struct CrossoverState {
    int highPass;
    int lowPass;
    bool highPassOn;
    bool lowPassOn;

    double dbAt(std::size_t j) const {
        // The level is taken at the table frequency, while the x of the same point comes from
        // gridFrequency().
        const double f = FrequencyTable[j];
        double db = 0.0;
        if (highPassOn) {
            db += crossoverResponseDb(CrossoverKind::HighPass, f, frequencyAt(highPass),
                                      CrossoverOverlay::kExponent);
        }
        if (lowPassOn) {
            db += crossoverResponseDb(CrossoverKind::LowPass, f, frequencyAt(lowPass),
                                      CrossoverOverlay::kExponent);
        }
        return db;
    }
};

CrossoverState readCrossover(const ParameterImage& image) {
    const int hp = image[CrossoverOverlay::kHighPassOffset];
    const int lp = image[CrossoverOverlay::kLowPassOffset];
    return {hp, lp, crossoverIndexOn(hp), crossoverIndexOn(lp)};
}

double pointXUnrounded(const PanelGeometry& geometry, double shift, std::size_t j) {
    return static_cast<double>(geometry.x(gridFrequency(static_cast<int>(j)))) + shift;
}

// Expects pointX and this band's row to be filled already. With neither special case below, the
// marker sits on the band's own curve, not on the summed one. On a panel 264 pixels high, zeroDbY
// is 132 and a dB is 4.875 pixels, so a gain of +6 dB puts y at 102.75.
BandMarker placeMarker(const CurveDefinition& curve, const BandState& band, const BandRow& row,
                       const std::array<int, kGridPointCount>& pointX,
                       const PanelGeometry& geometry) {
    const auto k = static_cast<std::size_t>(band.k);
    double y = geometry.zeroDbY + static_cast<double>(row[k]);
    if (filterUsesGain(band.type)) {
        // The full gain, also for a shelf, whose curve is only at half gain at its own point.
        y = geometry.zeroDbY - band.gainDb * geometry.pixelsPerDb;
    } else if (band.type == static_cast<int>(FilterType::Notch)) {
        // Its own point is the notch's -80 dB floor; the marker shows the 0 dB line instead.
        y = geometry.zeroDbY;
    }
    const bool narrow = curve.markerRule == MarkerRule::ThreeLeft && band.k != kLastGridPoint;
    const int boxLeft = narrow ? kMarkerBoxLeftNarrow : kMarkerBoxLeftWide;
    // The box truncates y before its rise is taken off, the label afterwards. Truncation goes
    // toward zero, so the two orders differ once the result is negative: for y = 10.5 the label
    // lands on -10, not -11.
    return {pointX[k] - boxLeft, truncPixel(y) - kMarkerBoxRise, pointX[k] - kLabelLeft,
            truncPixel(y - kLabelRise), band.label};
}

} // namespace

CurvePixels computeCurvePixels(CurveId id, const ParameterImage& image,
                               const PanelGeometry& geometry) {
    CurvePixels out;
    const CurveDefinition& curve = curveDefinition(id);
    // Has to run before the band loop, because placeMarker() reads pointX.
    for (std::size_t j = kFirstPoint; j < kGridPointCount; ++j) {
        const double x = pointXUnrounded(geometry, curve.xShift, j);
        out.pointX[j] = truncPixel(x);
        out.vertices[j].x = static_cast<float>(x);
    }

    std::array<double, kGridPointCount> offset{};
    GridDb db;
    out.bandCount = curve.bands.size();
    for (std::size_t b = 0; b < out.bandCount; ++b) {
        const BandState band = readBand(curve, curve.bands[b], image);
        band.response.dbOnGrid(band.k, db);
        BandRow& row = out.bandRows[b];
        // Includes point 0, since a band placed on index 0 has its marker read row[0].
        for (std::size_t j = 0; j < kGridPointCount; ++j) {
            // Negative because y grows downwards. The sum below uses the stored float, so the
            // curve adds up exactly the rows that are handed out.
            row[j] = static_cast<float>(-db[j] * geometry.pixelsPerDb);
            offset[j] += static_cast<double>(row[j]);
        }
        // A band without a label still shapes the curve. markerCount can therefore lag behind b,
        // and a marker's index is not its band's index.
        if (!band.label.empty()) {
            out.markers[out.markerCount++] = placeMarker(curve, band, row, out.pointX, geometry);
        }
    }

    if (curve.kind == CurveKind::EqualiserAndTone) {
        const ToneSection tone = readTone(image);
        for (std::size_t j = kFirstPoint; j < kGridPointCount; ++j) {
            // The tone filters use their own fixed scale: -3 dB moves the curve down 8.25 pixels
            // here, against 14.625 for a band on a panel 264 pixels high.
            offset[j] -= MicToneFilters::kPixelsPerDb * tone.dbAt(j);
        }
    }

    for (std::size_t j = kFirstPoint; j < kGridPointCount; ++j) {
        out.vertices[j].y = static_cast<float>(geometry.zeroDbY + offset[j]);
    }
    // Has to come last, as vertex 1 only gets its y in the loop above.
    out.vertices[0] = out.vertices[1];
    return out;
}

CrossoverPixels computeCrossoverPixels(const ParameterImage& image, const PanelGeometry& geometry) {
    CrossoverPixels out;
    const double shift = curveDefinition(CurveId::Crossover).xShift;
    for (std::size_t j = kFirstPoint; j < kGridPointCount; ++j) {
        out.pointX[j] = truncPixel(pointXUnrounded(geometry, shift, j));
    }
    // Unlike in computeCurvePixels(), slot 0 repeats point 1; the marker of a high-pass that is
    // off takes its x from here.
    out.pointX[0] = out.pointX[1];

    const CrossoverState state = readCrossover(image);
    for (std::size_t j = kFirstPoint; j < kGridPointCount; ++j) {
        // At -3 dB the product is -8.25, truncated to -8, which gives row 136, below the 0 dB row.
        out.rows[j] = CrossoverOverlay::kZeroDbRow -
                      truncPixel(CrossoverOverlay::kPixelsPerDb * state.dbAt(j));
    }
    out.rows[0] = out.rows[1];
    out.curveDrawn = state.highPassOn || state.lowPassOn;

    const auto marker = [](bool on, int x, int row) {
        return CutoffMarker{on, x, row, x - CrossoverOverlay::kTickHalfWidth,
                            x + CrossoverOverlay::kTickHalfWidth};
    };
    // A filter that is off has no grid point: the low-pass marker stands at the plot's right
    // end, the high-pass marker at the first point, both with their tick on the 0 dB row.
    out.lowPass = state.lowPassOn
                      ? marker(true, out.pointX[static_cast<std::size_t>(state.lowPass)],
                               out.rows[static_cast<std::size_t>(state.lowPass)])
                      : marker(false, geometry.plotRight, CrossoverOverlay::kZeroDbRow);
    // The lookups have to stay in the branch for a filter that is on: an off code such as 122 lies
    // past the last grid point.
    out.highPass = state.highPassOn
                       ? marker(true, out.pointX[static_cast<std::size_t>(state.highPass)],
                                out.rows[static_cast<std::size_t>(state.highPass)])
                       : marker(false, out.pointX[0], CrossoverOverlay::kZeroDbRow);
    return out;
}

// Uses the same readers as the pixel functions but applies no pixel scale, so bands and tone
// filters add in the same unit here.
CurveDb curveDb(CurveId id, const ParameterImage& image) {
    // Starts at zero because the band loop adds into it.
    CurveDb db{};
    const CurveDefinition& curve = curveDefinition(id);
    if (curve.kind == CurveKind::Crossover) {
        const CrossoverState state = readCrossover(image);
        for (std::size_t j = kFirstPoint; j < kGridPointCount; ++j) {
            db[j] = state.dbAt(j);
        }
    } else {
        GridDb bandDb;
        for (const CurveBand& slot : curve.bands) {
            const BandState band = readBand(curve, slot, image);
            band.response.dbOnGrid(band.k, bandDb);
            for (std::size_t j = kFirstPoint; j < kGridPointCount; ++j) {
                db[j] += bandDb[j];
            }
        }
        if (curve.kind == CurveKind::EqualiserAndTone) {
            const ToneSection tone = readTone(image);
            for (std::size_t j = kFirstPoint; j < kGridPointCount; ++j) {
                db[j] += tone.dbAt(j);
            }
        }
    }
    db[0] = db[1];
    return db;
}

} // namespace mivo
