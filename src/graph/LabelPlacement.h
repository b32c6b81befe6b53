#pragma once

#include <span>

namespace mivo {

// A text's box in panel pixels; right and bottom are exclusive.
struct LabelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

bool overlaps(const LabelBox& a, const LabelBox& b);
// Whether `inner` lies wholly inside `outer`.
bool contains(const LabelBox& outer, const LabelBox& inner);

// Band labels at the same or nearby frequencies would be drawn over each other. Each label, in
// order, keeps its place when it is inside `area` and clear of the fixed boxes and of the labels
// placed before it, by at least `gap` pixels; otherwise it moves to the nearest place that is
// (vertical moves preferred: labels side by side would read as one), and keeps its place only
// when there is none.
void placeLabels(std::span<LabelBox> labels, std::span<const LabelBox> fixed, const LabelBox& area,
                 int gap = 0);

} // namespace mivo
