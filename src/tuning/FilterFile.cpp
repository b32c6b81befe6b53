/*
 * Turns the text of an equaliser export into a list of filter specs, or into one error naming the
 * first bad line. parseFilterFile walks the lines in order, lower-cases each and gives the words
 * of a filter line to a LineReader, from which readFilterHead takes the "Filter N:" part and
 * readFilter the rest. Both advance the reader's one position, so the head has to be read first.
 * Syntax and ranges are checked here, while a type word that is merely unknown is kept as
 * FilterShape::Other. A bad line ends the parse and no partial list is returned.
 */
#include "tuning/FilterFile.h"

#include "tuning/TextLines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

namespace mivo::tuning {
namespace {

// Kept in lower case because it is compared with lines that have been through lower().
constexpr std::string_view kRewTitle = "filter settings file";

// Far beyond any filter a measurement tool proposes, and within what keeps every biquad finite.
constexpr double kMaxGainDb = 100.0;
// The error texts in readFilter spell these limits out, so a changed limit needs its message
// changed too.
constexpr double kMinQ = 0.001;
constexpr double kMaxQ = 1000.0;
constexpr double kMaxOctaves = 10.0;
constexpr double kMinSlopeDb = 0.01;
constexpr double kMaxSlopeDb = 120.0;

std::string lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because tolower is undefined for the negative values that
    // bytes above 127 have where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string upper(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// A run of blanks never yields an empty word; readFilterHead relies on that when it looks at the
// last character of a word.
std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') {
            ++i;
        }
        if (i > start) {
            out.emplace_back(s.substr(start, i - start));
        }
    }
    return out;
}

// A number and what follows it in the same word ("125", "-3.5dB"), locale-free.
struct NumberWord {
    double value = 0.0;
    std::string unit;
};

