/*
 * Moves text boxes apart so that they stay inside an area and clear of each other. placeLabels()
 * works greedily: it handles the labels in order, and a label once handled is not moved again, so
 * earlier labels have priority. For a label that is not free it collects candidate x and y
 * positions, tries their combinations through isFree() and takes the cheapest.
 */
#include "graph/LabelPlacement.h"

#include <cstdlib>
#include <limits>
#include <vector>

namespace mivo {

// The comparisons are strict, so boxes that only touch do not overlap: one at x 0 with width 10 is
// clear of one starting at x 10.
bool overlaps(const LabelBox& a, const LabelBox& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

bool contains(const LabelBox& outer, const LabelBox& inner) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

namespace {

// Only the tested box is widened, so the gap counts once between two boxes and is not required
// towards the edge of the area. With a gap of 2, a box from 10 to 30 is tested as 8 to 32, and a
// neighbour starting at 32 is still clear.
bool isFree(const LabelBox& box, std::span<const LabelBox> fixed, std::span<const LabelBox> placed,
            const LabelBox& area, int gap) {
    if (!contains(area, box)) {
        return false;
    }
    const LabelBox wide{box.x - gap, box.y - gap, box.width + 2 * gap, box.height + 2 * gap};
    for (const LabelBox& other : fixed) {
        if (overlaps(wide, other)) {
            return false;
        }
    }
    for (const LabelBox& other : placed) {
        if (overlaps(wide, other)) {
            return false;
        }
    }
    return true;
}

// The nearest free place lies at the original position, against an edge of the area, or flush
// against an edge of a box already there: only those positions need to be tried.
void addCandidates(std::vector<int>& out, int original, int size, int areaStart, int areaSize,
                   std::span<const LabelBox> boxes, bool horizontal, int gap) {
    // Positions may repeat or lie outside the area; isFree() rejects the latter. For a size of 20,
    // a gap of 2 and a box from 50 to 60, the two flush positions are 28 and 62.
    out.push_back(original);
    out.push_back(areaStart);
    out.push_back(areaStart + areaSize - size);
    for (const LabelBox& b : boxes) {
        const int start = horizontal ? b.x : b.y;
        const int extent = horizontal ? b.width : b.height;
        out.push_back(start - size - gap);
        out.push_back(start + extent + gap);
    }
}

} // namespace

void placeLabels(std::span<LabelBox> labels, std::span<const LabelBox> fixed, const LabelBox& area,
                 int gap) {
    std::vector<int> xs;
    std::vector<int> ys;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        LabelBox& label = labels[i];
        // A view into labels, so it shows the earlier labels at the places they were moved to.
        const std::span<const LabelBox> placed = labels.first(i);
        if (!isFree(label, fixed, placed, area, gap)) {
            xs.clear();
            ys.clear();
            addCandidates(xs, label.x, label.width, area.x, area.width, fixed, true, gap);
            addCandidates(ys, label.y, label.height, area.y, area.height, fixed, false, gap);
            // Labels already placed offer the same flush positions as the fixed boxes. With n
            // boxes in total each axis has 2n + 3 positions, and their pairs are tried.
            for (const LabelBox& b : placed) {
                xs.push_back(b.x - label.width - gap);
                xs.push_back(b.x + b.width + gap);
                ys.push_back(b.y - label.height - gap);
                ys.push_back(b.y + b.height + gap);
            }
            long best = std::numeric_limits<long>::max();
            // Stays the result when no candidate is free, so the label may then still overlap.
            LabelBox chosen = label;
            for (const int x : xs) {
                for (const int y : ys) {
                    const LabelBox candidate{x, y, label.width, label.height};
                    // A sideways pixel costs more than a vertical one: a label beside its
                    // neighbour reads as belonging to the wrong marker.
                    const long cost = 10L * std::abs(x - label.x) + std::abs(y - label.y);
                    // The cheap cost test comes first and spares the scan over the boxes. Being
                    // strict, it lets the earliest of equally costly places win. Moving 3 pixels
                    // sideways costs 30, so a vertical move of 25 is preferred.
                    if (cost < best && isFree(candidate, fixed, placed, area, gap)) {
                        best = cost;
                        chosen = candidate;
                    }
                }
            }
            label = chosen;
        }
    }
}

} // namespace mivo
