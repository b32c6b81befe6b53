/*
 * Builds the table of response curves with their equaliser bands on first use, and answers which
 * curves a graph page draws and which curve bears a name. The constant definitions give each curve
 * its style and band set; CurveTable copies them and finds the bands by walking the field table.
 * Each curve then holds a span into the table's band rows, and the numbered bands hold views into
 * its label strings. All of this lives in one static object, so callers may keep the references.
 */
#include "graph/ResponseCurveSet.h"

#include "model/FieldTable.h"
#include "model/TranslationMark.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace mivo {

namespace {

// The output page names its three equaliser curves in the legend; its centre and bass markers
// carry their equaliser's letter.
constexpr std::array<CurveDefinition, kCurveCount> kCurves = {{
    {.id = CurveId::Effect,
     .name = "effect",
     .legend = "",
     .kind = CurveKind::Equaliser,
     .bandSet = band_set::kEffect,
     .labelPrefix = "",
     .columnOrder = ColumnOrder::FirstToLast,
     .colour = 0xFF18B4FF,
     .xShift = kEffectXShift,
     .markerRule = MarkerRule::FiveLeft},
    {.id = CurveId::Mic,
     .name = "mic",
     .legend = "",
     .kind = CurveKind::EqualiserAndTone,
     .bandSet = band_set::kMic,
     .labelPrefix = "",
     .columnOrder = ColumnOrder::FirstColumnLast,
     .colour = 0xFFFFFF00,
     .xShift = kPageXShift,
     .markerRule = MarkerRule::ThreeLeft},
    {.id = CurveId::Music,
     .name = "music",
     .legend = "",
     .kind = CurveKind::Equaliser,
     .bandSet = band_set::kMusic,
     .labelPrefix = "",
     .columnOrder = ColumnOrder::FirstToLast,
     .colour = 0xFFFFFF00,
     .xShift = kPageXShift,
     .markerRule = MarkerRule::ThreeLeft},
    {.id = CurveId::Room,
     .name = "room",
     .legend = MIVO_TRANSLATE_NOOP("mivo::CoreText", "房间均衡"),
     .kind = CurveKind::Equaliser,
     .bandSet = band_set::kRoom,
     .labelPrefix = "",
     .columnOrder = ColumnOrder::FirstToLast,
     .colour = 0xFFFFFF00,
     .xShift = kPageXShift,
     .markerRule = MarkerRule::ThreeLeft},
    {.id = CurveId::Centre,
     .name = "centre",
     .legend = MIVO_TRANSLATE_NOOP("mivo::CoreText", "中置均衡"),
     .kind = CurveKind::Equaliser,
     .bandSet = band_set::kCenter,
     .labelPrefix = "C",
     .columnOrder = ColumnOrder::FirstToLast,
     .colour = 0xFF0000FF,
     .xShift = kPageXShift,
     .markerRule = MarkerRule::ThreeLeft},
    {.id = CurveId::Bass,
     .name = "bass",
     .legend = MIVO_TRANSLATE_NOOP("mivo::CoreText", "低音均衡"),
     .kind = CurveKind::Equaliser,
     .bandSet = band_set::kBass,
     .labelPrefix = "S",
     .columnOrder = ColumnOrder::FirstToLast,
     .colour = 0xFF00FF00,
     .xShift = kPageXShift,
     .markerRule = MarkerRule::ThreeLeft},
    {.id = CurveId::Crossover,
     .name = "crossover",
     .legend = MIVO_TRANSLATE_NOOP("mivo::CoreText", "低音分频"),
     .kind = CurveKind::Crossover,
     .bandSet = std::nullopt,
     .labelPrefix = "",
     .columnOrder = ColumnOrder::FirstToLast,
     .colour = panel::kOverlayCurve,
     .xShift = kPageXShift,
     .markerRule = MarkerRule::ThreeLeft},
}};

// Evaluated at compile time by the assertion below, so two definitions swapped by mistake stop the
// build instead of giving a curve another's style.
constexpr bool idsAreIndexes() {
    for (std::size_t i = 0; i < kCurveCount; ++i) {
        if (static_cast<std::size_t>(kCurves[i].id) != i) {
            return false;
        }
    }
    return true;
}
// curveDefinition() indexes by id.
static_assert(idsAreIndexes());

using layout::kFxRecordBase;
// Both ends are exclusive: a band starting exactly at kFirstRecordEnd belongs to the second
// record.
constexpr std::size_t kFirstRecordEnd = kFxRecordBase + layout::kFxRecordSize;
constexpr std::size_t kRecordsEnd = kFxRecordBase + layout::kFxRecordSize * layout::kFxRecordCount;

// The curves with their bands, built once from the field table. It holds the labels the bands
// point into, so it never moves.
class CurveTable {
public:
    // A definition is copied before its bands are collected, because collectBands and label read
    // the band set and the prefix from the copy. A curve without a band set, the crossover, is
    // left as defined.
    CurveTable() {
        for (std::size_t c = 0; c < kCurveCount; ++c) {
            curves[c] = kCurves[c];
            if (curves[c].bandSet) {
                collectBands(c);
            }
        }
    }
    // The spans and label views in a copy would still point into the object it was copied from.
    // Deleting the copies also keeps the compiler from supplying moves.
    CurveTable(const CurveTable&) = delete;
    CurveTable& operator=(const CurveTable&) = delete;

