#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

// A value as a script gives it for the byte at `offset`: the code ("69"), or with `asText` the
// text the console shows for it ("1.00KHz", "Peaking", "4.33", "ON", "-3"). A frequency text is
// read as a frequency box reads what is typed into it ("1k" is 1.00KHz); any other text must be
// one the console shows for some code of the byte (blanks around it and letter case aside), or
// that text as `translated` gives it in the window's other language. Nothing when it does not
// parse, with the reason in `error` (for a field with a list of texts, the texts it takes). The
// range is not checked here.
using TextTranslation = std::function<std::string(const std::string&)>;
std::optional<int> parseFieldValue(std::size_t offset, std::string_view value, bool asText,
                                   std::string& error, const TextTranslation& translated = {});

// The texts a field with a list of texts (switches, modes, filter types, inputs) shows, one per
// code of its range, and with `translated` each one's translation where it differs; nothing for
// a field shown as a number or a frequency.
std::vector<std::string> listedTexts(std::size_t offset, const TextTranslation& translated = {});

} // namespace mivo
