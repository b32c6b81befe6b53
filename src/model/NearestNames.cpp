/*
 * Suggests field names for a mistyped one. The query is compared with the name of every field
 * table entry by edit distance, entries beyond a length-dependent limit are dropped, and the rest
 * are sorted and cut to the requested count.
 */
#include "model/NearestNames.h"

#include "model/FieldTable.h"

#include <algorithm>
#include <cctype>

namespace mivo {
namespace {

char folded(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The most edits a slip of typing makes in a name of this length.
std::size_t slipLimit(std::string_view name) {
    // A third of the length, but at least 2: a 5-letter name allows 2 edits, a 17-letter one 5.
    return std::max<std::size_t>(2, name.size() / 3);
}

} // namespace

std::size_t nameDistance(std::string_view a, std::string_view b) {
    // One row replaces the full matrix: after pass i, row[j] is the distance from the first i
    // characters of a to the first j of b.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before being overwritten, since the next column needs it as its diagonal.
            const std::size_t above = row[j];
            const std::size_t substitution =
                diagonal + (folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<std::string> nearestFieldNames(std::string_view name, std::size_t count) {
    struct Candidate {
        std::size_t distance;
        const FieldInfo* field;
    };
    std::vector<Candidate> candidates;
    const std::size_t limit = slipLimit(name);
    for (const FieldInfo& f : FieldTable()) {
        const std::size_t d = nameDistance(name, f.name);
        if (d <= limit) {
            candidates.push_back({d, &f});
        }
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    std::vector<std::string> names;
    for (const Candidate& c : candidates) {
        if (names.size() == count) {
            break;
        }
        names.push_back(c.field->name);
    }
    return names;
}

} // namespace mivo
