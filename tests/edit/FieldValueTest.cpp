#include "edit/FieldValue.h"
#include "model/FieldTable.h"
#include "model/ValueScales.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mivo {
namespace {

std::optional<int> parse(const char* field, const char* value, bool asText,
                         std::string* error = nullptr) {
    std::string why;
    const auto code = parseFieldValue(findField(field)->offset, value, asText, why);
    if (error != nullptr) {
        *error = why;
    }
    return code;
}

TEST(FieldValue, CodesAreDecimalDigitsOnly) {
    EXPECT_EQ(parse("micMainLevel", "38", false), 38);
    EXPECT_EQ(parse("micMainLevel", "300", false), 300) << "the range is the editor's to check";
    std::string error;
    for (const char* bad : {"", "-3", "3.0", "1k", "0x10", "0012"}) {
        EXPECT_EQ(parse("micMainLevel", bad, false, &error), std::nullopt) << bad;
        EXPECT_THAT(error, ::testing::HasSubstr("--text")) << bad;
    }
}

// Texts as the console shows them, read back to their codes: the fields' own texts, blanks
// around them and letter case aside; frequencies as a frequency box reads them.
TEST(FieldValue, TextsReadBackToTheirCodes) {
    const struct {
        const char* field;
        const char* text;
        int code;
    } cases[] = {
        {"micEq[2].freq", "1.00KHz", 69},
        {"micEq[2].freq", "1k", 69},
        {"fxRecord[0].eq[1].freq", "3.15KH", 89},
        {"musEq[0].type", "Peaking", 1},
        {"musEq[0].type", "hi-shelf", 3},
        {"outRoomEq[0].q", "4.33", 46},
        {"micMainLevel", "38", 38},
        {"micNoiseGate", "ON", 1},
        {"micNoiseGate", "OFF", 0},
        {"musAutoGain", "on", 1},
        {"fxRecord[1].extension", "ON", 1},
        {"micLimiter", "OFF", 25},
        {"micLimiter", "-18dBV", 0},
        {"micFeedbackMode", "FB.EX2", 2},
        {"musInputSelect", "BGM", 3},
        {"outAux1Delay", "0.5ms", 1},
        {"outAux1Delay", "17.0m", 100},
        {"outBassHighPass", "OFF", 0},
        {"outBassLowPass", "80.0Hz", 25},
        {"outBassPhase", "Reverse", 1},
        {"outAutoAttenuation", "MUTE", 5},
        {"outAutoAttenuation", "-6dB", 2},
        {"hdrPanelLock", "ON", 1},
        {"hdrDisplayContrast", "2", 2},
        {"fxMode", "豪迈", 1},
        // Whole-decibel gains read as the even code a fader writes.
        {"musEq[1].gain", "-3", 18},
        {"musEq[1].gain", "12", 48},
        {"musEq[1].gain", "0", 24},
        {"micTone[1].gain", "12dB", 48},
        {"micTone[2].gain", "-12dB", 0},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(parse(c.field, c.text, true, &error), c.code)
            << c.field << " '" << c.text << "': " << error;
    }
}

// A script's frequency is one of the forms the console shows or reads, whole; what a frequency
// box would read only the start of is refused, with the forms.
TEST(FieldValue, FrequenciesAreTakenOnlyInFull) {
    const struct {
        const char* text;
        const char* asTyped; // the same frequency as a frequency box reads it; none: refused
    } cases[] = {
        {"1500", "1500"},    {"1.5K", "1.5K"},       {"1.50KHz", "1.5K"}, {" 1.5 khz ", "1.5K"},
        {"1k5", "1.5K"},     {"1K", "1K"},           {"3.15KH", "3.15K"}, {"1.06KZ", "1.06K"},
        {"80.0Hz", "80"},    {"80", "80"},           {".5k", "0.5K"},     {"20.0KHz", "20K"},
        {"1k5Hz", nullptr},  {"0x1000", nullptr},    {"-5", nullptr},     {"1AAAA", nullptr},
        {"1e999k", nullptr}, {"1e3", nullptr},       {"1.5.0", nullptr},  {"K", nullptr},
        {".", nullptr},      {"1 5", nullptr},       {"1KK", nullptr},    {"1500 Hz!", nullptr},
        {"", nullptr},       {"123456789", nullptr},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto code = parse("micEq[2].freq", c.text, true, &error);
        if (c.asTyped != nullptr) {
            EXPECT_EQ(code, parseFrequency(c.asTyped)) << "'" << c.text << "': " << error;
        } else {
            EXPECT_EQ(code, std::nullopt) << "'" << c.text << "'";
            EXPECT_THAT(error, ::testing::HasSubstr("1.5K")) << c.text;
        }
    }
    EXPECT_NE(parseFrequency("1.5K"), parseFrequency("1.4K")) << "the cases tell forms apart";
}

TEST(FieldValue, TextsTheConsoleNeverShowsDoNotParse) {
    const struct {
        const char* field;
        const char* text;
    } cases[] = {{"micEq[2].freq", "abc"},  {"musEq[0].type", "Shelf"}, {"micNoiseGate", "yes"},
                 {"outRoomEq[0].q", "4.3"}, {"musEq[1].gain", "13"},    {"fxMode", "4"}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(parse(c.field, c.text, true, &error), std::nullopt) << c.field << " " << c.text;
        EXPECT_THAT(error, ::testing::HasSubstr(c.text));
    }
}

// The window's other language, as a script on another machine may type it.
std::string english(const std::string& text) {
    if (text == "甜美") {
        return "Warm";
    }
    if (text == "豪迈") {
        return "Bold";
    }
    return text;
}

TEST(FieldValue, TextsOfEitherLanguageReadBack) {
    std::string error;
    const std::size_t mode = findField("fxMode")->offset;
    EXPECT_EQ(parseFieldValue(mode, "warm", true, error, english), 0);
    EXPECT_EQ(parseFieldValue(mode, "豪迈", true, error, english), 1);
    EXPECT_EQ(parseFieldValue(mode, "Warm", true, error), std::nullopt)
        << "without the translation only the console's own texts";
}

// A refused text names what the field takes where that is a short list, never for numbers.
TEST(FieldValue, ARefusedTextListsTheTextsOfAFieldWithAList) {
    const struct {
        const char* field;
        const char* text;
        const char* listed; // empty: no list
    } cases[] = {
        {"fxMode", "sweet", "(it takes 甜美, Warm, 豪迈, Bold, 激情)"},
        {"micNoiseGate", "yes", "(it takes OFF, ON)"},
        {"outBassPhase", "inverted", "(it takes Normal, Reverse)"},
        {"musEq[0].type", "Shelf", "Peaking"},
        {"micMainLevel", "loud", ""},
        {"micEq[2].gain", "x", ""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(parseFieldValue(findField(c.field)->offset, c.text, true, error, english),
                  std::nullopt);
        if (*c.listed != 0) {
            EXPECT_THAT(error, ::testing::HasSubstr(c.listed)) << c.field;
        } else {
            EXPECT_THAT(error, ::testing::Not(::testing::HasSubstr("it takes"))) << c.field;
        }
    }
}

} // namespace
} // namespace mivo
