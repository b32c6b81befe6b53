/*
 * Implements the commands that work on preset files without a processor, together with the
 * loading, printing and range helpers that the link and plot commands use too. A command loads its
 * presets through loadPresetForCli, which reports the reason of a failure itself, and then walks
 * FieldTable, so that lines come out in table order. `response` instead computes a curve from the
 * image and prints it as CSV.
 */
#include "cli/Commands.h"

#include "cli/ShownTexts.h"
#include "graph/CurveComputation.h"
#include "graph/ResponseCurveSet.h"
#include "graph/ResponseMath.h"
#include "model/FieldRanges.h"
#include "model/FieldTable.h"
#include "model/ValueScales.h"
#include "presets/NativeFile.h"
#include "presets/PresetFile.h"

#include <cstdio>

namespace mivo::cli {

namespace {
// How many out-of-range fields a message names before it counts the rest.
constexpr std::size_t kNamedOutOfRange = 3;
} // namespace

// An empty string means that no field is out of range, and callers test for just that. With five
// such fields the text begins "5 fields hold codes", lists three of them and ends " and 2 more";
// with three or fewer the ending is left out.
std::string outOfRangeSummary(const ParameterImage& image) {
    const std::vector<const FieldInfo*> fields = fieldsOutOfRange(image);
    if (fields.empty()) {
        return {};
    }
    std::string text =
        std::to_string(fields.size()) +
        (fields.size() == 1 ? " field holds a code" : " fields hold codes") +
        " outside the range a page can set: " + listOutOfRange(image, fields, kNamedOutOfRange);
    if (fields.size() > kNamedOutOfRange) {
        text += " and " + std::to_string(fields.size() - kNamedOutOfRange) + " more";
    }
    return text;
}

// Writes the bare bytes with no line end, so that redirected output is itself a preset file.
void writeImage(std::ostream& out, const ParameterImage& image) {
    const auto bytes = image.bytes();
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.flush();
}

// Where a reason is given, the sentence is built around the file name as the user typed it;
// otherwise the result's message is used as it stands.
std::string saveFailure(const std::string& file, const PresetResult& result) {
    return result.reason.empty() ? result.message
                                 : "cannot save \"" + file + "\": " + result.reason;
}

bool isStandardOutput(const std::string& file) {
    // Just the bare "-" is special; a file of that name can still be reached as "./-".
    return file == "-";
}

// On failure the reason has been printed and the caller just picks its exit code. Codes out of
// range do not fail the load: they give a warning, which runWrite turns off because it has its own
// check.
bool loadPresetForCli(const std::string& path, ParameterImage& image, std::ostream& err,
                      bool asStored, bool warnRange) {
    const auto file = native::pathFromUtf8(path);
    // `compare` asks for the image as stored, because it sets the file's bytes against the
    // processor's own.
    const PresetResult r = asStored ? loadImage(file, image) : loadPreset(file, image);
    if (r.ok()) {
        if (const std::string range = outOfRangeSummary(image); warnRange && !range.empty()) {
            err << "mivo-cli: warning: " << path << ": " << range << '\n';
        }
        return true;
    }
    if (r.status == PresetStatus::InvalidLength) {
        err << "mivo-cli: " << path << ": " << r.message << " (a preset holds 204 or 188 bytes)\n";
    } else {
        err << "mivo-cli: " << r.message << '\n';
    }
    return false;
}

void printField(std::ostream& out, const FieldInfo& field, std::uint8_t code, Language language) {
    // The casts to int are needed: a std::uint8_t would be streamed as a character, so code 65
    // would print as "A".
    out << int(field.offset) << '\t' << field.name << '\t' << int(code) << '\t'
        << shownFieldText(field, code, language) << '\n';
}

// Both codes come first and then both texts, in the order a, b. The caller decides which side is
// a: diff passes the first file, compare the preset.
void printDifference(std::ostream& out, const FieldInfo& field, std::uint8_t a, std::uint8_t b,
                     Language language) {
    out << int(field.offset) << '\t' << field.name << '\t' << int(a) << '\t' << int(b) << '\t'
        << shownFieldText(field, a, language) << '\t' << shownFieldText(field, b, language) << '\n';
}

namespace {

int runDefaults(const CliArgs& args, std::ostream& out, std::ostream& err) {
    const auto file = args.option("-o");
    if (!file || !args.positional.empty()) {
        return usageError(args, err);
    }
    ParameterImage image;
    image.ResetToDefaults();
    if (isStandardOutput(*file)) {
        // This path bypasses savePreset, so the sends have to be mirrored here for both kinds of
        // output to agree.
        image.MirrorEffectSends(); // as a saved file holds them
        writeImage(out, image);
        return kExitOk;
    }
    const PresetResult r = savePreset(native::pathFromUtf8(*file), image);
    if (!r.ok()) {
        err << "mivo-cli: " << saveFailure(*file, r) << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

// One line is printed per entry of FieldTable, with the entry's offset used as the index into the
// image.
int runShow(const CliArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 1) {
        return usageError(args, err);
    }
    ParameterImage image;
    if (!loadPresetForCli(args.positional[0], image, err)) {
        return kExitFailure;
    }
    const Language language = *cliLanguage(args);
    for (const FieldInfo& f : FieldTable()) {
        printField(out, f, image[f.offset], language);
    }
    return kExitOk;
}

int runDiff(const CliArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 2) {
        return usageError(args, err);
    }
    ParameterImage a;
    ParameterImage b;
    // Trouble is 2, as with diff(1): 1 says the presets differ.
    if (!loadPresetForCli(args.positional[0], a, err) ||
        !loadPresetForCli(args.positional[1], b, err)) {
        return kExitTrouble;
    }
    const Language language = *cliLanguage(args);
    bool same = true;
    for (const FieldInfo& f : FieldTable()) {
        if (a[f.offset] != b[f.offset]) {
            same = false;
            printDifference(out, f, a[f.offset], b[f.offset], language);
        }
    }
    // Differences are printed as they are found; the flag serves the exit code alone.
    return same ? kExitOk : kExitDiffers;
}

int runResponse(const CliArgs& args, std::ostream& out, std::ostream& err) {
    const auto curveName = args.option("--curve");
    if (args.positional.size() != 1 || !curveName) {
        return usageError(args, err);
    }
    // The curve's name is resolved before the file is opened, so a wrong name gives the usage code
    // even when the file is missing too.
    const auto curve = curveByName(*curveName);
    if (!curve) {
        err << "mivo-cli: unknown curve '" << *curveName
            << "' (effect, mic, music, room, centre, bass, crossover)\n";
        return kExitUsage;
    }
    ParameterImage image;
    if (!loadPresetForCli(args.positional[0], image, err)) {
        return kExitFailure;
    }
    const CurveDb db = curveDb(*curve, image);
    // The crossover is evaluated at the table frequencies, every other curve on the exact
    // 1/12-octave series.
    const bool tableFrequencies = *curve == CurveId::Crossover;
    out << "index,frequency_hz,db\n";
    char line[96];
    // The grid counts from 1 to kLastGridPoint inclusive, and db is indexed with the same number,
    // so its element 0 is not printed. The CSV index is therefore the grid point itself, not a row
    // number from zero.
    for (int j = 1; j <= kLastGridPoint; ++j) {
        // The frequency column has to follow the series the curve was evaluated on, or the
        // decibels would be listed against slightly wrong frequencies.
        const double hz = tableFrequencies ? frequencyAt(j) : gridFrequency(j);
        std::snprintf(line, sizeof line, "%d,%.4f,%.6f\n", j, hz, db[static_cast<std::size_t>(j)]);
        out << line;
    }
    return kExitOk;
}

} // namespace

const std::vector<Command>& offlineCommands() {
    static const std::vector<Command> commands = {
        {"defaults",
         "defaults -o FILE",
         {"-o"},
         runDefaults,
         "write the start-up default setting as a 204-byte preset (-o -: to stdout)"},
        {"show",
         "show FILE [--lang en|zh]",
         {"--lang"},
         runShow,
         "print the 204 bytes, one line each: offset, field name, code, the text the console "
         "shows (tab-separated)"},
        {"diff",
         "diff A B [--lang en|zh]",
         {"--lang"},
         runDiff,
         "print the fields that differ (offset, name, code in A, code in B, text in A, text in "
         "B); exit 0 when equal, 1 when not, 2 on trouble (a file that cannot be read)"},
        {"response",
         "response FILE --curve NAME",
         {"--curve"},
         runResponse,
         "print CSV index,frequency_hz,db of one response curve (effect, mic, music, room, "
         "centre, bass or crossover) in decibels"},
    };
    return commands;
}

} // namespace mivo::cli
