/*
 * Derives two things from FieldTable: the fields in page order and their captions in Chinese and
 * English. Both are built on first use and kept in statics, so later calls only look them up.
 */
#include "server/FieldListing.h"

#include "model/FieldTable.h"
#include "pages/FieldTitles.h"

#include <QCoreApplication>
#include <QTranslator>

#include <algorithm>
#include <map>

namespace mivo {
namespace {

// The window's English translation, which mivo-cli embeds for --lang en.
constexpr const char* kEnglish = ":/cli-i18n/mivo_en.qm";

// Smaller ranks come first; the command row, like an unlisted value, gets 4 and goes last.
int pageRank(FieldPage page) {
    switch (page) {
    case FieldPage::Mic:
        return 0;
    case FieldPage::Music:
        return 1;
    case FieldPage::Effect:
        return 2;
    case FieldPage::Output:
        return 3;
    case FieldPage::CommandRow:
        break;
    }
    return 4;
}

// The captions of every field in one language, made once: the translator is installed only
// while they are made, so nothing else of the server changes language.
std::map<std::string, QString> titles(Language language) {
    QTranslator english;
    const bool translated = language == Language::English &&
                            english.load(QString::fromLatin1(kEnglish)) &&
                            QCoreApplication::installTranslator(&english);
    std::map<std::string, QString> out;
    for (const FieldInfo& field : FieldTable()) {
        out[field.name] = fieldTitle(field.name);
    }
    if (translated) {
        QCoreApplication::removeTranslator(&english);
    }
    return out;
}

} // namespace

const std::vector<const FieldInfo*>& fieldsInPageOrder() {
    static const std::vector<const FieldInfo*> order = [] {
        std::vector<const FieldInfo*> fields;
        for (const FieldInfo& field : FieldTable()) {
            fields.push_back(&field);
        }
        // Stable, so fields of one page keep their table order: Output, Mic, Output becomes Mic,
        // then the two Outputs as they stood.
        std::stable_sort(fields.begin(), fields.end(), [](const FieldInfo* a, const FieldInfo* b) {
            return pageRank(a->page) < pageRank(b->page);
        });
        return fields;
    }();
    return order;
}

QString fieldTitleText(const std::string& name, Language language) {
    // The first call fills both tables, whichever language it asks for. The application object
    // must exist by then: without it the translator is not installed and the English table keeps
    // untranslated captions for good.
    static const std::map<std::string, QString> chinese = titles(Language::Chinese);
    static const std::map<std::string, QString> english = titles(Language::English);
    const auto& table = language == Language::English ? english : chinese;
    const auto found = table.find(name);
    // An unknown field is shown by its plain name.
    return found != table.end() ? found->second : QString::fromStdString(name);
}

} // namespace mivo
