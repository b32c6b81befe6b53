/*
 * Gives the core's texts in the language the user wants. The core's own text is the source; for
 * English it is looked up in an embedded translation, and for the other language it is returned as
 * it is. A text without a translation comes back unchanged, so callers need no error path.
 */
#include "cli/ShownTexts.h"

#include "model/DisplayTexts.h"

#include <QLocale>
#include <QString>
#include <QTranslator>

namespace mivo::cli {
namespace {

// The window's own translation, embedded in mivo-cli as well (see CMakeLists.txt), and the
// context in which the core marks its fixed texts (model/TranslationMark.h).
constexpr const char* kEnglish = ":/cli-i18n/mivo_en.qm";
// Has to match the context in the translation file exactly, or every lookup comes back empty.
constexpr const char* kCoreTextContext = "mivo::CoreText";

std::string translated(const std::string& text) {
    // Loaded on the first call and then kept. A failed load is remembered as null and not tried
    // again.
    static QTranslator* const english = [] {
        auto* translator = new QTranslator; // lives as long as the program
        if (!translator->load(QString::fromLatin1(kEnglish))) {
            delete translator;
            return static_cast<QTranslator*>(nullptr);
        }
        return translator;
    }();
    if (english == nullptr) {
        return text;
    }
    const QString found = english->translate(kCoreTextContext, text.c_str());
    return found.isEmpty() ? text : found.toStdString();
}

} // namespace

std::optional<Language> cliLanguage(const CliArgs& args) {
    Language language = Language::English;
    // A word that is given but unknown yields nothing and does not fall back to the system's
    // languages; those count only when --lang is absent.
    if (const auto name = args.option("--lang")) {
        if (!languageByName(*name, language)) {
            return std::nullopt;
        }
        return language;
    }
    std::vector<std::string> uiLanguages;
    for (const QString& entry : QLocale::system().uiLanguages()) {
        uiLanguages.push_back(entry.toStdString());
    }
    return languageForUi(uiLanguages);
}

std::string shownFieldText(const FieldInfo& field, std::uint8_t code, Language language) {
    const std::string own = fieldText(field, code);
    return language == Language::English ? translated(own) : own;
}

FieldTextOf shownFieldTexts(Language language) {
    // The language is captured by value, so the function can be kept after this call has returned.
    return [language](const FieldInfo& field, std::uint8_t code) {
        return shownFieldText(field, code, language);
    };
}

std::string shownCoreText(std::string_view coreText, Language language) {
    // Copied into a string because the lookup needs a terminated text, which a string_view does
    // not promise.
    const std::string own(coreText);
    return language == Language::English ? translated(own) : own;
}

TextTranslation englishTexts() {
    return translated;
}

} // namespace mivo::cli
