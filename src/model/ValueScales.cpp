/*
 * Converts between stored equaliser codes and the numbers and texts people see. Going out, a code
 * is clamped, looked up in a table and, for frequencies, formatted with its unit. Coming in, typed
 * text passes through leadingNumber, is scaled by its suffix and is matched to the nearest table
 * entry. The frequency table must stay in ascending order, because that search walks it upwards
 * and stops at the first entry not below the value.
 */
#include "model/ValueScales.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace mivo {

// Preferred numbers, 40 steps per decade; note the irregular 47.4, 59.5, 474 and 4740.
const std::array<double, kFrequencyCount> FrequencyTable = {
    0,     20,    21.2,  22.4,  23.7,  25,    26.5,  28,    29.7,  31.5,  //
    33.5,  35.5,  37.5,  40,    42.5,  45,    47.4,  50,    53,    56,    //
    59.5,  63,    67,    71,    75,    80,    85,    90,    95,    100,   //
    106,   112,   118,   125,   132,   140,   150,   160,   170,   180,   //
    190,   200,   212,   224,   237,   250,   265,   280,   297,   315,   //
    335,   355,   375,   400,   425,   450,   474,   500,   530,   560,   //
    595,   630,   670,   710,   750,   800,   850,   900,   950,   1000,  //
    1060,  1120,  1180,  1250,  1320,  1400,  1500,  1600,  1700,  1800,  //
    1900,  2000,  2120,  2240,  2370,  2500,  2650,  2800,  2970,  3150,  //
    3350,  3550,  3750,  4000,  4250,  4500,  4740,  5000,  5300,  5600,  //
    5950,  6300,  6700,  7100,  7500,  8000,  8500,  9000,  9500,  10000, //
    10600, 11200, 11800, 12500, 13200, 14000, 15000, 16000, 17000, 18000, //
    19000, 20000};

const std::array<double, kQCount> QTable = {
    0.31, 0.32, 0.34, 0.36, 0.39, 0.41, 0.43, 0.46, 0.49, 0.52, //
    0.55, 0.58, 0.61, 0.65, 0.69, 0.73, 0.77, 0.82, 0.87, 0.92, //
    0.97, 1.03, 1.09, 1.15, 1.22, 1.29, 1.37, 1.45, 1.54, 1.63, //
    1.73, 1.83, 1.94, 2.05, 2.17, 2.3,  2.44, 2.58, 2.73, 2.9,  //
    3.07, 3.25, 3.44, 3.65, 3.86, 4.09, 4.33, 4.59, 4.86, 5.15, //
    5.46, 5.78, 6.12, 6.48, 6.87, 7.27, 7.71, 8.16, 8.65, 9.16, //
    9.7,  10.3, 10.9, 11.5, 12.2, 12.9, 13.7, 14.5, 15.4, 16.3, //
    17.3, 18.3, 19.4};

// Negative indexes become 0 here, so the cast to an unsigned index in frequencyAt cannot wrap.
int clampFrequencyIndex(int index) {
    return std::clamp(index, 0, kMaxFrequencyIndex);
}

double frequencyAt(int index) {
    return FrequencyTable[static_cast<std::size_t>(clampFrequencyIndex(index))];
}

double qAt(int code) {
    return QTable[static_cast<std::size_t>(std::clamp(code, 0, kMaxQIndex))];
}

namespace {
constexpr std::array<std::string_view, kFilterTypeCount> kTypeNames = {
    "byPass", "Peaking", "bandpass", "Hi-shelf", "Lo-shelf", "Notch"};
}

std::optional<std::string_view> filterTypeName(int code) {
    if (code < 0 || code >= kFilterTypeCount) {
        return std::nullopt;
    }
    return kTypeNames[static_cast<std::size_t>(code)];
}

// Peaking uses both gain and Q, the shelves only gain, band-pass and notch only Q, and bypass
// neither.
bool filterUsesGain(int code) {
    const auto t = static_cast<FilterType>(code);
    return t == FilterType::Peaking || t == FilterType::HighShelf || t == FilterType::LowShelf;
}

bool filterUsesQ(int code) {
    const auto t = static_cast<FilterType>(code);
    return t == FilterType::Peaking || t == FilterType::BandPass || t == FilterType::Notch;
}

