/*
 * Writes the bands of an equaliser section as Equalizer APO text. exportEqualizerApo reads each
 * band's codes from the image in section order and puts a comment with the console's own texts
 * before the line that filterLine builds. Bypassed bands get a line too, so the filter numbers run
 * from 1 without gaps.
 */
#include "tuning/EqExport.h"

#include "model/ValueScales.h"
#include "tuning/EqFit.h"

#include <array>
#include <charconv>

namespace mivo::tuning {
namespace {

// Fixed decimals whatever the process locale: the file is read by other programs.
std::string fixed(double value, int decimals) {
    std::array<char, 64> buffer{};
    // to_chars writes no terminating null, so the string is cut at `end`; a value too long for the
    // buffer becomes "0".
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

std::string filterLine(std::size_t number, const BandCodes& c) {
    const std::string fc =
        "Fc " + fixed(seriesFrequency(clampFrequencyIndex(c.freq) - 1), 2) + " Hz";
    const std::string gain = "Gain " + fixed(gainDb(c.gain), 1) + " dB";
    const std::string q = "Q " + fixed(qAt(c.q), 2);
    const std::string head = "Filter " + std::to_string(number) + ": ";
    // A byte that matches no enumerator takes no case and ends at the OFF line.
    switch (static_cast<FilterType>(c.type)) {
    case FilterType::Peaking:
        return head + "ON PK " + fc + " " + gain + " " + q;
    case FilterType::BandPass:
        return head + "ON BP " + fc + " " + q;
    case FilterType::HighShelf:
        // The band's stored Q is left out here, as it has no effect on a shelf.
        return head + "ON HSC " + fc + " " + gain + " Q 0.7071";
    case FilterType::LowShelf:
        return head + "ON LSC " + fc + " " + gain + " Q 0.7071";
    case FilterType::Notch:
        return head + "ON NO " + fc + " " + q;
    case FilterType::Bypass:
        break;
    }
    // Bypassed, or a code no band type has: the processor passes the band through.
    return head + "OFF PK " + fc + " " + gain + " " + q;
}

} // namespace

std::string exportEqualizerApo(const EqSection& section, const ParameterImage& image) {
    std::string out = "# " + std::string(section.name) +
                      ": the frequencies, gains and Qs the console's codes stand for\n";
    std::size_t number = 1;
    for (const std::size_t offset : section.bands) {
        const BandCodes c = bandCodesAt(image, offset);
        out += "# " + bandName(offset) + ": " + heldText(offset, c) + "\n";
        out += filterLine(number++, c) + "\n";
    }
    return out;
}

} // namespace mivo::tuning
