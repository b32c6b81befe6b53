#pragma once

#include "model/UiLanguage.h"

#include <QString>

#include <string>
#include <vector>

namespace mivo {

struct FieldInfo;

// Every field of the image in the order the console's pages show them: microphone, music,
// effect, output, then the command row's; by offset within a page.
const std::vector<const FieldInfo*>& fieldsInPageOrder();

// A field's caption as the window shows it in `language` ("话筒主音量", "Mic main level").
QString fieldTitleText(const std::string& name, Language language);

} // namespace mivo
