#pragma once

#include "model/FieldTable.h"
#include "model/ParameterImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mivo {

// The page that shows the byte, as the field table has it.
FieldPage fieldPage(std::size_t offset);

// The offsets where two images differ, in offset order.
std::vector<std::size_t> differingFields(const ParameterImage& a, const ParameterImage& b);

// The differing offsets grouped by page, pages in their order, offsets in theirs.
std::vector<std::size_t> differingFieldsByPage(const ParameterImage& a, const ParameterImage& b);

// Whether any byte owned by `page` differs.
bool pageDiffers(FieldPage page, const ParameterImage& a, const ParameterImage& b);

// `target` takes `source`'s bytes at `offsets`, with the twins the microphone group link keeps
// and the main levels their maximum bounds, so that the result is one a page could have made.
void takeFields(ParameterImage& target, const ParameterImage& source,
                const std::vector<std::size_t>& offsets);

} // namespace mivo
