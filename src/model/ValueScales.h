#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mivo {

// Selectable equaliser frequencies in hertz; index 0 is a placeholder that only a stored
// image can hold.
inline constexpr std::size_t kFrequencyCount = 122;
inline constexpr int kMinFrequencyIndex = 1;
inline constexpr int kMaxFrequencyIndex = 121;
inline constexpr int kOneKiloHertzIndex = 69;
extern const std::array<double, kFrequencyCount> FrequencyTable;

// Quality factors, indexed directly by the stored Q code.
inline constexpr std::size_t kQCount = 73;
inline constexpr int kMaxQIndex = 72;
extern const std::array<double, kQCount> QTable;

// Codes outside the tables can arrive in a file or from the device. Lookups go through these
// so that no such code ever indexes past a table: an index above the last entry is read as
// the last entry.
double frequencyAt(int index);
double qAt(int code);
int clampFrequencyIndex(int index); // 0..121; 0 stays the placeholder

enum class FilterType : std::uint8_t {
    Bypass = 0,
    Peaking = 1,
    BandPass = 2,
    HighShelf = 3,
    LowShelf = 4,
    Notch = 5,
};
inline constexpr int kFilterTypeCount = 6;

// "byPass", "Peaking", ...; no name for codes above 5.
std::optional<std::string_view> filterTypeName(int code);
bool filterUsesGain(int code);
bool filterUsesQ(int code);

// Gain code: 0.5 dB per step, 24 is 0 dB.
inline constexpr int kGainCodeZeroDb = 24;
inline constexpr int kMaxGainCode = 48;
constexpr double gainDb(int code) {
    return code * 0.5 - 12.0;
}

// Which factor turns hertz into kilohertz. Most texts use the factor held in single precision;
// the frequency-edit commit uses double precision. With one decimal the two differ
// (1250 Hz reads "1.3" in single and "1.2" in double precision).
enum class KiloFactor { Single, Double };

// Table value with `decimals` decimals and "Hz" below index 69; from 69 up in kilohertz with
// `kiloSuffix` ("KHz", or "KH" on some effect-page texts).
std::string formatFrequency(int index, int decimals, std::string_view kiloSuffix = "KHz",
                            KiloFactor factor = KiloFactor::Single);

// Typed text to a frequency index 1..121 (nearest table entry; kilohertz suffixes
// "KHZ", "K", "KH", "KZ" in any case; above 20000 Hz is 20000 Hz; nothing numeric is index 1).
int parseFrequency(std::string_view text);

// Leading decimal number of a text with the semantics of the C library's atof, but
// independent of the process locale: leading blanks skipped, longest numeric prefix, 0 when
// there is none. Never returns NaN.
double leadingNumber(std::string_view text);

} // namespace mivo
