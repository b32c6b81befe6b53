#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace mivo {

// The audit trail is one JSON object per line. Each line begins with the SHA-256 of the line
// before it (without its line end), so that a line changed, inserted or removed anywhere but at
// the end breaks the chain at the line after it:
//   {"prev": "<64 hex digits>", ...the entry's own members...}
// The first line's "prev" is 64 zeros.
inline constexpr std::string_view kAuditGenesis =
    "0000000000000000000000000000000000000000000000000000000000000000";

// The line (without its line end) that follows `previousLine` (empty for the first line), for an
// entry whose members are `members`: the text between the braces of a JSON object, e.g.
// "\"time\": \"...\", \"user\": \"anna\"".
std::string auditLine(std::string_view previousLine, std::string_view members);

struct AuditVerdict {
    enum class Kind {
        Holds,  // every whole line links to the one before it
        Broken, // `line` does not link to the line before it, or is no entry
    };
    Kind kind = Kind::Holds;
    std::size_t entries = 0; // whole entries that hold
    std::size_t line = 0;    // with Broken: the first line (from 1) that breaks the chain
    std::string reason;      // with Broken: why
    // The file ends in a line without its line end: an append cut short by a crash. It is not
    // counted and not taken for tampering.
    bool lastLineCut = false;
};

AuditVerdict verifyAuditChain(std::istream& in);

} // namespace mivo
