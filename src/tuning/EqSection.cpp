#include "tuning/EqSection.h"

#include "model/ParameterImage.h"

#include <array>
#include <string>

namespace mivo::tuning {
namespace {

using layout::band;

constexpr std::array<std::size_t, 6> kMic = {band(layout::kMicEq, 0), band(layout::kMicEq, 2),
                                             band(layout::kMicEq, 3), band(layout::kMicEq, 4),
                                             band(layout::kMicEq, 5), band(layout::kMicEq, 6)};
constexpr std::array<std::size_t, 5> kMusic = {band(layout::kMusEq, 0), band(layout::kMusEq, 1),
                                               band(layout::kMusEq, 2), band(layout::kMusEq, 3),
                                               band(layout::kMusEq, 4)};
constexpr std::array<std::size_t, 7> kRoom = {
    band(layout::kOutRoomEq, 0), band(layout::kOutRoomEq, 1), band(layout::kOutRoomEq, 2),
    band(layout::kOutRoomEq, 3), band(layout::kOutRoomEq, 4), band(layout::kOutRoomEq, 5),
    band(layout::kOutRoomEq, 6)};
constexpr std::array<std::size_t, 2> kCentre = {band(layout::kOutCenterEq, 0),
                                                band(layout::kOutCenterEq, 1)};
constexpr std::array<std::size_t, 2> kBass = {band(layout::kOutBassEq, 0),
                                              band(layout::kOutBassEq, 1)};

constexpr std::size_t effectBand(std::size_t record, std::size_t i) {
    return band(layout::kFxRecordBase + layout::kFxRecordSize * record + layout::fx::kEq, i);
}
constexpr std::array<std::size_t, 2> kEffect0 = {effectBand(0, 0), effectBand(0, 1)};
constexpr std::array<std::size_t, 2> kEffect1 = {effectBand(1, 0), effectBand(1, 1)};
constexpr std::array<std::size_t, 2> kEffect2 = {effectBand(2, 0), effectBand(2, 1)};

constexpr std::array<EqSection, 8> kSections = {{
    {"micEq", kMic, CurveId::Mic},
    {"musEq", kMusic, CurveId::Music},
    {"outRoomEq", kRoom, CurveId::Room},
    {"outCenterEq", kCentre, CurveId::Centre},
    {"outBassEq", kBass, CurveId::Bass},
    {"fxRecord[0].eq", kEffect0, CurveId::Effect},
    {"fxRecord[1].eq", kEffect1, CurveId::Effect},
    {"fxRecord[2].eq", kEffect2, CurveId::Effect},
}};

} // namespace

std::span<const EqSection> eqSections() {
    return kSections;
}

const EqSection* findEqSection(std::string_view name) {
    for (const EqSection& s : kSections) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

std::string sectionNames() {
    std::string out;
    for (const EqSection& s : kSections) {
        out += (out.empty() ? "" : ", ") + std::string(s.name);
    }
    return out;
}

} // namespace mivo::tuning
