#pragma once

#include <string>
#include <string_view>

namespace mivo {

// `text` (UTF-8) as a JSON string in quotes, control characters escaped.
std::string jsonString(std::string_view text);

} // namespace mivo
