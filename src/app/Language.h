#pragma once

#include "model/UiLanguage.h"

#include <QStringList>

#include <memory>
#include <string>

class QTranslator;

namespace mivo {

// The language the core's rule gives for QLocale::uiLanguages().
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
