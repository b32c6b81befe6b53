/*
 * Calls placeLabels, which moves boxes in place, and compares them with their start values or with
 * each other. expectApartAndInside holds the general rule: labels stay inside the area, off each
 * other and off the fixed boxes. Single cases add exact coordinates, with y growing downward.
 */
#include "graph/LabelPlacement.h"

#include <gtest/gtest.h>

#include <vector>

namespace mivo {
namespace {

const LabelBox kArea{0, 0, 200, 100};

void expectApartAndInside(const std::vector<LabelBox>& labels, const std::vector<LabelBox>& fixed,
                          const LabelBox& area) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_TRUE(contains(area, labels[i])) << "label " << i;
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            EXPECT_FALSE(overlaps(labels[i], labels[j])) << "labels " << i << " and " << j;
        }
        for (const LabelBox& f : fixed) {
            EXPECT_FALSE(overlaps(labels[i], f)) << "label " << i << " on a fixed box";
        }
    }
}

TEST(LabelPlacement, LabelsThatDoNotMeetKeepTheirPlaces) {
    std::vector<LabelBox> labels = {{10, 40, 8, 14}, {30, 40, 8, 14}, {10, 60, 8, 14}};
    const std::vector<LabelBox> before = labels;
    placeLabels(labels, {}, kArea);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].x, before[i].x);
        EXPECT_EQ(labels[i].y, before[i].y);
    }
}

TEST(LabelPlacement, LabelsAtOneFrequencyAreStackedApartTheFirstStaying) {
    // Seven room bands and two centre bands all at 1 kHz, as after a reset.
    std::vector<LabelBox> labels(9, LabelBox{100, 40, 16, 14});
    placeLabels(labels, {}, kArea, 2);
    EXPECT_EQ(labels[0].y, 40);
    EXPECT_EQ(labels[0].x, 100);
    expectApartAndInside(labels, {}, kArea);
    // Two pixels apart at least, so that "4" beside "1" does not read "41".
    std::vector<LabelBox> widened = labels;
    // Growing each box by one pixel on every side uses up two pixels between neighbours, so the
    // plain overlap test checks the gap. The area grows in the same way.
    for (LabelBox& l : widened) {
        l = {l.x - 1, l.y - 1, l.width + 2, l.height + 2};
    }
    expectApartAndInside(widened, {}, {-1, -1, 202, 102});
    for (const LabelBox& l : labels) {
        // 18 is the label width of 16 plus the gap of 2.
        EXPECT_NEAR(l.x, 100, 18) << "beside its marker at most";
    }
}

TEST(LabelPlacement, LabelsLeavingTheAreaOrOnFixedTextMove) {
    const std::vector<LabelBox> fixed = {{0, 50, 40, 14}};
    // The first label starts 11 above the area, the second ends at 190 + 16 = 206, and the third
    // lies on the fixed box.
    std::vector<LabelBox> labels = {{60, -11, 8, 14}, {190, 30, 16, 14}, {30, 52, 8, 14}};
    placeLabels(labels, fixed, kArea);
    expectApartAndInside(labels, fixed, kArea);
    EXPECT_EQ(labels[0].y, 0) << "a label above the panel comes just inside it";
    EXPECT_EQ(labels[1].x, 184) << "one past the right edge comes just inside it";
}

TEST(LabelPlacement, WithNoRoomALabelKeepsItsPlace) {
    const LabelBox tiny{0, 0, 20, 14};
    // Each label fills the whole area, so the second has nowhere to go and stays on the first.
    std::vector<LabelBox> labels = {{0, 0, 20, 14}, {0, 0, 20, 14}};
    placeLabels(labels, {}, tiny);
    EXPECT_EQ(labels[1].x, 0);
    EXPECT_EQ(labels[1].y, 0);
}

} // namespace
} // namespace mivo
