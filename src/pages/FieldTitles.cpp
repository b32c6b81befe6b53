/*
 * Turns a field name such as micEq[2].gain into a title in the window's language. fieldTitle walks
 * the name from left to right and cuts it into known words, indexes, digits and leftover text; a
 * second pass joins these pieces, with spaces where the script needs them. wordAt looks the words
 * up in a fixed table of Chinese source texts, which are translated when a title is built, so a
 * title follows the language in force at the call.
 */
#include "pages/FieldTitles.h"

#include <QCoreApplication>

#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace mivo {
namespace {

// The words of the field names. Two-word entries come first where the pair reads as one term.
struct Word {
    const char* code;
    const char* text; // empty: the word says nothing to a person
};
// The size must equal the number of rows: spare rows would hold null pointers, which wordAt would
// turn into a string_view. The context in QT_TRANSLATE_NOOP must match the one fieldTitle passes
// to translate, or the translations are not found.
constexpr std::array<Word, 51> kWords = {{
    {"LeftRight", QT_TRANSLATE_NOOP("mivo::FieldTitles", "左右")},
    {"FullFunction", QT_TRANSLATE_NOOP("mivo::FieldTitles", "全功能")},
    {"PanelLock", QT_TRANSLATE_NOOP("mivo::FieldTitles", "面板锁定")},
    {"NoiseGate", QT_TRANSLATE_NOOP("mivo::FieldTitles", "噪声门")},
    {"GroupLink", QT_TRANSLATE_NOOP("mivo::FieldTitles", "12组链接")},
    {"FeedbackMode", QT_TRANSLATE_NOOP("mivo::FieldTitles", "反馈抑制")},
    {"HighPass", QT_TRANSLATE_NOOP("mivo::FieldTitles", "高通")},
    {"LowPass", QT_TRANSLATE_NOOP("mivo::FieldTitles", "低通")},
    {"ReverbEchoMix", QT_TRANSLATE_NOOP("mivo::FieldTitles", "混响回声比例")},
    {"AutoAttenuation", QT_TRANSLATE_NOOP("mivo::FieldTitles", "自动衰减")},
    {"InputSelect", QT_TRANSLATE_NOOP("mivo::FieldTitles", "输入选择")},
    {"Record", ""},
    {"hdr", ""},
    {"fx", QT_TRANSLATE_NOOP("mivo::FieldTitles", "效果")},
    {"mic", QT_TRANSLATE_NOOP("mivo::FieldTitles", "话筒")},
    {"mus", QT_TRANSLATE_NOOP("mivo::FieldTitles", "音乐")},
    {"out", QT_TRANSLATE_NOOP("mivo::FieldTitles", "输出")},
    {"Mode", QT_TRANSLATE_NOOP("mivo::FieldTitles", "模式")},
    {"Delay", QT_TRANSLATE_NOOP("mivo::FieldTitles", "延时")},
    {"Eq", QT_TRANSLATE_NOOP("mivo::FieldTitles", "均衡")},
    {"Freq", QT_TRANSLATE_NOOP("mivo::FieldTitles", "频率")},
    {"Gain", QT_TRANSLATE_NOOP("mivo::FieldTitles", "增益")},
    {"Q", "Q"},
    {"Type", QT_TRANSLATE_NOOP("mivo::FieldTitles", "类型")},
    {"Extension", QT_TRANSLATE_NOOP("mivo::FieldTitles", "扩展")},
    {"Main", QT_TRANSLATE_NOOP("mivo::FieldTitles", "主")},
    {"Level", QT_TRANSLATE_NOOP("mivo::FieldTitles", "音量")},
    {"Repeat", QT_TRANSLATE_NOOP("mivo::FieldTitles", "重复")},
    {"Reverb", QT_TRANSLATE_NOOP("mivo::FieldTitles", "混响")},
    {"Time", QT_TRANSLATE_NOOP("mivo::FieldTitles", "时间")},
    {"To", QT_TRANSLATE_NOOP("mivo::FieldTitles", "到")},
    {"Aux", QT_TRANSLATE_NOOP("mivo::FieldTitles", "辅助")},
    {"Center", QT_TRANSLATE_NOOP("mivo::FieldTitles", "中置")},
    {"Display", QT_TRANSLATE_NOOP("mivo::FieldTitles", "显示")},
    {"Contrast", QT_TRANSLATE_NOOP("mivo::FieldTitles", "对比度")},
    {"Auto", QT_TRANSLATE_NOOP("mivo::FieldTitles", "自动")},
    {"Exciter", QT_TRANSLATE_NOOP("mivo::FieldTitles", "激励")},
    {"Input", QT_TRANSLATE_NOOP("mivo::FieldTitles", "输入")},
    {"Limiter", QT_TRANSLATE_NOOP("mivo::FieldTitles", "限幅")},
    {"Max", QT_TRANSLATE_NOOP("mivo::FieldTitles", "最大")},
    {"Tone", QT_TRANSLATE_NOOP("mivo::FieldTitles", "音调")},
    {"Bgm", QT_TRANSLATE_NOOP("mivo::FieldTitles", "背景音乐")},
    {"Subwoofer", QT_TRANSLATE_NOOP("mivo::FieldTitles", "超低音")},
    {"Bass", QT_TRANSLATE_NOOP("mivo::FieldTitles", "低音")},
    {"Phase", QT_TRANSLATE_NOOP("mivo::FieldTitles", "相位")},
    {"Room", QT_TRANSLATE_NOOP("mivo::FieldTitles", "房间")},
    {"Byte", QT_TRANSLATE_NOOP("mivo::FieldTitles", "字节")},
    {"B", QT_TRANSLATE_NOOP("mivo::FieldTitles", "（第二组）")},
    {"Select", QT_TRANSLATE_NOOP("mivo::FieldTitles", "选择")},
    {"Mix", QT_TRANSLATE_NOOP("mivo::FieldTitles", "比例")},
    {"Echo", QT_TRANSLATE_NOOP("mivo::FieldTitles", "回声")},
}};

bool sameLetter(char a, char b) {
    // The casts keep a byte above 127 from reaching toupper as a negative value, which is
    // undefined.
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
}

// The longest known word at `at` (its first letter in either case); a word of the table ends
// where a new capital, a digit or the name's punctuation begins.
const Word* wordAt(std::string_view name, std::size_t at) {
    // The longest match wins whatever the order of the table: at InputSelect both Input and
    // InputSelect fit, and the longer is kept. `at` must lie inside the name.
    const Word* best = nullptr;
    std::size_t bestLength = 0;
    for (const Word& w : kWords) {
        const std::string_view code(w.code);
        if (code.size() <= bestLength || name.size() - at < code.size() ||
            !sameLetter(name[at], code[0]) ||
            name.substr(at + 1, code.size() - 1) != code.substr(1)) {
            // The length test comes first so that the reads after it stay in range. Past the first
            // letter the case must match: gain finds Gain, GAIN does not.
            continue;
        }
        const std::size_t end = at + code.size();
        if (end < name.size() && std::islower(static_cast<unsigned char>(name[end]))) {
            // A lower-case letter after the match means the name's word goes on: To is no match in
            // Tone.
            continue;
        }
        best = &w;
        bestLength = code.size();
    }
    return best;
}

bool isCjk(QChar c) {
    // Takes in the table's full-width brackets as well as its Chinese characters; digits and Latin
    // letters lie below.
    return c.unicode() >= 0x2E80;
}

} // namespace

