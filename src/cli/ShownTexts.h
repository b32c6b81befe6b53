#pragma once

#include "cli/CliArgs.h"
#include "edit/FieldValue.h"
#include "model/DisplayTexts.h"
#include "model/FieldTable.h"
#include "model/UiLanguage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mivo::cli {

// The language of --lang ("en" or "zh"), or as the window decides it from the system's UI
// languages; nothing for any other word.
std::optional<Language> cliLanguage(const CliArgs& args);

// The text the window shows for a code, in `language`: the core's text, translated as the
// window translates it.
std::string shownFieldText(const FieldInfo& field, std::uint8_t code, Language language);
// shownFieldText in one language, for the reports that take a field's text as a function.
FieldTextOf shownFieldTexts(Language language);
// One of the core's fixed texts (a curve's name in a legend) as the window shows it.
std::string shownCoreText(std::string_view coreText, Language language);

// The console's own (Chinese) texts in English, where the window translates them; for set
// --text, which takes the texts of either language.
TextTranslation englishTexts();

} // namespace mivo::cli
