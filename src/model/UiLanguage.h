#pragma once

#include <string>
#include <vector>

namespace mivo {

// The console's language. Chinese is the language of the source texts; English is a translation.
enum class Language { Chinese, English };

// The first of the user's UI languages (as the system lists them, "C" for the C and POSIX
// locales; "zh-CN", "en_US" and the like) that the console offers decides: Chinese for any
// Chinese and for C/POSIX, English for English. A list with neither gets English.
Language languageForUi(const std::vector<std::string>& uiLanguages);

// "en" or "zh" as given with --lang; nothing for any other word.
bool languageByName(const std::string& name, Language& language);

} // namespace mivo
