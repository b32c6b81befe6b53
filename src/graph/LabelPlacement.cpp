#include "graph/LabelPlacement.h"

#include <algorithm>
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

struct Candidate {
    int position;
    int distance;
    std::size_t order; // where it was offered: the first of equally near ones wins
};

// Candidates by distance from `original`, the earlier offered first among equal ones.
void sortByDistance(std::vector<int>& values, int original, std::vector<Candidate>& out) {
    out.clear();
    for (std::size_t i = 0; i < values.size(); ++i) {
        out.push_back({values[i], std::abs(values[i] - original), i});
    }
    std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
    });
}

// The cheapest free box among every pair of candidates, the earliest offered (x first) among
// equally cheap ones; `label` itself when none is free. Walks the candidates from the nearest
// out and stops where no cheaper one can follow: a crowded panel offers thousands of pairs.
LabelBox nearestFree(const LabelBox& label, std::vector<int>& xs, std::vector<int>& ys,
                     std::span<const LabelBox> fixed, std::span<const LabelBox> placed,
                     const LabelBox& area, int gap) {
    // A sideways pixel costs more than a vertical one: a label beside its neighbour reads as
    // belonging to the wrong marker.
    constexpr long kSidewaysCost = 10;
    thread_local std::vector<Candidate> byX;
    thread_local std::vector<Candidate> byY;
    sortByDistance(xs, label.x, byX);
    sortByDistance(ys, label.y, byY);
    const long nearestY = byY.empty() ? 0 : byY.front().distance;

    long best = std::numeric_limits<long>::max();
    std::size_t bestX = 0;
    std::size_t bestY = 0;
    LabelBox chosen = label;
    for (const Candidate& x : byX) {
        const long sideways = kSidewaysCost * x.distance;
        if (sideways + nearestY > best) {
            break;
        }
        for (const Candidate& y : byY) {
            const long cost = sideways + y.distance;
            if (cost > best || (cost == best && x.order > bestX)) {
                break;
            }
            const LabelBox candidate{x.position, y.position, label.width, label.height};
            if (!isFree(candidate, fixed, placed, area, gap)) {
                continue;
            }
            if (cost < best || x.order < bestX || (x.order == bestX && y.order < bestY)) {
                best = cost;
                bestX = x.order;
                bestY = y.order;
                chosen = candidate;
            }
            break;
        }
    }
    return chosen;
}

} // namespace

void placeLabels(std::span<LabelBox> labels, std::span<const LabelBox> fixed, const LabelBox& area,
                 int gap) {
    std::vector<int> xs;
    std::vector<int> ys;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        LabelBox& label = labels[i];
        const std::span<const LabelBox> placed = labels.first(i);
        if (!isFree(label, fixed, placed, area, gap)) {
            xs.clear();
            ys.clear();
            addCandidates(xs, label.x, label.width, area.x, area.width, fixed, true, gap);
            addCandidates(ys, label.y, label.height, area.y, area.height, fixed, false, gap);
            for (const LabelBox& b : placed) {
                xs.push_back(b.x - label.width - gap);
                xs.push_back(b.x + b.width + gap);
                ys.push_back(b.y - label.height - gap);
                ys.push_back(b.y + b.height + gap);
            }
            label = nearestFree(label, xs, ys, fixed, placed, area, gap);
        }
    }
}

} // namespace mivo
