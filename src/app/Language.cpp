#include "app/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace mivo {
namespace {

// Built from translations/mivo_en.ts and embedded by qt_add_translations.
constexpr const char* kConsoleEnglish = ":/i18n/mivo_en.qm";

std::unique_ptr<QTranslator> installed(std::unique_ptr<QTranslator> translator) {
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

// Qt's own texts (dialog buttons, the file dialog) in the same language. The translations ship
// with Qt; a deployed copy beside the executable comes first.
std::unique_ptr<QTranslator> qtTranslation(Language language) {
    const QString name = language == Language::English ? "qtbase_en" : "qtbase_zh_CN";
    auto translator = std::make_unique<QTranslator>();
    for (const QString& dir : {QCoreApplication::applicationDirPath() + "/translations",
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(name, dir)) {
            return installed(std::move(translator));
        }
    }
    return nullptr;
}

} // namespace

Language languageForUi(const QStringList& uiLanguages) {
    std::vector<std::string> entries;
    for (const QString& entry : uiLanguages) {
        entries.push_back(entry.toStdString());
    }
    return mivo::languageForUi(entries);
}

Language chooseLanguage(const std::string& option) {
    Language language = Language::English;
    if (languageByName(option, language)) {
        return language;
    }
    return languageForUi(QLocale::system().uiLanguages());
}

LanguageScope::LanguageScope(Language language) {
    if (language == Language::English) {
        auto translator = std::make_unique<QTranslator>();
        // Embedded in the executable: it cannot be missing.
        if (translator->load(QString::fromLatin1(kConsoleEnglish))) {
            console_ = installed(std::move(translator));
        }
    }
    qt_ = qtTranslation(language);
}

LanguageScope::~LanguageScope() {
    for (const auto& translator : {console_.get(), qt_.get()}) {
        if (translator != nullptr) {
            QCoreApplication::removeTranslator(translator);
        }
    }
}

} // namespace mivo
