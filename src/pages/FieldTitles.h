#pragma once

#include <QString>

#include <string_view>

namespace mivo {

// A field's name as a person reads it, in the window's language: "micMainLevel" is "Mic main
// level", "micEq[2].gain" is "Mic EQ 3 gain" (bands count from 1). Words the table does not know
// stay as they are written.
QString fieldTitle(std::string_view name);

} // namespace mivo
