/*
 * Changes single fields of a processor over its live link and checks that they took. The whole
 * command line is parsed first, then the current setting is read and kept, then every change is
 * applied to an image in memory, which also yields the frames to send. Only when all of them are
 * accepted does the first frame go out. After that the setting is read back and compared with the
 * image, the link is ended, and the result is kept in the history and printed.
 */
#include "cli/Commands.h"
#include "cli/LinkSupport.h"
#include "cli/ShownTexts.h"
#include "cli/WriteShield.h"

#include "edit/FieldEditor.h"
#include "edit/FieldValue.h"
#include "model/DisplayTexts.h"
#include "serial/LinkSession.h"

#include <QCoreApplication>

#include <algorithm>

namespace mivo::cli {
namespace {

// One FIELD VALUE pair. `field` points to an entry owned elsewhere, and `value` stays as typed so
// that messages can quote it; `code` means something only once readChanges has parsed the value.
struct Change {
    const FieldInfo* field;
    std::string value; // as given
    int code;
};

std::string describe(const Change& c) {
    return c.field->name + " " + c.value;
}

// FIELD VALUE pairs read and checked against what a page could store; nothing has touched the
// line yet.
std::optional<std::vector<Change>> readChanges(const CliArgs& args, std::ostream& err,
                                               int& exitCode) {
    // Each return without changes sets exitCode first, as runSet passes it straight on; on success
    // it is left alone.
    const auto& words = args.positional;
    if (words.empty() || words.size() % 2 != 0) {
        exitCode = usageError(args, err);
        return std::nullopt;
    }
    std::vector<Change> changes;
    // Names stand at even positions and values at odd ones, which the even count above guarantees:
    // four words give pairs 0-1 and 2-3. A field may come twice; both changes are kept, in order.
    for (std::size_t i = 0; i < words.size(); i += 2) {
        const auto field = namedFields({words[i]}, err);
        if (!field) {
            exitCode = kExitUsage;
            return std::nullopt;
        }
        Change c{field->front(), words[i + 1], 0};
        std::string error;
        // A text of either language: a script need not know the language of the machine.
        const auto code =
            parseFieldValue(c.field->offset, c.value, args.flag("--text"), error, englishTexts());
        // An empty `why` means accepted, and the code is then used without another test. So
        // parseFieldValue has to leave a reason in `error` whenever it gives no code.
        std::string why = code ? fieldRefusal(c.field->offset, *code) : error;
        if (!why.empty()) {
            err << "mivo-cli: set " << describe(c) << ": " << why << "; nothing was sent\n";
            exitCode = kExitFailure;
            return std::nullopt;
        }
        c.code = *code;
        changes.push_back(c);
    }
    return changes;
}

// The names of `fields`, each once, in order.
std::string fieldNames(const std::vector<const FieldInfo*>& fields) {
    // Compared by address, so the same table entry counts once: A, B, A gives "A, B".
    std::vector<const FieldInfo*> named;
    std::string text;
    for (const FieldInfo* field : fields) {
        if (std::find(named.begin(), named.end(), field) == named.end()) {
            named.push_back(field);
            text += (text.empty() ? "" : ", ") + field->name;
        }
    }
    return text;
}

// For exits after the first read has succeeded, when there is a link to say goodbye on. The
// goodbye's own result is ignored, as the command has failed already.
int failAndEnd(LinkSession& session, std::ostream& err, const std::string& message) {
    err << "mivo-cli: " << message << '\n';
    session.endLink();
    return kExitFailure;
}

int runSet(const CliArgs& args, std::ostream& out, std::ostream& err) {
    const auto device = args.option("--port");
    if (!device) {
        return usageError(args, err);
    }
    // Everything that can be refused from the command line alone is settled before the log or the
    // port is opened.
    int exitCode = kExitOk;
    const auto changes = readChanges(args, err, exitCode);
    if (!changes) {
        return exitCode;
    }
    CommandLog log;
    if (!log.open(args, err)) {
        return kExitFailure;
    }
    const auto app = ensureCoreApplication();
    WriteShield shield;
    // The lambda lets every early return still pass through the log's close and the shield's
    // lowering below. It also ends the session's life before the log it writes to is closed.
    const int result = [&] {
        LinkSession session(PortDirectory({*device}, PortDirectory::SystemPorts::Exclude),
                            LinkSession::kDefaultLimit, log.get());
        // Defaults give the image defined content before the read fills it.
        ParameterImage processor;
        processor.ResetToDefaults();
        const LinkResult read = session.readLinked(processor);
        if (!read.ok) {
            err << "mivo-cli: " << read.message << '\n';
            return kExitFailure;
        }
        // The read the set needs anyway is the setting it replaces.
        if (!args.flag("--no-backup") &&
            !keepSnapshot(*device, SnapshotKind::BeforeWrite, processor, err)) {
            return failAndEnd(session, err,
                              "the setting before the set could not be kept; nothing was sent");
        }

        // Every change by the page's rules, in the order given, before any frame goes out: a
        // refused one stops them all.
        ParameterImage expected = processor;
        FieldEditor editor(expected);
        std::vector<std::string> frames;
        // What the processor must hold afterwards: the fields given and the main levels their
        // maximums pulled (whose frames went out too).
        std::vector<const FieldInfo*> checked;
        // Changes build on each other: each is judged with the earlier ones already made, so their
        // order can matter.
        for (const Change& c : *changes) {
            if (!read.extension && inExtensionBlock(*c.field)) {
                return failAndEnd(session, err,
                                  "set " + describe(c) +
                                      ": the processor has no extension block, so the other "
                                      "values of the band are unknown; nothing was sent");
            }
            const EditOutcome edit = editor.set(c.field->offset, c.code);
            if (!edit.accepted) {
                return failAndEnd(session, err,
                                  "set " + describe(c) + ": " + edit.refusal +
                                      "; nothing was sent");
            }
            // One change can yield several frames; they are sent in the order collected.
            frames.insert(frames.end(), edit.frames.begin(), edit.frames.end());
            checked.push_back(c.field);
            for (const std::size_t tied : edit.tied) {
                if (tied == layout::kMicMainLevel || tied == layout::kMusMainLevel) {
                    checked.push_back(&fieldAt(tied));
                }
            }
        }
        // Live frames get no reply: a link lost before the goodbye may have taken any of them
        // with it.
        const std::string mayNotHaveArrived =
            "; the frames of " + fieldNames(checked) + " may not have arrived";
        // Raised only now, since up to this point an interrupt leaves the processor's setting as
        // it was.
        shield.raise();
        for (const std::string& frame : frames) {
            if (!session.sendLive(frame)) {
                return failAndEnd(session, err,
                                  "the link failed while sending " + frame + mayNotHaveArrived);
            }
        }

        // With --no-verify this stays the expected image, so the history and the printout show
        // what was sent, not what was read.
        ParameterImage shown = expected;
        const Language language = *cliLanguage(args);
        bool verified = true;
        if (!args.flag("--no-verify")) {
            // A second image, so that `expected` stays intact for the comparison.
            ParameterImage back = expected;
            const LinkResult again = session.readLinked(back);
            if (!again.ok) {
                err << "mivo-cli: reading the setting back failed: " << again.message << '\n';
                return kExitFailure;
            }
            std::vector<const FieldInfo*> reported;
            for (const FieldInfo* field : checked) {
                const std::size_t at = field->offset;
                // A field given twice is compared once, against its last value: after "A 1 A 2"
                // the image expects 2.
                if (std::find(reported.begin(), reported.end(), field) != reported.end()) {
                    continue;
                }
                reported.push_back(field);
                // Tested before the values, because without that block in the answer a comparison
                // would prove nothing about the field.
                if (!again.extension && inExtensionBlock(*field)) {
                    err << "mivo-cli: " << field->name
                        << " cannot be checked: the processor sent no extension block\n";
                    verified = false;
                } else if (back[at] != expected[at]) {
                    // The int() makes a byte-sized code print as a number, not as a character.
                    err << "mivo-cli: " << field->name << " holds " << int(back[at]) << " ("
                        << shownFieldText(*field, back[at], language) << ") after the set, not "
                        << int(expected[at]) << " ("
                        << shownFieldText(*field, expected[at], language) << ")\n";
                    // A mismatch does not stop the loop: all wrong fields are reported, and the
                    // history and printout still follow.
                    verified = false;
                }
            }
            shown = back;
        }
        // A lost link fails the command even after a good read-back, and skips the history and the
        // printout. A goodbye merely not taken is only reported.
        if (!session.endLink()) {
            if (session.lost()) {
                err << "mivo-cli: the link was lost before its goodbye" << mayNotHaveArrived
                    << '\n';
                return kExitFailure;
            }
            err << "mivo-cli: the processor did not take its goodbye\n";
        }
        // Kept even with --no-backup, which covers only the snapshot before the write. Its result
        // is not used, as the set is already done.
        keepSnapshot(*device, SnapshotKind::Write, shown, err);
        for (const Change& c : *changes) {
            printField(out, *c.field, shown[c.field->offset], language);
        }
        return verified ? kExitOk : kExitFailure;
    }();
    log.close(err);
    // A noted interrupt decides the exit status, whatever the result was. The extra message comes
    // only after a success, since a failure has printed its own.
    const int interrupted = shield.lower();
    if (interrupted != 0) {
        if (result == kExitOk) {
            err << kInterruptedAfterWrite;
        }
        return interrupted;
    }
    return result;
}

} // namespace

// The first list names the options that take a value, the last one the plain flags; a new option
// must go in the matching list and in the usage text.
Command setCommand() {
    return {"set",
            "set --port DEVICE [--text] [--lang en|zh] [--no-verify] [--no-backup] [--log FILE] "
            "FIELD VALUE [FIELD VALUE]...",
            {"--port", "--log", "--lang"},
            runSet,
            "change single fields live by the rules of the page that owns each, then read back "
            "and check them; VALUE is the code, or with --text the text the console shows (in "
            "either language). What the processor held is kept in its history first, unless "
            "--no-backup",
            {"--text", "--no-verify", "--no-backup"}};
}

} // namespace mivo::cli
