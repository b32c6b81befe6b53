#include "pages/CoreTexts.h"

#include "model/DisplayTexts.h"

#include <QCoreApplication>

#include <string>

namespace mivo {
namespace {

// Where the core marks its fixed texts (MIVO_TRANSLATE_NOOP); lupdate collects them from there.
constexpr const char* kContext = "mivo::CoreText";

} // namespace

QString shownText(std::string_view coreText) {
    // A text the core did not mark has no entry in this context and comes back as it is.
    const std::string text(coreText);
    return QCoreApplication::translate(kContext, text.c_str());
}

std::string shownFieldText(std::size_t offset, std::uint8_t code) {
    return shownText(fieldText(fieldAt(offset), code)).toStdString();
}

std::string shownEffectModeName(int value) {
    return shownText(effectModeName(value)).toStdString();
}

} // namespace mivo
