/*
 * Exercises label placement in two ways: small hand-made layouts with known results, and 300
 * generated panels compared with a deliberately simple reference search. Labels are placed in list
 * order and changed in place, so an earlier label is an obstacle for the later ones and never the
 * reverse. The reference shares only the box tests contains and overlaps with the code under test,
 * so a change to the cost, the candidates or the tie order has to be made in both.
 */
#include "graph/LabelPlacement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace mivo {
namespace {

const LabelBox kArea{0, 0, 200, 100};

// Checks each pair once by starting j after i. Touching edges have to count as apart here, since
// with a gap of 0 labels are set flush against each other.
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
    // With 14 high labels and a gap of 2, one column has room for five tops: 8, 24, 40, 56 and 72.
    // The other four have to go one step sideways, 16 + 2 = 18 pixels, which is the tolerance
    // checked below.
    placeLabels(labels, {}, kArea, 2);
    EXPECT_EQ(labels[0].y, 40);
    EXPECT_EQ(labels[0].x, 100);
    expectApartAndInside(labels, {}, kArea);
    // Two pixels apart at least, so that "4" beside "1" does not read "41".
    std::vector<LabelBox> widened = labels;
    // Growing each box by one pixel on every side turns a gap under two pixels into an overlap.
    // The area grows as well, or a label resting on its edge would fail.
    for (LabelBox& l : widened) {
        l = {l.x - 1, l.y - 1, l.width + 2, l.height + 2};
    }
    expectApartAndInside(widened, {}, {-1, -1, 202, 102});
    for (const LabelBox& l : labels) {
        EXPECT_NEAR(l.x, 100, 18) << "beside its marker at most";
    }
}

TEST(LabelPlacement, LabelsLeavingTheAreaOrOnFixedTextMove) {
    const std::vector<LabelBox> fixed = {{0, 50, 40, 14}};
    // The first label sticks out at the top, the second ends at 206 in an area 200 wide, and the
    // third starts on the fixed box.
    std::vector<LabelBox> labels = {{60, -11, 8, 14}, {190, 30, 16, 14}, {30, 52, 8, 14}};
    placeLabels(labels, fixed, kArea);
    expectApartAndInside(labels, fixed, kArea);
    EXPECT_EQ(labels[0].y, 0) << "a label above the panel comes just inside it";
    EXPECT_EQ(labels[1].x, 184) << "one past the right edge comes just inside it";
}

TEST(LabelPlacement, WithNoRoomALabelKeepsItsPlace) {
    // The area is exactly one label in size, so the second label has no free candidate and stays
    // on top of the first.
    const LabelBox tiny{0, 0, 20, 14};
    std::vector<LabelBox> labels = {{0, 0, 20, 14}, {0, 0, 20, 14}};
    placeLabels(labels, {}, tiny);
    EXPECT_EQ(labels[1].x, 0);
    EXPECT_EQ(labels[1].y, 0);
}

// The rule written plainly: every pair of candidate positions tried, the cheapest free one kept,
// the first tried among equals. The placement walks the candidates nearest first and must pick
// the same places.
void placePlainly(std::vector<LabelBox>& labels, const std::vector<LabelBox>& fixed,
                  const LabelBox& area, int gap) {
    // The gap widens the box only against other boxes; the area is tested with the bare box, so a
    // label may lie right on the border. Only the first placedCount labels are obstacles, as later
    // ones have no final place yet.
    const auto isFree = [&](const LabelBox& box, std::size_t placedCount) {
        const LabelBox wide{box.x - gap, box.y - gap, box.width + 2 * gap, box.height + 2 * gap};
        if (!contains(area, box)) {
            return false;
        }
        for (const LabelBox& f : fixed) {
            if (overlaps(wide, f)) {
                return false;
            }
        }
        for (std::size_t j = 0; j < placedCount; ++j) {
            if (overlaps(wide, labels[j])) {
                return false;
            }
        }
        return true;
    };
    for (std::size_t i = 0; i < labels.size(); ++i) {
        LabelBox& label = labels[i];
        if (isFree(label, i)) {
            continue;
        }
        // The cheapest free place has each coordinate either unchanged, at a border, or exactly
        // one gap away from some obstacle, so these lists are enough. Their order decides between
        // equal costs.
        std::vector<int> xs = {label.x, area.x, area.x + area.width - label.width};
        std::vector<int> ys = {label.y, area.y, area.y + area.height - label.height};
        for (const LabelBox& b : fixed) {
            xs.insert(xs.end(), {b.x - label.width - gap, b.x + b.width + gap});
            ys.insert(ys.end(), {b.y - label.height - gap, b.y + b.height + gap});
        }
        for (std::size_t j = 0; j < i; ++j) {
            const LabelBox& b = labels[j];
            xs.insert(xs.end(), {b.x - label.width - gap, b.x + b.width + gap});
            ys.insert(ys.end(), {b.y - label.height - gap, b.y + b.height + gap});
        }
        long best = std::numeric_limits<long>::max();
        // Stays the label's own place if no candidate is free.
        LabelBox chosen = label;
        for (const int x : xs) {
            for (const int y : ys) {
                // A pixel sideways costs as much as ten up or down, which keeps a label over its
                // frequency: 18 across costs 180, 16 down only 16. The strict comparison below
                // leaves the first of equal candidates in place.
                const long cost = 10L * std::abs(x - label.x) + std::abs(y - label.y);
                if (cost < best && isFree({x, y, label.width, label.height}, i)) {
                    best = cost;
                    chosen = {x, y, label.width, label.height};
                }
            }
        }
        label = chosen;
    }
}

TEST(LabelPlacement, PicksTheCheapestFreePlaceTheFirstOfEqualOnes) {
    // The fixed seed repeats the same panels on each run with one standard library; the
    // distributions may give other numbers with another.
    std::mt19937 random(30);
    const LabelBox area{-10, 0, 500, 240};
    for (int round = 0; round < 300; ++round) {
        // Crowded panels: labels bunched around a few frequencies, fixed boxes along the edges
        // and in the plot, as the grid labels and band points are.
        std::uniform_int_distribution<int> cluster(0, 4);
        std::uniform_int_distribution<int> jitter(-12, 12);
        std::uniform_int_distribution<int> width(6, 18);
        std::vector<LabelBox> fixed;
        for (int f = 0; f < 20; ++f) {
            fixed.push_back(
                {jitter(random) * 20 + 240, jitter(random) * 9 + 110, width(random), 8});
        }
        std::vector<LabelBox> labels;
        // Counts run from 4 to 19 and gaps from 0 to 2. As 16 and 3 share no factor, 48 rounds
        // meet every pairing of the two.
        const int count = 4 + round % 16;
        for (int l = 0; l < count; ++l) {
            // Starts reach from -12 across and -32 down, so some labels begin outside the area and
            // have to be brought in.
            labels.push_back({cluster(random) * 100 + jitter(random),
                              cluster(random) * 50 + jitter(random) - 20, width(random), 14});
        }
        std::vector<LabelBox> expected = labels;
        placePlainly(expected, fixed, area, round % 3);
        placeLabels(labels, fixed, area, round % 3);
        for (std::size_t l = 0; l < labels.size(); ++l) {
            ASSERT_EQ(labels[l].x, expected[l].x) << "round " << round << " label " << l;
            ASSERT_EQ(labels[l].y, expected[l].y) << "round " << round << " label " << l;
        }
    }
}

} // namespace
} // namespace mivo
