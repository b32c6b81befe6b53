/*
 * Prints the outcome of a fit, as tab-separated text or as one JSON object on one line. Both forms
 * walk the fitted bands in order, look up the filter each band came from, and then give the
 * curve's error and the preamp. The filter file must be the one the fit was made from, because
 * bands refer to its filters by index.
 */
#include "cli/EqReport.h"

#include <array>
#include <charconv>

namespace mivo::cli {
namespace {

using tuning::EqFit;
using tuning::FilterFile;
using tuning::FittedBand;

// Locale-free: the report is read by scripts.
std::string number(double value, int decimals) {
    // Text that does not fit the 64 characters makes to_chars fail, and "0" is printed instead.
    // With 2 decimals, 3.14159 becomes "3.14".
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (const char ch : s) {
        // Where char is signed, bytes above 0x7f would be negative and count as control
        // characters; as unsigned they pass through, which leaves UTF-8 text as it is.
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            std::array<char, 8> hex{};
            const auto [end, ec] = std::to_chars(hex.data(), hex.data() + hex.size(), c, 16);
            out += "\\u" + std::string(4 - static_cast<std::size_t>(end - hex.data()), '0') +
                   std::string(hex.data(), end);
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// Empty for a band that no filter was assigned to; the text report shows that as "-" and the JSON
// as null.
std::string asked(const FilterFile& file, const FittedBand& b) {
    return b.filter ? tuning::askedText(file.filters[*b.filter]) : std::string();
}

} // namespace

void printEqReport(std::ostream& out, const FilterFile& file, const EqFit& fit) {
    for (const FittedBand& b : fit.bands) {
        const std::string a = asked(file, b);
        out << tuning::bandName(b.offset) << '\t' << (a.empty() ? "-" : a) << '\t'
            << tuning::heldText(b.offset, b.codes) << '\n';
    }
    out << "error\tmax " << number(fit.error.maxDb, 2) << " dB at " << number(fit.error.atHz, 1)
        << " Hz\tRMS " << number(fit.error.rmsDb, 2) << " dB\n";
    if (fit.preampDb) {
        out << "preamp\t" << number(*fit.preampDb, 1) << " dB\tnot applied\n";
    }
}

void printEqReportJson(std::ostream& out, const FilterFile& file, const EqFit& fit,
                       const std::string& room) {
    out << '{';
    if (!room.empty()) {
        out << "\"room\": " << jsonString(room) << ", ";
    }
    // Reads through fit.section, so the fit must have one; the import reports only fits whose ok()
    // held.
    out << "\"section\": " << jsonString(std::string(fit.section->name)) << ", \"bands\": [";
    bool first = true;
    for (const FittedBand& b : fit.bands) {
        const std::string a = asked(file, b);
        out << (first ? "" : ", ") << "{\"band\": " << jsonString(tuning::bandName(b.offset))
            << ", \"asked\": " << (a.empty() ? std::string("null") : jsonString(a))
            << ", \"held\": " << jsonString(tuning::heldText(b.offset, b.codes))
            << ", \"codes\": {\"type\": " << b.codes.type << ", \"freq\": " << b.codes.freq
            << ", \"gain\": " << b.codes.gain << ", \"q\": " << b.codes.q << "}}";
        first = false;
    }
    // More decimals than the text report gives. A missing preamp is written as null, so the key is
    // present either way.
    out << "], \"error_db\": {\"max\": " << number(fit.error.maxDb, 4)
        << ", \"rms\": " << number(fit.error.rmsDb, 4)
        << ", \"at_hz\": " << number(fit.error.atHz, 2)
        << "}, \"preamp_db\": " << (fit.preampDb ? number(*fit.preampDb, 2) : std::string("null"))
        << "}\n";
}

} // namespace mivo::cli
