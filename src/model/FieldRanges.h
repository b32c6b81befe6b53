#pragma once

#include "model/FieldTable.h"

#include <cstddef>
#include <string>
#include <vector>

namespace mivo {

// The fields whose stored code lies outside the field's range, in offset order. Stored files may
// hold such codes (a file from elsewhere, a damaged one); no page could have set them.
std::vector<const FieldInfo*> fieldsOutOfRange(const ParameterImage& image);

// The first `shown` of `fields` as "name code (min to max)", joined by ", ": the caller says how
// many more there are, in its own language.
std::string listOutOfRange(const ParameterImage& image, const std::vector<const FieldInfo*>& fields,
                           std::size_t shown);

} // namespace mivo