QString fieldTitle(std::string_view name) {
    std::vector<QString> pieces;
    bool inRecord = false; // fxRecord[i]: the effect page shows the mode's record, unnumbered
    std::size_t i = 0;
    while (i < name.size()) {
        const char c = name[i];
        if (c == '.') {
            ++i;
        } else if (c == '[') {
            const std::size_t close = name.find(']', i);
            const std::string_view digits =
                name.substr(i + 1, (close == std::string_view::npos ? name.size() : close) - i - 1);
            if (!inRecord) {
                // The brackets must begin with a number, as std::stoi throws otherwise. Indexes
                // count from 0 and titles from 1, so [2] gives 3.
                pieces.push_back(QString::number(std::stoi(std::string(digits)) + 1));
            }
            inRecord = false;
            i = close == std::string_view::npos ? name.size() : close + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t end = i;
            while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) {
                ++end;
            }
            pieces.push_back(QString::fromLatin1(name.substr(i, end - i)));
            i = end;
        } else if (const Word* w = wordAt(name, i)) {
            inRecord = std::string_view(w->code) == "Record";
            // A word without text adds no piece, since the join below reads the first character of
            // each.
            if (*w->text != '\0') {
                pieces.push_back(QCoreApplication::translate("mivo::FieldTitles", w->text));
            }
            i += std::string_view(w->code).size();
        } else {
            // Starts past the first character, whatever it is, so that the loop moves on even at a
            // sign no rule knows.
            std::size_t end = i + 1;
            while (end < name.size() && std::islower(static_cast<unsigned char>(name[end]))) {
                ++end;
            }
            pieces.push_back(QString::fromLatin1(name.substr(i, end - i)));
            i = end;
        }
    }
    QString title;
    for (const QString& piece : pieces) {
        // Chinese words run together; anything else keeps a space from its neighbour.
        if (!title.isEmpty() && !(isCjk(title.back()) && isCjk(piece.front()))) {
            // The pieces 话筒, 均衡, 3 and 增益 become 话筒均衡 3 增益.
            title += QLatin1Char(' ');
        }
        title += piece;
    }
    if (!title.isEmpty()) {
        title[0] = title[0].toUpper();
    }
    return title;
}

} // namespace mivo
