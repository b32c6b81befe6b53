/*
 * Implements the commands that talk to a processor over the link, and the helpers they share. A
 * command checks its arguments and files first, then opens the log, makes sure a Qt application
 * exists, and lets LinkSession or the history writer do the transfer. Reads go through
 * readProcessor, which also keeps a snapshot; writes go through writeKeepingHistory under a
 * WriteShield. Results go to `out`, notes and errors to `err`, so that output can be piped.
 */
#include "cli/Commands.h"
#include "cli/LinkSupport.h"
#include "cli/ShownTexts.h"
#include "cli/WriteShield.h"

#include "model/FieldRanges.h"
#include "model/NearestNames.h"
#include "model/ParameterImage.h"
#include "model/RegularFile.h"
#include "presets/NativeFile.h"
#include "presets/PresetFile.h"
#include "serial/LinkSession.h"

#include <QCoreApplication>
#include <QDateTime>

#include <filesystem>
#include <optional>

namespace mivo::cli {

// Without --log this succeeds and leaves log_ null, and get() then hands a null pointer to the
// link. Callers pass the preset files they read or write, so that a log aimed at one of them is
// refused before it is opened for appending.
bool CommandLog::open(const CliArgs& args, std::ostream& err,
                      const std::vector<std::string>& files) {
    const auto path = args.option("--log");
    if (!path) {
        return true;
    }
    const std::filesystem::path logPath = native::pathFromUtf8(*path);
    for (const std::string& file : files) {
        const std::filesystem::path other = native::pathFromUtf8(file);
        std::error_code a;
        std::error_code b;
        // Comparing resolved paths also works for a file that does not exist yet, such as the
        // output of `read`, and sees through spellings like "./a" and "a". If either path cannot
        // be resolved the comparison is void, and the decision is left to sameExistingFile.
        const bool samePlace = std::filesystem::weakly_canonical(logPath, a) ==
                                   std::filesystem::weakly_canonical(other, b) &&
                               !a && !b;
        if (samePlace || sameExistingFile(logPath, other)) {
            err << "mivo-cli: log: " << *path << " is the preset " << file
                << " itself; give the log a file of its own\n";
            return false;
        }
    }
    std::string error;
    log_ = FrameLog::open(native::pathFromUtf8(*path), error);
    if (!log_) {
        err << "mivo-cli: log: " << error << '\n';
        return false;
    }
    // Runs appended to one log are told apart by this first line.
    log_->note(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString() + ' ' +
               args.commandLine);
    return true;
}

// Does nothing without a log, or when called a second time, since log_ is reset at the end.
void CommandLog::close(std::ostream& err) {
    if (!log_) {
        return;
    }
    // The flush has to come before the check: a failure while writing the queued lines would
    // otherwise go unreported.
    log_->flush();
    if (const auto failure = log_->failure()) {
        err << "mivo-cli: warning: the log is incomplete: " << *failure << '\n';
    }
    log_.reset();
}

// Stops at the first unknown name, so one message is printed per run. An empty list of names gives
// an empty vector, not nullopt; runGet relies on that difference to tell "no names given" from
// "bad name". A name given twice appears twice.
std::optional<std::vector<const FieldInfo*>> namedFields(const std::vector<std::string>& names,
                                                         std::ostream& err) {
    std::vector<const FieldInfo*> fields;
    for (const std::string& name : names) {
        const FieldInfo* field = findField(name);
        if (field == nullptr) {
            err << "mivo-cli: unknown field '" << name << "'";
            const std::vector<std::string> near = nearestFieldNames(name);
            for (std::size_t i = 0; i < near.size(); ++i) {
                // The first name is tested for before the last, so a single suggestion gets no "
                // or ". Three suggestions A, B and C read "; did you mean A, B or C?".
                err << (i == 0                 ? "; did you mean "
                        : i + 1 == near.size() ? " or "
                                               : ", ")
                    << near[i];
            }
            err << (near.empty() ? "" : "?") << " ('mivo-cli show FILE' lists the field names)\n";
            return std::nullopt;
        }
        fields.push_back(field);
    }
    return fields;
}

// The result tells whether the snapshot was kept; the failure has already been reported here, so a
// caller may ignore it.
bool keepSnapshot(const std::string& device, SnapshotKind kind, const ParameterImage& image,
                  std::ostream& err) {
    const SnapshotSaved saved = historyStore().save(device, kind, image);
    if (!saved.ok) {
        err << "mivo-cli: warning: " << saved.message << '\n';
    }
    return saved.ok;
}

std::unique_ptr<QCoreApplication> ensureCoreApplication() {
    // Null means that an application exists already and belongs to someone else. Otherwise the
    // caller owns the new one and must hold it for as long as the link or the history is in use.
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    // Qt keeps a reference to argc and the argv pointer for the life of the application, so they
    // cannot be ordinary locals of this function.
    static int argc = 1;
    static char name[] = "mivo-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

namespace {

constexpr const char* kNoExtensionNote =
    "note: the processor has no extension block; the microphone tone bands (micTone) were not "
    "read\n";

// Reads the processor's whole setting on `device` into `image`, logging the line when asked.
// Says why on `err` and gives nothing when the log cannot be opened or the read fails.
std::optional<LinkResult> readProcessor(const CliArgs& args, const std::string& device,
                                        ParameterImage& image, std::ostream& err,
                                        const std::vector<std::string>& files = {}) {
    CommandLog log;
    if (!log.open(args, err, files)) {
        return std::nullopt;
    }
    const auto app = ensureCoreApplication();
    // Bytes that the read does not deliver keep the console's defaults. That is what the notes
    // about a missing extension block refer to.
    image.ResetToDefaults();
    const LinkResult result = LinkSession::read(device, image, log.get());
    log.close(err);
    if (!result.ok) {
        err << "mivo-cli: " << result.message << '\n';
        return std::nullopt;
    }
    // Comes after the check of the result, so a failed read leaves no snapshot. A snapshot that
    // cannot be kept costs a warning, not the read.
    keepSnapshot(device, SnapshotKind::Read, image, err);
    return result;
}

// The target is checked, then the processor is read, and the file is stored last, so that a failed
// read leaves an existing file as it was.
int runRead(const CliArgs& args, std::ostream& out, std::ostream& err) {
    const auto device = args.option("--port");
    const auto file = args.option("-o");
    if (!device || !file || !args.positional.empty()) {
        return usageError(args, err);
    }
    // A target that could never take the file is refused before the processor is touched.
    const bool toStdout = isStandardOutput(*file);
    // Standard output has no path to check, so a default result takes the place of the check.
    if (const PresetResult target =
            toStdout ? PresetResult{} : checkWritableTarget(native::pathFromUtf8(*file));
        !target.ok()) {
        err << "mivo-cli: " << target.message << '\n';
        return kExitFailure;
    }
    ParameterImage image;
    // The output file is named to the log check, but "-" is left out because it is not a path
    // here.
    const auto result =
        readProcessor(args, *device, image, err,
                      toStdout ? std::vector<std::string>{} : std::vector<std::string>{*file});
    if (!result) {
        return kExitFailure;
    }
    // Only a complete read reaches the file, with exactly the bytes read: the window's save
    // would make the effect sends of every record those of the first.
    if (toStdout) {
        writeImage(out, image);
        if (!result->extension) {
            err << "note: the processor has no extension block; the microphone tone bands "
                   "written are the console's\n";
        }
        return kExitOk;
    }
    const PresetResult saved = storeImage(native::pathFromUtf8(*file), image);
    if (!saved.ok()) {
        err << "mivo-cli: " << saveFailure(*file, saved) << '\n';
        return kExitFailure;
    }
    if (!result->extension) {
        err << "note: the processor has no extension block; the microphone tone bands in " << *file
            << " are the console's\n";
    }
    return kExitOk;
}

// Everything that can refuse the command comes before the first byte is sent: the arguments,
// loading the preset, the range check and opening the log. After that the outcome of the write and
// a possible interruption decide the exit code together.
int runWrite(const CliArgs& args, std::ostream&, std::ostream& err) {
    const auto device = args.option("--port");
    if (!device || args.positional.size() != 1) {
        return usageError(args, err);
    }
    ParameterImage image;
    // The loader's own range warning is turned off, since the check below words it as a refusal or
    // as a forced write.
    if (!loadPresetForCli(args.positional[0], image, err, false, /*warnRange=*/false)) {
        return kExitFailure;
    }
    // No page could have set such codes: what the processor makes of them is unknown.
    if (const std::string range = outOfRangeSummary(image); !range.empty()) {
        if (!args.flag("--force")) {
            err << "mivo-cli: write " << args.positional[0] << ": refused: " << range
                << "; --force writes it anyway; nothing was sent\n";
            return kExitFailure;
        }
        err << "mivo-cli: warning: " << args.positional[0] << ": " << range
            << "; written as --force asks\n";
    }
    CommandLog log;
    if (!log.open(args, err, {args.positional[0]})) {
        return kExitFailure;
    }
    const auto app = ensureCoreApplication();
    // The shield is raised by the callback, once the main block has gone out, not from the start.
    // It is lowered after the log is closed, and a nonzero value from lower() becomes the exit
    // code.
    WriteShield shield;
    // No read back is asked for here. Verified is still the outcome tested for below, so it also
    // stands for a write that succeeded without one.
    const RoomReport report = writeKeepingHistory(*device, image, !args.flag("--no-backup"), false,
                                                  log.get(), [&shield] { shield.raise(); });
    log.close(err);
    const int interrupted = shield.lower();
    explainRoom(report, err, *cliLanguage(args));
    if (report.outcome != RoomOutcome::Verified) {
        // An interruption outranks the plain failure code, so the caller can tell that the run was
        // cut short.
        return interrupted != 0 ? interrupted : kExitFailure;
    }
    if (!report.extension) {
        err << "note: the processor has no extension block; the microphone tone bands were not "
               "written\n";
    }
    if (interrupted != 0) {
        err << kInterruptedAfterWrite;
        return interrupted;
    }
    return kExitOk;
}

// Field names are resolved before the processor is touched, so a misspelt one costs no transfer.
// `named` is kept beside `fields` because the exit code later depends on whether names were given.
int runGet(const CliArgs& args, std::ostream& out, std::ostream& err) {
    const auto device = args.option("--port");
    if (!device) {
        return usageError(args, err);
    }
    const auto named = namedFields(args.positional, err);
    if (!named) {
        return kExitUsage;
    }
    std::vector<const FieldInfo*> fields = *named;
    if (fields.empty()) {
        for (const FieldInfo& f : FieldTable()) {
            fields.push_back(&f);
        }
    }
    ParameterImage image;
    const auto result = readProcessor(args, *device, image, err);
    if (!result) {
        return kExitFailure;
    }
    const Language language = *cliLanguage(args);
    bool unread = false;
    for (const FieldInfo* f : fields) {
        // Without an extension block these bytes are still the defaults from readProcessor, and
        // printing them would pass them off as the processor's. The other fields are printed:
        // asking for one tone band and one main field gives one line, the note and a failure code.
        if (!result->extension && inExtensionBlock(*f)) {
            unread = true;
            continue;
        }
        printField(out, *f, image[f->offset], language);
    }
    if (unread) {
        err << kNoExtensionNote;
        // Asked for by name and not read: that is a failure, not a note.
        return named->empty() ? kExitOk : kExitFailure;
    }
    return kExitOk;
}

// Trouble has its own exit code here, because the ordinary failure code must not be mistaken for
// "the settings differ". The preset is loaded before the link is used.
int runCompare(const CliArgs& args, std::ostream& out, std::ostream& err) {
    const auto device = args.option("--port");
    if (!device || args.positional.size() != 1) {
        return usageError(args, err);
    }
    // As stored: a file from `read` holds the processor's own bytes, sends included.
    ParameterImage preset;
    if (!loadPresetForCli(args.positional[0], preset, err, /*asStored=*/true)) {
        return kExitTrouble;
    }
    // A file of the main block alone holds no tone bands: theirs are the console's, not the
    // file's, and nothing to compare.
    std::error_code ec;
    // The loaded image no longer tells how long the file was, so the size is taken from the file
    // itself. The error code is tested after the call that sets it; on an error the file counts as
    // a full one.
    const bool mainBlockOnly = std::filesystem::file_size(native::pathFromUtf8(args.positional[0]),
                                                          ec) == layout::kMainBlockSize &&
                               !ec;
    ParameterImage processor;
    const auto result = readProcessor(args, *device, processor, err, {args.positional[0]});
    if (!result) {
        return kExitTrouble;
    }
    const Language language = *cliLanguage(args);
    // The extension block is compared when both sides really hold it; otherwise defaults would be
    // compared with real values. The processor goes first in this call, while the lines below
    // print the preset's code first.
    const std::vector<FieldDifference> differences =
        differingFields(processor, preset, result->extension && !mainBlockOnly);
    for (const FieldDifference& d : differences) {
        printDifference(out, *d.field, d.preset, d.device, language);
    }
    if (!result->extension) {
        err << kNoExtensionNote;
    }
    return differences.empty() ? kExitOk : kExitDiffers;
}

} // namespace

// The table is built at the first call and lives until the program ends, so references to its
// entries stay valid. The first option list names those that take a value; the last one, where
// present, holds the bare flags read with args.flag.
const std::vector<Command>& linkCommands() {
    static const std::vector<Command> commands = {
        {"read",
         "read --port DEVICE -o FILE [--log FILE]",
         {"--port", "-o", "--log"},
         runRead,
         "read the processor's whole setting into a preset file (written only after a complete "
         "read; -o -: to stdout)"},
        {"write",
         "write FILE --port DEVICE [--force] [--no-backup] [--lang en|zh] [--log FILE]",
         {"--port", "--log", "--lang"},
         runWrite,
         "write a preset into the processor, after keeping what it held in its history (a "
         "before-write snapshot) unless --no-backup. A preset with codes outside the range a "
         "page can set is refused, naming the fields, unless --force",
         {"--force", "--no-backup"}},
        {"get",
         "get --port DEVICE [--lang en|zh] [--log FILE] [FIELD...]",
         {"--port", "--log", "--lang"},
         runGet,
         "read the processor and print show's columns for the named fields, in the order "
         "given (all 204 when none is named)"},
        setCommand(),
        {"compare",
         "compare FILE --port DEVICE [--lang en|zh] [--log FILE]",
         {"--port", "--log", "--lang"},
         runCompare,
         "read the processor and print the fields where it differs from the preset, in diff's "
         "columns (the preset's, then the processor's); exit 0 when equal, 1 when not, 2 on "
         "trouble (a file that cannot be read, a processor that cannot be reached)"},
    };
    return commands;
}

} // namespace mivo::cli