    std::array<CurveDefinition, kCurveCount> curves{};

private:
    // Sorts the curve's bands into marked and unmarked offsets, both in field table order, then
    // writes them to the curve's fixed row: the marked ones numbered, the unmarked ones after them
    // with an empty label.
    void collectBands(std::size_t c) {
        CurveDefinition& curve = curves[c];
        std::vector<std::size_t> marked;
        std::vector<std::size_t> unmarked;
        for (const FieldInfo& f : FieldTable()) {
            // Of a band's fields only the one at its start passes, so a band is entered once
            // however many fields it has.
            if (f.frame != FrameKind::Band || f.offset != f.bandStart ||
                f.group != *curve.bandSet || f.curve == CurvePart::None) {
                continue;
            }
            std::size_t offset = f.offset;
            if (f.offset >= kFxRecordBase && f.offset < kRecordsEnd) {
                // Every mode's record has the same bands: those of record 0 stand for them all.
                curve.inEffectRecord = true;
                if (f.offset >= kFirstRecordEnd) {
                    continue;
                }
                // Offsets inside an effect record are kept relative to the record: a band at
                // kFxRecordBase + 12 is stored as 12. inEffectRecord tells a reader that the base
                // of a record has to be added.
                offset -= kFxRecordBase;
            }
            (f.curve == CurvePart::Marked ? marked : unmarked).push_back(offset);
        }
        const std::size_t count = marked.size() + unmarked.size();
        // Checked before anything is written to the row, which has no bounds check of its own. The
        // exception leaves the first call of ResponseCurveSet, and a later call would build the
        // table again.
        if (count > kMaxCurveBands) {
            // The computations keep a fixed row per band.
            throw std::logic_error("curve " + std::string(curve.name) + " has " +
                                   std::to_string(count) + " bands");
        }
        std::array<CurveBand, kMaxCurveBands>& bands = bands_[c];
        std::size_t n = 0;
        // With four marked bands the row becomes 2, 3, 4, 1: a label follows the band's column,
        // not its place in the row. The test for an empty list protects marked[0] below.
        const bool firstLast = curve.columnOrder == ColumnOrder::FirstColumnLast && !marked.empty();
        for (std::size_t i = firstLast ? 1 : 0; i < marked.size(); ++i) {
            bands[n++] = {marked[i], label(c, i)};
        }
        if (firstLast) {
            bands[n++] = {marked[0], label(c, 0)};
        }
        for (const std::size_t offset : unmarked) {
            bands[n++] = {offset, ""};
        }
        // Only the n filled entries are exposed; the rest of the row stays default.
        curve.bands = std::span<const CurveBand>(bands.data(), n);
    }

    // The marker of column i + 1.
    std::string_view label(std::size_t c, std::size_t i) {
        // The string is stored in the table because the returned view does not own its text. Each
        // column is labelled once per curve; labelling it again would rewrite the text under a
        // view already given out.
        labels_[c][i] = std::string(curves[c].labelPrefix) + std::to_string(i + 1);
        return labels_[c][i];
    }

    std::array<std::array<CurveBand, kMaxCurveBands>, kCurveCount> bands_{};
    std::array<std::array<std::string, kMaxCurveBands>, kCurveCount> labels_{};
};

// pageCurves returns spans over these arrays, whose static storage keeps them valid after the
// call. The order in an array is the drawing order.
constexpr std::array<CurveId, 1> kEffectPage = {CurveId::Effect};
constexpr std::array<CurveId, 1> kMicPage = {CurveId::Mic};
constexpr std::array<CurveId, 1> kMusicPage = {CurveId::Music};
// The overlay comes last so that it lies on top of the three equaliser curves.
constexpr std::array<CurveId, 4> kOutputPage = {CurveId::Room, CurveId::Centre, CurveId::Bass,
                                                CurveId::Crossover};
} // namespace

// The static is initialised once even when several threads make the first call.
const std::array<CurveDefinition, kCurveCount>& ResponseCurveSet() {
    static const CurveTable table;
    return table.curves;
}

std::span<const CurveId> pageCurves(GraphPage page) {
    switch (page) {
    case GraphPage::Effect:
        return kEffectPage;
    case GraphPage::Mic:
        return kMicPage;
    case GraphPage::Music:
        return kMusicPage;
    case GraphPage::Output:
        return kOutputPage;
    }
    // Reached only by a value outside the enumerators, which gets an empty span.
    return {};
}

// The match is exact, letter case included, and is made on the fixed name, not on the translatable
// legend.
std::optional<CurveId> curveByName(std::string_view name) {
    for (const CurveDefinition& curve : ResponseCurveSet()) {
        if (curve.name == name) {
            return curve.id;
        }
    }
    return std::nullopt;
}

} // namespace mivo
