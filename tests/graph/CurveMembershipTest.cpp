#include "graph/ResponseCurveSet.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string_view>
#include <vector>

namespace mivo {
namespace {

// Each curve's bands in summing and marker order, with their labels. The offsets are written out
// here rather than taken from the code under test; the effect curve's count from its record.
struct Member {
    std::size_t offset;
    std::string_view label;
    friend bool operator==(const Member&, const Member&) = default;
};

void PrintTo(const Member& m, std::ostream* os) {
    *os << m.offset << " \"" << m.label << '"';
}

struct MembershipCase {
    CurveId curve;
    std::vector<Member> bands;
};

void PrintTo(const MembershipCase& c, std::ostream* os) {
    *os << curveDefinition(c.curve).name;
}

class CurveMembership : public testing::TestWithParam<MembershipCase> {};

TEST_P(CurveMembership, SumsAndMarksItsBandsInOrder) {
    const MembershipCase& c = GetParam();
    std::vector<Member> actual;
    for (const CurveBand& band : curveDefinition(c.curve).bands) {
        actual.push_back({band.offset, band.label});
    }
    EXPECT_EQ(actual, c.bands);
}

INSTANTIATE_TEST_SUITE_P(
    AllCurves, CurveMembership,
    testing::Values(
        MembershipCase{CurveId::Effect, {{10, "1"}, {14, "2"}}},
        // micEq[2..6] before micEq[0]; micEq[1] is hidden, the tone shelves have no marker.
        MembershipCase{CurveId::Mic,
                       {{81, "2"},
                        {85, "3"},
                        {89, "4"},
                        {93, "5"},
                        {97, "6"},
                        {73, "1"},
                        {192, ""},
                        {196, ""}}},
        MembershipCase{CurveId::Music,
                       {{114, "1"}, {118, "2"}, {122, "3"}, {126, "4"}, {130, "5"}}},
        MembershipCase{
            CurveId::Room,
            {{134, "1"}, {138, "2"}, {142, "3"}, {146, "4"}, {150, "5"}, {154, "6"}, {158, "7"}}},
        MembershipCase{CurveId::Centre, {{163, "C1"}, {167, "C2"}}},
        MembershipCase{CurveId::Bass, {{180, "S1"}, {184, "S2"}}},
        MembershipCase{CurveId::Crossover, {}}));

TEST(CurveMembership, OnlyTheEffectCurveCountsFromTheModeRecord) {
    for (std::size_t i = 0; i < kCurveCount; ++i) {
        const CurveDefinition& curve = curveDefinition(static_cast<CurveId>(i));
        EXPECT_EQ(curve.id, static_cast<CurveId>(i));
        EXPECT_EQ(curve.inEffectRecord, curve.id == CurveId::Effect) << curve.name;
    }
}

} // namespace
} // namespace mivo