std::string formatFrequency(int index, int decimals, std::string_view kiloSuffix,
                            KiloFactor factor) {
    const double hz = frequencyAt(index);
    double value = hz;
    std::string_view suffix = "Hz";
    // Compares the clamped index so that the unit matches the value frequencyAt returned. Entry 69
    // is 1000 Hz, the first one shown in kilohertz.
    if (clampFrequencyIndex(index) >= kOneKiloHertzIndex) {
        // Single precision: the factor is a float promoted to double, as the console always did.
        const double kilo = factor == KiloFactor::Single ? static_cast<double>(0.001f) : 0.001;
        value = hz * kilo;
        suffix = kiloSuffix;
    }
    char buf[32];
    // Limiting the decimals to 6 keeps the longest text, such as "950.000000", well inside the
    // buffer.
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 6), value);
    std::string text(buf);
    text += suffix;
    return text;
}

// Scans the text by hand to find where the number ends, then converts just that part. "1.5kHz"
// stops at the k and gives 1.5.
double leadingNumber(std::string_view text) {
    std::size_t i = 0;
    const auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    const std::size_t intStart = i;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    std::size_t mantissaDigits = i - intStart;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fracStart = ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
        }
        mantissaDigits += i - fracStart;
    }
    // A lone sign or point has no digits and counts as no number; "5." and ".5" both pass.
    if (mantissaDigits == 0) {
        return 0.0;
    }
    std::size_t end = i;
    bool positiveExponent = true;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            positiveExponent = text[j] == '+';
            ++j;
        }
        const std::size_t expStart = j;
        while (j < text.size() && isDigit(text[j])) {
            ++j;
        }
        // The exponent belongs to the number only if it has digits, so "2e" and "2e+" are read as
        // 2.
        if (j > expStart) {
            end = j;
        }
    }
    const bool negative = text[start] == '-';
    const char* first = text.data() + intStart;
    const char* last = text.data() + end;
    double value = 0.0;
    // The sign is left out because from_chars rejects a leading '+'; it is applied on return.
    std::string digits(first, last);
    // from_chars wants a digit before the point; ".5" is still 0.5
    if (!digits.empty() && digits.front() == '.') {
        digits.insert(digits.begin(), '0');
    }
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                        std::chars_format::general);
    // from_chars leaves value unmodified here, so the exponent's sign tells overflow from
    // underflow: "1e999" becomes infinity, "1e-999" becomes 0.
    if (result.ec == std::errc::result_out_of_range) {
        value = positiveExponent ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

namespace {
bool endsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
} // namespace

// "1.2k" becomes 1200, which lies between 1180 (index 72) and 1250 (index 73); 20 is less than 50,
// so the result is 72.
int parseFrequency(std::string_view text) {
    double value = leadingNumber(text);

    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The suffix must be the very end of the text, so a trailing blank after it prevents the
    // scaling.
    if (endsWith(upper, "KHZ") || endsWith(upper, "K") || endsWith(upper, "KH") ||
        endsWith(upper, "KZ")) {
        value *= 1000.0;
    }

    const double top = FrequencyTable[kMaxFrequencyIndex];
    // Also brings an infinite value back into the table's range.
    if (value > top) {
        value = top;
    }
    if (value <= 0.0) {
        return kMinFrequencyIndex;
    }
    int i = kMinFrequencyIndex;
    // Stops at the first entry not below value; starting from 1 keeps i - 1 valid further down.
    while (i < kMaxFrequencyIndex && FrequencyTable[static_cast<std::size_t>(i)] < value) {
        ++i;
    }
    const double above = FrequencyTable[static_cast<std::size_t>(i)];
    int result = i;
    if (above != value) {
        const double below = FrequencyTable[static_cast<std::size_t>(i - 1)];
        // A tie goes to the higher entry: 54.5 is 1.5 from both 53 and 56 and gives 56.
        if (value - below < above - value) {
            result = i - 1;
        }
    }
    // Needed for values under 10, which are nearer to the placeholder 0 than to 20: 5 yields index
    // 0 above and is raised to 1.
    return std::clamp(result, kMinFrequencyIndex, kMaxFrequencyIndex);
}

} // namespace mivo
