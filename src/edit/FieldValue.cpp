#include "edit/FieldValue.h"

#include "model/DisplayTexts.h"
#include "model/FieldTable.h"
#include "model/ValueScales.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace mivo {
namespace {

// Longer than any code: "0000000001" would otherwise be a valid 1.
constexpr std::size_t kMaxCodeDigits = 3;

bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Blanks around it dropped, ASCII letters in upper case: " ON", "ON " and "on" read alike.
std::string normalised(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::optional<int> parseCode(std::string_view text) {
    if (text.empty() || text.size() > kMaxCodeDigits ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isFrequency(TextKind kind) {
    return kind == TextKind::BandFreq || kind == TextKind::EffectBandFreq;
}

// A gain text in whole decibels reads the same for an odd code as for the even one next to it;
// the faders write even codes, so an even code wins.
bool prefersEven(TextKind kind) {
    return kind == TextKind::BandGain || kind == TextKind::ToneGain;
}

// Every text the console shows for `code` in this byte.
std::vector<std::string> shownTexts(const FieldInfo& field, int code) {
    std::vector<std::string> texts{fieldText(field, static_cast<std::uint8_t>(code))};
    if (field.text == TextKind::SurroundDelay) {
        texts.push_back(delayTimeText(code));
        texts.push_back(delayDistanceText(code));
    }
    return texts;
}

// Appended piece by piece: GCC 12 warns falsely about "'" + std::string.
std::string quoted(std::string_view value) {
    std::string text(1, '\'');
    text.append(value);
    text += '\'';
    return text;
}

} // namespace

std::optional<int> parseFieldValue(std::size_t offset, std::string_view value, bool asText,
                                   std::string& error) {
    const FieldInfo& field = fieldAt(offset);
    if (!asText) {
        if (const auto code = parseCode(value)) {
            return code;
        }
        error = quoted(value) + " is not a code (0 to 255); give the text the console shows with "
                                "--text";
        return std::nullopt;
    }
    if (isFrequency(field.text)) {
        // A frequency box takes any number with an optional kilohertz suffix; a text without a
        // digit would silently become the lowest frequency, so a script is told instead.
        if (std::none_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            error = quoted(value) + " is not a frequency";
            return std::nullopt;
        }
        return parseFrequency(value);
    }
    const std::string wanted = normalised(value);
    std::optional<int> found;
    for (int code = field.min; code <= field.max; ++code) {
        const auto texts = shownTexts(field, code);
        const bool matches = std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
            return normalised(t) == wanted;
        });
        if (!matches) {
            continue;
        }
        if (!found || (prefersEven(field.text) && *found % 2 != 0 && code % 2 == 0)) {
            found = code;
        }
        if (!prefersEven(field.text) || code % 2 == 0) {
            break;
        }
    }
    if (!found) {
        error = quoted(value) + " is not a text the console shows for " + field.name;
        return std::nullopt;
    }
    return found;
}

} // namespace mivo
