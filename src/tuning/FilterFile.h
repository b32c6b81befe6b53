#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo::tuning {

// What a filter line asks for, as the measurement tool wrote it.
enum class FilterShape {
    Peaking,
    LowShelf,
    HighShelf,
    Notch,
    Other, // a type no equaliser band can take (LP, HP, BP, AP, Modal, ...): refused on import
};

// How the line gives the width; shelves without one take the format's default slope.
enum class FilterWidth {
    None,
    Q,
    BandwidthOctaves, // "BW Oct N"
    Slope,            // shelf slope S, 1 being the steepest without overshoot (12 dB per octave)
};

struct FilterSpec {
    int line = 0;      // 1-based line of the file
    std::string label; // "Filter 3", or "Filter on line 7" when the line has no number
    std::string type;  // the type word as written, upper case ("PK", "LSC", "LP")
    bool on = true;
    FilterShape shape = FilterShape::Other;
    double frequencyHz = 0.0;
    double gainDb = 0.0;
    FilterWidth width = FilterWidth::None;
    double widthValue = 0.0;
    std::string text; // the line without its blanks at either end, for reports
};

enum class FilterFileFormat { EqualizerApo, RewFilterSettings };

struct FilterFile {
    FilterFileFormat format = FilterFileFormat::EqualizerApo;
    std::vector<FilterSpec> filters; // every filter line, on or off, in file order
    std::optional<double> preampDb;
};

struct FilterFileResult {
    std::optional<FilterFile> file;
    std::string error; // "line N: ...", set when `file` is empty
};

// Equalizer APO configuration text as a measurement tool exports it ("Preamp:", "Filter N: ON PK
// Fc 125 Hz Gain -3.5 dB Q 4.00", '#' comments), or REW's "Filter Settings file" text. Case,
// CRLF line ends and a UTF-8 byte-order mark do not matter. Any other line is an error naming it.
FilterFileResult parseFilterFile(std::string_view text);

} // namespace mivo::tuning
