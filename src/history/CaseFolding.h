#pragma once

#include <string>
#include <string_view>

namespace mivo {

// A UTF-8 name with its letters in one case, as Windows and macOS compare file names: two names
// that fold alike would be one folder there. Covers the cased letters of the Latin, Greek,
// Cyrillic, Armenian and Georgian alphabets, the letter-like symbols (Roman numerals, circled
// letters) and the full-width Latin forms; other characters, and bytes that are not UTF-8, stay.
std::string foldedCase(std::string_view utf8);

} // namespace mivo
