#pragma once

#include <QStringList>

#include <memory>
#include <string>

class QTranslator;

namespace mivo {

// The window's language. Chinese is the language of the source texts; English is a translation.
enum class Language { Chinese, English };

// The first of the user's UI languages (as QLocale::uiLanguages() lists them, "C" for the C and
// POSIX locales) that the console offers decides: Chinese for any Chinese and for C/POSIX,
// English for English. A list with neither gets English.
Language languageForUi(const QStringList& uiLanguages);

// "en" or "zh" as given with --lang; with none, the system's UI language.
Language chooseLanguage(const std::string& option);

// Installs the console's translation and Qt's own for one language on the running application,
// and takes them away again when it goes.
class LanguageScope {
public:
    explicit LanguageScope(Language language);
    ~LanguageScope();
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    std::unique_ptr<QTranslator> console_;
    std::unique_ptr<QTranslator> qt_;
};

} // namespace mivo