std::optional<NumberWord> numberWord(std::string_view w) {
    // from_chars accepts a minus sign but no plus, so the plus goes first: "+3.5db" gives 3.5 with
    // the unit "db".
    if (!w.empty() && w.front() == '+') {
        w.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
    // from_chars also reads "inf" and "nan"; the finite test turns those away.
    if (ec != std::errc() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return NumberWord{value, std::string(end, w.data() + w.size())};
}

// Reads the words of one filter line from `i` on.
class LineReader {
public:
    explicit LineReader(std::vector<std::string> w) : words_(std::move(w)) {}

    bool done() const { return i_ >= words_.size(); }
    // Neither peek nor take checks the end, so done() must be false before either is called.
    const std::string& peek() const { return words_[i_]; }
    std::string take() { return words_[i_++]; }

    // A number with an optional unit, attached or as the next word, from `units` (first unit is
    // the plain one; a factor per unit).
    std::optional<double> number(std::initializer_list<std::pair<std::string_view, double>> units) {
        if (done()) {
            return std::nullopt;
        }
        // The word is used up even when it is no number. Callers reject the whole line in that
        // case, so nothing has to be put back.
        const auto n = numberWord(take());
        if (!n) {
            return std::nullopt;
        }
        std::string unit = n->unit;
        // The next word is taken only if it is a listed unit. In "fc 125 gain -3" the word "gain"
        // stays in place as the next key, and 125 counts in the plain unit.
        if (unit.empty() && !done()) {
            for (const auto& [name, factor] : units) {
                if (peek() == name) {
                    unit = take();
                    break;
                }
            }
        }
        if (unit.empty()) {
            return n->value;
        }
        // "1.5 khz" and "1.5khz" both give 1500 here. An attached suffix outside the list fails,
        // so with the empty list used for Q, "4x" is refused.
        for (const auto& [name, factor] : units) {
            if (unit == name) {
                return n->value * factor;
            }
        }
        return std::nullopt;
    }

private:
    std::vector<std::string> words_;
    std::size_t i_ = 0;
};

// Expects the upper-case type and matches it whole.
FilterShape shapeOf(const std::string& type) {
    // LSQ and HSQ are REW's shelves with a Q.
    static constexpr std::array<std::pair<std::string_view, FilterShape>, 10> kShapes = {{
        {"PK", FilterShape::Peaking},
        {"PEQ", FilterShape::Peaking},
        {"LS", FilterShape::LowShelf},
        {"LSC", FilterShape::LowShelf},
        {"HS", FilterShape::HighShelf},
        {"HSC", FilterShape::HighShelf},
        {"LSQ", FilterShape::LowShelf},
        {"HSQ", FilterShape::HighShelf},
        {"NO", FilterShape::Notch},
        {"NOTCH", FilterShape::Notch},
    }};
    for (const auto& [name, shape] : kShapes) {
        if (type == name) {
            return shape;
        }
    }
    return FilterShape::Other;
}

bool isShelf(FilterShape s) {
    return s == FilterShape::LowShelf || s == FilterShape::HighShelf;
}

bool isTypeWord(std::string_view w) {
    return !w.empty() && std::isalpha(static_cast<unsigned char>(w.front())) != 0 &&
           std::all_of(w.begin(), w.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

std::string quoted(std::string_view text) {
    std::string out(1, '"');
    out.append(text).push_back('"');
    return out;
}

// The words after "Filter N:". Empty on success, else why the line is not a filter.
std::string readFilter(LineReader& r, FilterSpec& f) {
    if (r.done()) {
        return "the filter has no ON or OFF";
    }
    const std::string state = r.take();
    if (state != "on" && state != "off") {
        return "the filter is neither ON nor OFF";
    }
    f.on = state == "on";
    if (r.done()) {
        return "the filter has no type";
    }
    const std::string type = r.take();
    if (!isTypeWord(type)) {
        return "'" + type + "' is not a filter type";
    }
    f.type = upper(type);
    // The slot is switched off even if the line says ON, and it leaves before the checks below,
    // which would demand an Fc.
    if (f.type == "NONE") {
        // REW's unused slot: nothing more on the line.
        f.on = false;
        return r.done() ? std::string() : "an unused filter has nothing after None";
    }
    f.shape = shapeOf(f.type);
    // A shelf slope in dB per octave right after the type ("LS 12dB", "LSC 6 dB").
    if (!r.done() && numberWord(r.peek())) {
        // The peek only showed that a number follows; this reads it again with its unit, so "12hz"
        // is refused as a slope.
        const auto slope = r.number({{"db", 1.0}});
        if (!slope || !(*slope >= kMinSlopeDb && *slope <= kMaxSlopeDb)) {
            return "a slope after the type is a number of dB from 0.01 to 120";
        }
        f.width = FilterWidth::Slope;
        // Scaled so that 12 dB per octave is 1: "LS 6dB" stores 0.5.
        f.widthValue = *slope / 12.0;
    }
    bool haveFc = false;
    bool haveGain = false;
    // The keys may come in any order but each counts once, since a repeat fails its condition and
    // ends in the error branch. Slope, Q and BW share the one width field, so a line can carry
    // only one of them: after "LS 12dB" a Q is refused.
    while (!r.done()) {
        const std::string key = r.take();
        if (key == "fc" && !haveFc) {
            const auto hz = r.number({{"hz", 1.0}, {"khz", 1000.0}});
            if (!hz || !(*hz > 0.0)) {
                return "Fc needs a frequency above 0 Hz";
            }
            f.frequencyHz = *hz;
            haveFc = true;
        } else if (key == "gain" && !haveGain) {
            const auto db = r.number({{"db", 1.0}});
            if (!db || std::abs(*db) > kMaxGainDb) {
                return "Gain needs a number of dB from -100 to 100";
            }
            f.gainDb = *db;
            haveGain = true;
        } else if (key == "q" && f.width == FilterWidth::None) {
            const auto q = r.number({});
            if (!q || !(*q >= kMinQ && *q <= kMaxQ)) {
                return "Q needs a number from 0.001 to 1000";
            }
            f.width = FilterWidth::Q;
            f.widthValue = *q;
        } else if (key == "bw" && f.width == FilterWidth::None) {
            if (r.done() || r.take() != "oct") {
                return "BW needs Oct and a number of octaves";
            }
            const auto oct = r.number({});
            if (!oct || !(*oct > 0.0 && *oct <= kMaxOctaves)) {
                return "BW Oct needs a number of octaves above 0, up to 10";
            }
            f.width = FilterWidth::BandwidthOctaves;
            f.widthValue = *oct;
        } else {
            return "'" + key + "' is not expected here";
        }
    }
    // These checks wait until the whole line is read because the keys have no fixed order. They
    // apply to OFF filters as well.
    if (!haveFc) {
        return "the filter has no Fc";
    }
    if (f.shape == FilterShape::Peaking || isShelf(f.shape)) {
        if (!haveGain) {
            return "a " + f.type + " filter needs a Gain";
        }
    }
    if (f.shape == FilterShape::Peaking && f.width == FilterWidth::None) {
        return "a " + f.type + " filter needs a Q or a BW Oct";
    }
    // A peaking filter with a slope passes the width check above, since its width is no longer
    // None, and is stopped here. An unknown type may keep its slope.
    if (f.width == FilterWidth::Slope && !isShelf(f.shape) && f.shape != FilterShape::Other) {
        return "only a shelf takes a slope";
    }
    return {};
}

// "filter", "filter:", "filter 3:", "filter 3" ":" at the start of the words.
bool readFilterHead(LineReader& r, FilterSpec& f, int line) {
    // Safe without a done() test because the caller only passes lines that start with "filter",
    // which have at least one word.
    std::string head = r.take();
    std::string number;
    if (head == "filter:" || head == "filter") {
        if (head == "filter" && !r.done()) {
            std::string next = r.peek();
            if (next == ":") {
                r.take();
            } else if (next.back() == ':' &&
                       std::all_of(next.begin(), next.end() - 1,
                                   [](unsigned char c) { return std::isdigit(c) != 0; }) &&
                       next.size() > 1) {
                number = next.substr(0, next.size() - 1);
                r.take();
            } else if (std::all_of(next.begin(), next.end(),
                                   [](unsigned char c) { return std::isdigit(c) != 0; })) {
                // The number stands apart from its colon, as in "filter 3 : on", so the colon must
                // be the very next word.
                number = r.take();
                if (r.done() || r.take() != ":") {
                    return false;
                }
            } else {
                return false;
            }
        }
    } else {
        return false;
    }
    // The number stays text and is never converted, so its length does not matter and leading
    // zeros survive in the label.
    f.label = number.empty() ? "Filter on line " + std::to_string(line) : "Filter " + number;
    return true;
}

} // namespace

FilterFileResult parseFilterFile(std::string_view text) {
    FilterFile file;
    const std::vector<std::string_view> lines = textLines(text);
    // REW's own export opens with its title; its header (version, date, notes, equaliser) is
    // free text up to the first filter.
    bool rewHeader = false;
    // Only the first line that is not blank decides the format.
    for (const std::string_view l : lines) {
        if (!trim(l).empty()) {
            rewHeader = lower(trim(l)) == kRewTitle;
            break;
        }
    }
    if (rewHeader) {
        file.format = FilterFileFormat::RewFilterSettings;
    }
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const int lineNumber = static_cast<int>(n) + 1;
        const std::string_view original = trim(lines[n]);
        const std::string l = lower(original);
        // The title itself starts with "filter", so it has to be skipped before the filter test
        // below would take it for a broken filter line.
        if (l.empty() || l.front() == '#' || (rewHeader && l == kRewTitle)) {
            continue;
        }
        const auto fail = [&](const std::string& why) {
            return FilterFileResult{std::nullopt, "line " + std::to_string(lineNumber) + ": " +
                                                      quoted(original) + ": " + why};
        };
        if (l.rfind("filter", 0) == 0) {
            // The first filter line ends the free-text header; from here on an unknown line is an
            // error in this format too.
            rewHeader = false;
            LineReader r(words(l));
            FilterSpec f;
            f.line = lineNumber;
            f.text = std::string(original);
            if (!readFilterHead(r, f, lineNumber)) {
                return fail("not a filter line (\"Filter N: ON PK Fc ... Hz Gain ... dB Q ...\")");
            }
            if (const std::string why = readFilter(r, f); !why.empty()) {
                return fail(why);
            }
            file.filters.push_back(std::move(f));
            continue;
        }
        // Comes after the filter test so that a filter can end the header, and before the preamp
        // test, so a preamp line inside the header is skipped as well.
        if (rewHeader) {
            continue;
        }
        if (l.rfind("preamp:", 0) == 0) {
            LineReader r(words(l.substr(7)));
            const auto db = r.number({{"db", 1.0}});
            if (!db || !r.done()) {
                return fail("a preamp is \"Preamp: N dB\"");
            }
            // Several preamp lines add up: -3 dB and -2.5 dB give -5.5.
            file.preampDb = file.preampDb.value_or(0.0) + *db;
            continue;
        }
        return fail("not a filter, a preamp or a comment");
    }
    // A text without any filter line still succeeds, with an empty list.
    return {std::move(file), {}};
}

} // namespace mivo::tuning
