/*
 * Pins the list of equaliser sections: their names, order, band offsets and curves, against a
 * table written out by hand. It also checks that findEqSection looks names up in that same list
 * and that sectionNames joins them in the same order. Other tests take offsets and effect modes
 * from these sections.
 */
#include "tuning/EqSection.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace mivo::tuning {
namespace {

struct SectionCase {
    std::string name;
    std::vector<std::size_t> bands; // written out, not taken from the code under test
    CurveId curve;
};

// In the order the menus and the usage texts list them; the bands in column order.
const std::vector<SectionCase> kSections = {
    {"micEq", {73, 81, 85, 89, 93, 97}, CurveId::Mic},
    {"musEq", {114, 118, 122, 126, 130}, CurveId::Music},
    {"outRoomEq", {134, 138, 142, 146, 150, 154, 158}, CurveId::Room},
    {"outCenterEq", {163, 167}, CurveId::Centre},
    {"outBassEq", {180, 184}, CurveId::Bass},
    {"fxRecord[0].eq", {15, 19}, CurveId::Effect},
    {"fxRecord[1].eq", {33, 37}, CurveId::Effect},
    {"fxRecord[2].eq", {51, 55}, CurveId::Effect},
};

TEST(EqSections, EveryEditedEqualiserInMenuOrder) {
    const auto sections = eqSections();
    // Stops on a different count, since the loop indexes both lists.
    ASSERT_EQ(sections.size(), kSections.size());
    for (std::size_t i = 0; i < kSections.size(); ++i) {
        const SectionCase& want = kSections[i];
        EXPECT_EQ(sections[i].name, want.name);
        EXPECT_EQ(std::vector<std::size_t>(sections[i].bands.begin(), sections[i].bands.end()),
                  want.bands)
            << want.name;
        EXPECT_EQ(sections[i].curve, want.curve) << want.name;
        // Compares addresses: the lookup must return the element of the list itself, not an equal
        // copy.
        EXPECT_EQ(findEqSection(want.name), &sections[i]) << want.name;
    }
    // A single band and the tone section are not names of sections, so both give null.
    EXPECT_EQ(findEqSection("micEq[1]"), nullptr);
    EXPECT_EQ(findEqSection("micTone"), nullptr);
    EXPECT_EQ(sectionNames(), "micEq, musEq, outRoomEq, outCenterEq, outBassEq, fxRecord[0].eq, "
                              "fxRecord[1].eq, fxRecord[2].eq");
}

} // namespace
} // namespace mivo::tuning
