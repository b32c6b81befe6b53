#pragma once

#include "graph/ResponseCurveSet.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mivo::tuning {

// One equaliser section a filter file can go into: the bands the console edits, in the order
// the page's columns show them. micEq[1] is left out: the group link keeps it equal to micEq[0].
struct EqSection {
    std::string_view name;              // "outRoomEq", "fxRecord[1].eq"
    std::span<const std::size_t> bands; // offset of each band's type byte
    CurveId curve;                      // the page curve that draws the section
};

// micEq, musEq, outRoomEq, outCenterEq, outBassEq, fxRecord[0..2].eq.
std::span<const EqSection> eqSections();
const EqSection* findEqSection(std::string_view name);
// "micEq, musEq, ..." for usage texts.
std::string sectionNames();

} // namespace mivo::tuning
