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

// Blanks around it dropped.
std::string trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// Blanks around it dropped, ASCII letters in upper case: " ON", "ON " and "on" read alike.
std::string normalised(std::string_view text) {
    std::string out = trimmed(text);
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

// Every text the console shows for `code` in this byte, in either language.
std::vector<std::string> shownTexts(const FieldInfo& field, int code,
                                    const TextTranslation& translated) {
    std::vector<std::string> texts{fieldText(field, static_cast<std::uint8_t>(code))};
    if (field.text == TextKind::SurroundDelay) {
        texts.push_back(delayTimeText(code));
        texts.push_back(delayDistanceText(code));
    }
    if (translated) {
        const std::size_t own = texts.size();
        for (std::size_t i = 0; i < own; ++i) {
            texts.push_back(translated(texts[i]));
        }
    }
    return texts;
}

bool hasTextList(TextKind kind) {
    switch (kind) {
    case TextKind::FxExtension:
    case TextKind::MicSwitch:
    case TextKind::MusicSwitch:
    case TextKind::FeedbackMode:
    case TextKind::InputSelect:
    case TextKind::BassPhase:
    case TextKind::AutoAttenuation:
    case TextKind::PanelLock:
    case TextKind::EffectMode:
    case TextKind::FullFunction:
    case TextKind::BandType:
        return true;
    default:
        return false;
    }
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// More digits than any frequency needs: "00000000000000001" is no form anyone types.
constexpr std::size_t kMaxFrequencyDigits = 8;

constexpr const char* kFrequencyForms =
    "a frequency is a number with an optional unit: 1500, 1.5K, 1.50KHz, 80Hz, 1k5";

// A script's frequency in one of the forms the console shows or a frequency box reads, in
// full: a decimal number, then optionally Hz, K, KH, KZ or KHz ("1k5" is 1.5K), blanks around
// it and letter case aside. The same frequency in the form parseFrequency reads, or nothing.
std::optional<std::string> frequencyText(std::string_view value) {
    const std::string text = normalised(value);
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
        }
        return text.substr(from, i - from);
    };
    std::string whole = digits();
    std::string fraction;
    bool kilo = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        fraction = digits();
    } else if (!whole.empty() && i < text.size() && text[i] == 'K' && i + 1 < text.size() &&
               isDigit(text[i + 1])) {
        ++i; // "1K5": the unit stands for the decimal point
        fraction = digits();
        kilo = true;
    }
    if ((whole.empty() && fraction.empty()) ||
        whole.size() + fraction.size() > kMaxFrequencyDigits) {
        return std::nullopt;
    }
    std::string unit = text.substr(i);
    while (!unit.empty() && isBlank(unit.front())) {
        unit.erase(0, 1);
    }
    if (kilo ? !unit.empty()
             : !(unit.empty() || unit == "HZ" || unit == "K" || unit == "KH" || unit == "KZ" ||
                 unit == "KHZ")) {
        return std::nullopt;
    }
    std::string number = (whole.empty() ? "0" : whole) + (fraction.empty() ? "" : "." + fraction);
    return number + (kilo || (!unit.empty() && unit != "HZ") ? "K" : "");
}

// Appended piece by piece: GCC 12 warns falsely about "'" + std::string.
std::string quoted(std::string_view value) {
    std::string text(1, '\'');
    text.append(value);
    text += '\'';
    return text;
}

} // namespace

std::vector<std::string> listedTexts(std::size_t offset, const TextTranslation& translated) {
    const FieldInfo& field = fieldAt(offset);
    std::vector<std::string> texts;
    if (!hasTextList(field.text)) {
        return texts;
    }
    const auto add = [&texts](std::string text) {
        text = trimmed(text);
        if (std::find(texts.begin(), texts.end(), text) == texts.end()) {
            texts.push_back(std::move(text));
        }
    };
    for (int code = field.min; code <= field.max; ++code) {
        const std::string own = fieldText(field, static_cast<std::uint8_t>(code));
        add(own);
        if (translated) {
            add(translated(own));
        }
    }
    return texts;
}

std::optional<int> parseFieldValue(std::size_t offset, std::string_view value, bool asText,
                                   std::string& error, const TextTranslation& translated) {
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
        // A frequency box reads the number a text begins with and ignores the rest; a script's
        // text is taken only in full, so that a typing slip is reported, never sent.
        const auto text = frequencyText(value);
        if (!text) {
            error = quoted(value) + " is not a frequency (" + kFrequencyForms + ")";
            return std::nullopt;
        }
        return parseFrequency(*text);
    }
    const std::string wanted = normalised(value);
    std::optional<int> found;
    for (int code = field.min; code <= field.max; ++code) {
        const auto texts = shownTexts(field, code, translated);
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
        const std::vector<std::string> accepted = listedTexts(offset, translated);
        for (std::size_t i = 0; i < accepted.size(); ++i) {
            error += (i == 0 ? " (it takes " : ", ") + accepted[i];
        }
        if (!accepted.empty()) {
            error += ')';
        }
        return std::nullopt;
    }
    return found;
}

} // namespace mivo
