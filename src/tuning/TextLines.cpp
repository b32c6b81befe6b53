/*
 * Splits a text into lines that are views into the caller's buffer, which must therefore outlive
 * the returned vector.
 */
#include "tuning/TextLines.h"

namespace mivo::tuning {

std::vector<std::string_view> textLines(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::vector<std::string_view> lines;
    // With <= a text ending in '\n' gives a last empty line ("a\n" gives "a" and ""), and an empty
    // text gives one empty line.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        lines.push_back(text.substr(start, stop - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

} // namespace mivo::tuning
