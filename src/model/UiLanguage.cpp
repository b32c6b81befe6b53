/*
 * Picks the console language, either from the system's ordered list or from an exact name.
 */
#include "model/UiLanguage.h"

#include <cctype>

namespace mivo {

Language languageForUi(const std::vector<std::string>& uiLanguages) {
    for (const std::string& entry : uiLanguages) {
        // "zh-CN" becomes "zh"; without a separator the whole entry is kept.
        std::string language = entry.substr(0, entry.find_first_of("-_"));
        for (char& c : language) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (language == "zh" || language == "c" || language == "posix") {
            return Language::Chinese;
        }
        if (language == "en") {
            return Language::English;
        }
    }
    return Language::English;
}

// Case matters here, and language is left untouched when the result is false.
bool languageByName(const std::string& name, Language& language) {
    if (name == "en") {
        language = Language::English;
        return true;
    }
    if (name == "zh") {
        language = Language::Chinese;
        return true;
    }
    return false;
}

} // namespace mivo
