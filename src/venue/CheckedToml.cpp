#include "venue/CheckedToml.h"

#include <vector>

namespace mivo::checked_toml {
namespace {

// Whether toml++ fails one of its own checks on the text.
bool breaksToml(std::string_view text) {
    try {
        (void)toml::parse(text);
    } catch (const toml::parse_error&) {
    } catch (const InvariantBroken&) {
        return true;
    }
    return false;
}

// toml++ tells no position when one of its checks fails: the line is the first one at which the
// file's beginning alone already fails it.
int brokenLine(std::string_view text) {
    std::vector<std::size_t> ends; // just past each line's end
    for (std::size_t at = text.find('\n'); at != std::string_view::npos;
         at = text.find('\n', at + 1)) {
        ends.push_back(at + 1);
    }
    if (ends.empty() || ends.back() != text.size()) {
        ends.push_back(text.size());
    }
    std::size_t lo = 0;
    std::size_t hi = ends.size() - 1; // the whole text fails
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (breaksToml(text.substr(0, ends[mid]))) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return static_cast<int>(lo) + 1;
}

} // namespace

std::optional<toml::table> parse(std::string_view text, Failure& failure) {
    try {
        return toml::parse(text);
    } catch (const toml::parse_error& e) {
        failure = {static_cast<int>(e.source().begin.line), std::string(e.description())};
    } catch (const InvariantBroken&) {
        failure = {brokenLine(text), "not valid TOML"};
    }
    return std::nullopt;
}

} // namespace mivo::checked_toml
