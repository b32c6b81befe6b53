/*
 * Builds the lines of a hash-chained log and checks such a log from its start. auditLine puts the
 * hash of the previous line at the front of a new one; verifyAuditChain recomputes that hash for
 * each whole line it reads and stops at the first that names another. Both hash a line without its
 * line end, so they must agree on the exact bytes.
 */
#include "access/AuditChain.h"

#include "access/Sha256.h"

#include <algorithm>
#include <cctype>

namespace mivo {
namespace {

constexpr std::string_view kPrefix = "{\"prev\": \"";
constexpr std::size_t kHashDigits = 64;

bool isLowerHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The hash a line names as its predecessor's, or empty when the line is no entry.
std::string_view namedPrevious(std::string_view line) {
    // The 2 stands for the closing quote and brace, so the shortest entry has 10 + 64 + 2 = 76
    // characters. This check also keeps the index below in bounds.
    if (line.size() < kPrefix.size() + kHashDigits + 2 ||
        line.substr(0, kPrefix.size()) != kPrefix || line.back() != '}') {
        return {};
    }
    const std::string_view hash = line.substr(kPrefix.size(), kHashDigits);
    if (!isLowerHex(hash) || line[kPrefix.size() + kHashDigits] != '"') {
        return {};
    }
    return hash;
}

} // namespace

std::string auditLine(std::string_view previousLine, std::string_view members) {
    std::string line(kPrefix);
    line += previousLine.empty() ? std::string(kAuditGenesis) : sha256Hex(previousLine);
    line += '"';
    if (!members.empty()) {
        line += ", ";
        line += members;
    }
    line += '}';
    return line;
}

AuditVerdict verifyAuditChain(std::istream& in) {
    AuditVerdict verdict;
    std::string previous;
    std::string line;
    std::size_t number = 0;
    bool first = true;
    while (std::getline(in, line)) {
        ++number;
        if (in.eof()) {
            // No line end after it: the last append did not finish.
            verdict.lastLineCut = true;
            break;
        }
        // A carriage return is not part of the hashed text, so line ends turned into CRLF do not
        // break the chain.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string_view named = namedPrevious(line);
        const std::string expected = first ? std::string(kAuditGenesis) : sha256Hex(previous);
        if (named.empty()) {
            verdict.kind = AuditVerdict::Kind::Broken;
            verdict.line = number;
            verdict.reason = "not an audit entry";
            return verdict;
        }
        if (named != expected) {
            verdict.kind = AuditVerdict::Kind::Broken;
            verdict.line = number;
            verdict.reason = first ? "the first entry does not start the chain"
                                   : "does not follow line " + std::to_string(number - 1) +
                                         ": a line before it was changed, added or removed";
            return verdict;
        }
        ++verdict.entries;
        // named is a view into line, so the move has to wait until the comparison is done.
        previous = std::move(line);
        first = false;
    }
    return verdict;
}

} // namespace mivo
