#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

// Edit distance (insertions, deletions, substitutions) between two names, letter case aside.
std::size_t nameDistance(std::string_view a, std::string_view b);

// Up to `count` field names nearest to `name`, nearest first (ties in table order); only those
// close enough to be a slip of typing, so a name unlike any gets none.
std::vector<std::string> nearestFieldNames(std::string_view name, std::size_t count = 3);

} // namespace mivo
