#pragma once

#include <string_view>
#include <vector>

namespace mivo::tuning {

// The lines of a text file a measurement tool wrote, without a UTF-8 byte-order mark at its
// start; a line keeps a '\r' of a CRLF end for the reader's trimming.
std::vector<std::string_view> textLines(std::string_view text);

} // namespace mivo::tuning
