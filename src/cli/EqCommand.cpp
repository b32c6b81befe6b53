/*
 * Carries out the `eq` command: it fits a filter file into one equaliser section, or writes a
 * section out as text. An import checks its options, parses the file and turns down what the
 * section cannot take before it loads a preset or opens a link, then branches to a preset, one
 * port or the rooms of a venue. The two live paths share importInto, which reads, fits, keeps a
 * snapshot, sends, reads back and compares, in that order. The fit is made against the settings it
 * will land in, so each target gets its own fit from the same parsed file.
 */
#include "cli/Commands.h"
#include "cli/EqReport.h"
#include "cli/LinkSupport.h"
#include "cli/WriteShield.h"

#include "edit/EditRules.h"
#include "edit/FieldEditor.h"
#include "model/DisplayTexts.h"
#include "model/FieldTable.h"
#include "presets/NativeFile.h"
#include "presets/PresetFile.h"
#include "serial/LinkSession.h"
#include "tuning/EqExport.h"
#include "tuning/EqFit.h"
#include "venue/VenueFile.h"

#include <QCoreApplication>

#include <fstream>
#include <iterator>
#include <sstream>

namespace mivo::cli {
namespace {

using tuning::EqFit;
using tuning::EqSection;
using tuning::FilterFile;

// Reads in binary mode, so line endings reach the parser unchanged. An empty file gives an empty
// string, which is not a failure; nullopt means the reason is already on `err`.
std::optional<std::string> readText(const std::string& name, std::ostream& err) {
    std::ifstream in(native::pathFromUtf8(name), std::ios::binary);
    if (!in) {
        err << "mivo-cli: cannot read " << name << '\n';
        return std::nullopt;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        err << "mivo-cli: cannot read " << name << '\n';
        return std::nullopt;
    }
    return text;
}

// Null means the usage error has already been printed, so callers only have to return kExitUsage.
const EqSection* sectionOf(const CliArgs& args, std::ostream& err) {
    const auto name = args.option("--section");
    if (!name) {
        usageError(args, err, "--section NAME is needed (" + tuning::sectionNames() + ")");
        return nullptr;
    }
    const EqSection* section = tuning::findEqSection(*name);
    if (section == nullptr) {
        usageError(args, err, "unknown section '" + *name + "' (" + tuning::sectionNames() + ")");
    }
    return section;
}

// In JSON the room is a member of the object, in text a line ahead of the bands. A venue import
// calls this once per room that gets this far, so with --json it prints one object per line.
void report(const CliArgs& args, std::ostream& out, const FilterFile& file, const EqFit& fit,
            const std::string& room = {}) {
    if (args.flag("--json")) {
        printEqReportJson(out, file, fit, room);
    } else {
        if (!room.empty()) {
            out << "room\t" << room << '\n';
        }
        printEqReport(out, file, fit);
    }
}

// Where a processor's snapshots go: the default history under the port's name, or a venue's
// history under the room's.
struct Processor {
    std::string device;
    std::string room; // empty for --port
    // Null selects the default history through keepSnapshot. Otherwise the store is borrowed and
    // must outlive the import.
    const SnapshotStore* store = nullptr;
};

// Returns whether the snapshot was saved and leaves its weight to the caller: importInto gives up
// when the one before the write fails, but carries on when the one after it does.
bool keep(const Processor& p, SnapshotKind kind, const ParameterImage& image, std::ostream& err) {
    if (p.store == nullptr) {
        return keepSnapshot(p.device, kind, image, err);
    }
    const SnapshotSaved saved = p.store->save(p.room, kind, image);
    if (!saved.ok) {
        err << "mivo-cli: warning: " << saved.message << '\n';
    }
    return saved.ok;
}

// Reads the processor, fits the file to what it holds and, unless --dry-run, sends the bands as
// `set` would, reads back and checks them. Needs a QCoreApplication.
int importInto(const Processor& p, const FilterFile& file, const EqSection& section,
               const CliArgs& args, FrameLog* log, std::ostream& out, std::ostream& err) {
    const std::string where = p.room.empty() ? p.device : "room " + p.room;
    // The directory is given this one device and no system ports, so the session has no other port
    // to choose.
    LinkSession session(PortDirectory({p.device}, PortDirectory::SystemPorts::Exclude),
                        LinkSession::kDefaultLimit, log);
    ParameterImage processor;
    processor.ResetToDefaults();
    const LinkResult read = session.readLinked(processor);
    if (!read.ok) {
        err << "mivo-cli: " << where << ": " << read.message << '\n';
        return kExitFailure;
    }
    // For failures once the link is up: it ends the link as well as printing the reason, so use it
    // only after the first read has succeeded.
    const auto fail = [&](const std::string& message) {
        err << "mivo-cli: " << where << ": " << message << '\n';
        session.endLink();
        return kExitFailure;
    };
    const EqFit fit = tuning::fitFilterFile(file, section, processor);
    if (!fit.ok()) {
        return fail(fit.refusal);
    }
    // A dry run still needs the link, because the fit depends on what the processor holds, but it
    // leaves before any snapshot is kept or frame sent.
    if (args.flag("--dry-run")) {
        session.endLink();
        report(args, out, file, fit, p.room);
        return kExitOk;
    }
    // The way back must exist before the first frame goes out, so a snapshot that cannot be saved
    // stops the import here.
    if (!keep(p, SnapshotKind::BeforeWrite, processor, err)) {
        return fail("the setting before the import could not be kept; nothing was sent");
    }
    // applyFit changes this copy to the state the processor should end up in and returns the
    // frames that take it there. The copy is what the read-back is compared with later.
    ParameterImage expected = processor;
    const std::vector<EditOutcome> edits = tuning::applyFit(fit, expected);

    WriteShield shield;
    shield.raise();
    // The sending and checking run inside a lambda so that each early return leaves only the
    // lambda and still passes through shield.lower() below.
    const int result = [&] {
        for (const EditOutcome& edit : edits) {
            for (const std::string& frame : edit.frames) {
                // Frames go out in the order applyFit gave them, and the first one that fails ends
                // the sending. Bands sent before it stay changed in the processor; the
                // before-write snapshot holds their old values.
                if (!session.sendLive(frame)) {
                    return fail("the link failed while sending " + frame);
                }
            }
        }
        ParameterImage back = expected;
        const LinkResult again = session.readLinked(back);
        if (!again.ok) {
            err << "mivo-cli: " << where << ": reading the setting back failed: " << again.message
                << '\n';
            return kExitFailure;
        }
        // Keeps what was read back, not what was expected, so the history shows the real state
        // even when the check below fails. The result is ignored because the write has already
        // happened.
        keep(p, SnapshotKind::Write, back, err);
        bool verified = true;
        // Only the bytes of the fitted bands are compared, kBandSize of them from each band's
        // offset, so a difference elsewhere does not fail the import. The loop goes on after a
        // mismatch so that every wrong field is named.
        for (const tuning::FittedBand& b : fit.bands) {
            for (std::size_t i = 0; i < layout::kBandSize; ++i) {
                const std::size_t at = b.offset + i;
                if (back[at] != expected[at]) {
                    err << "mivo-cli: " << where << ": " << fieldAt(at).name << " holds "
                        << int(back[at]) << " (" << fieldText(fieldAt(at), back[at])
                        << ") after the import, not " << int(expected[at]) << " ("
                        << fieldText(fieldAt(at), expected[at]) << ")\n";
                    verified = false;
                }
            }
        }
        // A refused goodbye is only reported: the bands have been read back by now, so it does not
        // alter the exit status.
        if (!session.endLink()) {
            err << "mivo-cli: " << where << ": the processor did not take its goodbye\n";
        }
        report(args, out, file, fit, p.room);
        return verified ? kExitOk : kExitFailure;
    }();
    // An interrupt held back during the write comes out here and takes precedence over the
    // import's own status, even when the bands verified.
    const int interrupted = shield.lower();
    return interrupted != 0 ? interrupted : result;
}

// Without --preset the fit is made on the default settings, which runImport allows only with
// --dry-run. That check and the one for -o also guarantee that `outFile` has a value when the file
// is saved.
int importIntoPreset(const CliArgs& args, const FilterFile& file, const EqSection& section,
                     std::ostream& out, std::ostream& err) {
    const auto in = args.option("--preset");
    const auto outFile = args.option("-o");
    ParameterImage image;
    image.ResetToDefaults();
    if (in && !loadPresetForCli(*in, image, err)) {
        return kExitFailure;
    }
    // Nothing goes live into a preset, so any effect record can take the filters, as the
    // effect page would after its mode button; the preset keeps its own mode.
    const std::uint8_t mode = image[layout::kFxMode];
    // The fit has to see the mode whose record owns the section. If the preset is in mode 2 and
    // the section belongs to record 5, the fit runs with 5 and the saved file says 2 again.
    if (const auto record = effectRecordOf(section.bands.front())) {
        image.set(layout::kFxMode, static_cast<std::uint8_t>(*record));
    }
    const EqFit fit = tuning::fitFilterFile(file, section, image);
    if (!fit.ok()) {
        err << "mivo-cli: " << fit.refusal << '\n';
        return kExitFailure;
    }
    if (!args.flag("--dry-run")) {
        tuning::applyFit(fit, image);
        // The mode goes back after applyFit, which still needs the borrowed one, and before the
        // save. A dry run skips this because its image is thrown away.
        image.set(layout::kFxMode, mode);
        const PresetResult saved = savePreset(native::pathFromUtf8(*outFile), image);
        if (!saved.ok()) {
            err << "mivo-cli: " << saved.message << '\n';
            return kExitFailure;
        }
    }
    report(args, out, file, fit);
    return kExitOk;
}

// Fits and writes the rooms one after another. A room that fails does not stop the others, and the
// returned status is that of the last room that failed, so statuses 1, 0 give 1.
int importIntoVenue(const CliArgs& args, const FilterFile& file, const EqSection& section,
                    std::ostream& out, std::ostream& err) {
    const VenueLoaded loaded = loadVenue(native::pathFromUtf8(*args.option("--venue")));
    if (!loaded.venue) {
        err << "mivo-cli: " << loaded.error << "\nmivo-cli: the venue file is refused; nothing "
            << "was sent\n";
        return kExitFailure;
    }
    std::vector<const VenueRoom*> rooms;
    std::string error;
    if (!selectRooms(*loaded.venue, args.option("--rooms").value_or(""), rooms, error)) {
        return usageError(args, err, error);
    }
    // One log serves all rooms and is opened before any link, so a log that cannot be opened means
    // nothing is sent.
    CommandLog log;
    if (!log.open(args, err)) {
        return kExitFailure;
    }
    // importInto needs the application object, so it is held until the last room is done.
    const auto app = ensureCoreApplication();
    const SnapshotStore store = historyStore(loaded.venue->history);
    int result = kExitOk;
    for (const VenueRoom* room : rooms) {
        const int r =
            importInto({room->port, room->name, &store}, file, section, args, log.get(), out, err);
        if (r != kExitOk) {
            result = r;
        }
        // An interrupt during a room's write stops the rooms after it.
        if (r > kExitUsage) {
            break;
        }
    }
    log.close(err);
    return result;
}

// Settles all option conflicts before it touches the filter file, so a usage error has no side
// effects. The later functions rely on these checks when they dereference options.
int runImport(const CliArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 2) {
        return usageError(args, err);
    }
    const EqSection* section = sectionOf(args, err);
    if (section == nullptr) {
        return kExitUsage;
    }
    const bool preset = args.option("--preset").has_value();
    const bool port = args.option("--port").has_value();
    const bool venue = args.option("--venue").has_value();
    // Counts the targets given: --preset with --port adds up to 2 and is refused. A sum of 0
    // passes here and is dealt with next.
    if (int(preset) + int(port) + int(venue) > 1) {
        return usageError(args, err, "--preset, --port and --venue go one at a time");
    }
    if (!preset && !port && !venue && !args.flag("--dry-run")) {
        return usageError(args, err,
                          "say where the filters go: --preset IN.cfg -o OUT.cfg, --port DEVICE "
                          "or --venue VENUE (or --dry-run for the report alone)");
    }
    if (args.option("--rooms") && !venue) {
        return usageError(args, err, "--rooms goes with --venue");
    }
    if (args.option("-o") && (port || venue)) {
        return usageError(args, err, "-o goes with --preset");
    }
    if (preset && !args.flag("--dry-run") && !args.option("-o")) {
        return usageError(args, err, "--preset IN.cfg needs -o OUT.cfg (or --dry-run)");
    }
    const std::string& name = args.positional[1];
    const auto text = readText(name, err);
    if (!text) {
        return kExitFailure;
    }
    const tuning::FilterFileResult parsed = tuning::parseFilterFile(*text);
    if (!parsed.file) {
        err << "mivo-cli: " << name << ": " << parsed.error << "; nothing was changed\n";
        return kExitFailure;
    }
    // Refusals that do not depend on what the processor holds come before any link.
    if (const std::string refusal = tuning::fileRefusal(*parsed.file, *section); !refusal.empty()) {
        err << "mivo-cli: " << name << ": " << refusal << '\n';
        return kExitFailure;
    }
    if (venue) {
        return importIntoVenue(args, *parsed.file, *section, out, err);
    }
    if (port) {
        CommandLog log;
        if (!log.open(args, err)) {
            return kExitFailure;
        }
        const auto app = ensureCoreApplication();
        // The empty room and null store mark a plain port: messages name the device, and snapshots
        // go to the default history.
        const int result = importInto({*args.option("--port"), {}, nullptr}, *parsed.file, *section,
                                      args, log.get(), out, err);
        log.close(err);
        return result;
    }
    return importIntoPreset(args, *parsed.file, *section, out, err);
}

int runExport(const CliArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 2) {
        return usageError(args, err);
    }
    const EqSection* section = sectionOf(args, err);
    if (section == nullptr) {
        return kExitUsage;
    }
    ParameterImage image;
    if (!loadPresetForCli(args.positional[1], image, err)) {
        return kExitFailure;
    }
    const std::string text = tuning::exportEqualizerApo(*section, image);
    const auto outFile = args.option("-o");
    // Leaving out -o means the same as "-o -".
    if (!outFile || isStandardOutput(*outFile)) {
        out << text;
        return out ? kExitOk : kExitFailure;
    }
    std::ofstream file(native::pathFromUtf8(*outFile), std::ios::binary);
    file << text;
    // Closing flushes the buffer, so a write that fails only at that point, as on a full disk, is
    // still seen by the test below.
    file.close();
    if (!file) {
        err << "mivo-cli: cannot write " << *outFile << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

// The subcommand is itself the first positional word, which is why import and export both expect
// exactly two.
int runEq(const CliArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.empty()) {
        return usageError(args, err);
    }
    if (args.positional[0] == "import") {
        return runImport(args, out, err);
    }
    if (args.positional[0] == "export") {
        return runExport(args, out, err);
    }
    return usageError(args, err, "unknown eq command '" + args.positional[0] + "'");
}

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const Command& eqCommand() {
    static const Command command = {
        "eq",
        "eq import FILE --section NAME [--preset IN.cfg -o OUT.cfg | --port DEVICE | --venue VENUE "
        "[--rooms ROOM,...]] [--dry-run] [--json] [--log FILE] | eq export FILE.cfg --section NAME "
        "[-o OUT.txt]",
        {"--section", "--preset", "-o", "--port", "--venue", "--rooms", "--log"},
        runEq,
        "import a filter file (Equalizer APO text, REW filter settings) into one equaliser "
        "section, fitted to the processor's grid, with the error of the section's curve "
        "reported: into a preset, or live into a processor or venue rooms (kept in their "
        "history first, read back and checked); --dry-run reports alone. export: a section as "
        "Equalizer APO text",
        {"--dry-run", "--json"}};
    return command;
}

} // namespace mivo::cli
