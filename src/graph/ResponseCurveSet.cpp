#include "graph/ResponseCurveSet.h"

namespace mivo {

namespace {
constexpr std::array<CurveId, 1> kEffectPage = {CurveId::Effect};
constexpr std::array<CurveId, 1> kMicPage = {CurveId::Mic};
constexpr std::array<CurveId, 1> kMusicPage = {CurveId::Music};
// The overlay comes last so that it lies on top of the three equaliser curves.
constexpr std::array<CurveId, 4> kOutputPage = {CurveId::Room, CurveId::Centre, CurveId::Bass,
                                                CurveId::Crossover};
constexpr bool tableIsWellFormed() {
    for (std::size_t i = 0; i < kCurveCount; ++i) {
        if (static_cast<std::size_t>(ResponseCurveSet[i].id) != i ||
            ResponseCurveSet[i].bands.size() > kMaxCurveBands) {
            return false;
        }
    }
    return true;
}
// curveDefinition() indexes by id, and the computations keep a fixed row per band.
static_assert(tableIsWellFormed());
} // namespace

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
    return {};
}

std::optional<CurveId> curveByName(std::string_view name) {
    for (const CurveDefinition& curve : ResponseCurveSet) {
        if (curve.name == name) {
            return curve.id;
        }
    }
    return std::nullopt;
}

} // namespace mivo
