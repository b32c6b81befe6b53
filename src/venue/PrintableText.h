#pragma once

#include <string>
#include <string_view>

namespace mivo {

// A name (of a room, a port) fit for a line on a terminal: control characters become "\xHH"
// (C0 and DEL) or "\u00HH" (the C1 controls), so that a name holding an escape sequence or a
// line break cannot move the cursor or split a line of a report. Everything else stays.
std::string printableText(std::string_view text);

} // namespace mivo
