#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mivo {

// A value as a script gives it for the byte at `offset`: the code ("69"), or with `asText` the
// text the console shows for it ("1.00KHz", "Peaking", "4.33", "ON", "-3"). A frequency text is
// read as a frequency box reads what is typed into it ("1k" is 1.00KHz); any other text must be
// one the console shows for some code of the byte (blanks around it and letter case aside).
// Nothing when it does not parse, with the reason in `error`. The range is not checked here.
std::optional<int> parseFieldValue(std::size_t offset, std::string_view value, bool asText,
                                   std::string& error);

} // namespace mivo
