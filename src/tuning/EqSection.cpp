#include "tuning/EqSection.h"

#include "model/FieldTable.h"
#include "model/ParameterImage.h"

#include <algorithm>
#include <array>
#include <string>

namespace mivo::tuning {
namespace {

// At most one section a curve, and one more for each effect record but the first.
constexpr std::size_t kMaxSections = kCurveCount + layout::kFxRecordCount - 1;

// The sections, built once from the curve set: a section is the marked bands of a curve, the
// columns the page edits, in column order. The page equalisers come first, then the effect
// equaliser of each mode's record. It holds the names the sections point into, so it
// never moves.
class SectionTable {
public:
    SectionTable() {
        for (const CurveDefinition& curve : ResponseCurveSet()) {
            if (curve.kind != CurveKind::Crossover && !curve.inEffectRecord) {
                add(curve, 0);
            }
        }
        const CurveDefinition& effect = curveDefinition(CurveId::Effect);
        for (std::size_t m = 0; m < layout::kFxRecordCount; ++m) {
            add(effect, layout::kFxRecordBase + layout::kFxRecordSize * m);
        }
    }
    SectionTable(const SectionTable&) = delete;
    SectionTable& operator=(const SectionTable&) = delete;

    std::span<const EqSection> sections() const { return {sections_.data(), count_}; }

private:
    void add(const CurveDefinition& curve, std::size_t base) {
        std::array<std::size_t, kMaxCurveBands>& bands = bands_[count_];
        std::size_t n = 0;
        for (const CurveBand& band : curve.bands) {
            if (!band.label.empty()) {
                bands[n++] = base + band.offset;
            }
        }
        if (n == 0) {
            return;
        }
        std::sort(bands.begin(), bands.begin() + static_cast<std::ptrdiff_t>(n));
        // "micEq[0].type" is a band of "micEq", "fxRecord[1].eq[0].type" of "fxRecord[1].eq".
        const std::string& first = fieldAt(bands[0]).name;
        names_[count_] = first.substr(0, first.rfind('['));
        sections_[count_] = {names_[count_], std::span<const std::size_t>(bands.data(), n),
                             curve.id};
        ++count_;
    }

    std::array<EqSection, kMaxSections> sections_{};
    std::array<std::array<std::size_t, kMaxCurveBands>, kMaxSections> bands_{};
    std::array<std::string, kMaxSections> names_{};
    std::size_t count_ = 0;
};

const SectionTable& sectionTable() {
    static const SectionTable table;
    return table;
}

} // namespace

std::span<const EqSection> eqSections() {
    return sectionTable().sections();
}

const EqSection* findEqSection(std::string_view name) {
    for (const EqSection& s : eqSections()) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

std::string sectionNames() {
    std::string out;
    for (const EqSection& s : eqSections()) {
        out += (out.empty() ? "" : ", ") + std::string(s.name);
    }
    return out;
}

} // namespace mivo::tuning
