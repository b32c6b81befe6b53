/*
 * Lists the snapshots kept of a device and writes one back. Both commands first resolve their
 * options to a single target, a port or one venue room, and stop with the status that step chose
 * if it fails. A restore then loads the preset, opens the log and hands over to
 * writeRoomKeepingHistory, with a shield that is raised from inside that call and lowered once it
 * returns. Its exit status depends on verification and on whether an interrupt arrived meanwhile.
 */
#include "cli/Commands.h"
#include "cli/LinkSupport.h"
#include "cli/ShownTexts.h"
#include "cli/WriteShield.h"

#include "model/ParameterImage.h"
#include "presets/NativeFile.h"
#include "venue/PrintableText.h"
#include "venue/VenueFile.h"

#include <QCoreApplication>

#include <optional>

namespace mivo::cli {
namespace {

// The device whose history a command uses: a port, or one room of a venue (its port, and its
// history under its name in the venue's folder).
struct HistoryTarget {
    VenueRoom room;
    // Stays empty for a port; for a venue room it is the venue's history folder.
    std::filesystem::path folder;
};

// Nothing, after saying why, when the options do not name one port or one room of a venue;
// `status` is then the exit status.
std::optional<HistoryTarget> historyTarget(const CliArgs& args, std::ostream& err, int& status) {
    const auto port = args.option("--port");
    const auto room = args.option("--room");
    const auto venueFile = args.option("--venue");
    // Usage is the default status for the failures below; only a venue file that does not load
    // changes it.
    status = kExitUsage;
    // The first test refuses a port together with a venue option, and also none of the three; the
    // second refuses --room without --venue and the reverse. So --port alone passes, and so does
    // --room with --venue.
    if (port.has_value() == (room.has_value() || venueFile.has_value()) ||
        room.has_value() != venueFile.has_value()) {
        usageError(args, err);
        return std::nullopt;
    }
    HistoryTarget target;
    if (port) {
        // A port has no room name, so the device stands in as the name its history is filed under.
        target.room.name = *port;
        target.room.port = *port;
        return target;
    }
    const VenueLoaded loaded = loadVenue(native::pathFromUtf8(*venueFile));
    if (!loaded.venue) {
        err << "mivo-cli: " << loaded.error << '\n';
        status = kExitFailure;
        return std::nullopt;
    }
    std::vector<const VenueRoom*> rooms;
    std::string error;
    // selectRooms takes a comma-separated list, so "hall,foyer" is stopped before it gets there.
    // `error` is still empty in that case, and the fixed text is printed instead.
    if (room->empty() || room->find(',') != std::string::npos ||
        !selectRooms(*loaded.venue, *room, rooms, error)) {
        err << "mivo-cli: " << (error.empty() ? "name one room" : error) << '\n';
        return std::nullopt;
    }
    // Copied, because `rooms` points into the venue, which is gone when this function returns.
    target.room = *rooms.front();
    target.folder = loaded.venue->history;
    return target;
}

int runHistory(const CliArgs& args, std::ostream& out, std::ostream& err) {
    int status = kExitUsage;
    if (!args.positional.empty()) {
        return usageError(args, err);
    }
    const auto target = historyTarget(args, err, status);
    if (!target) {
        return status;
    }
    const auto app = ensureCoreApplication();
    const std::string& device = target->room.name;
    const SnapshotStore store = historyStore(target->folder);
    const std::vector<Snapshot> snapshots = store.list(device);
    // Having no snapshots is not a failure: the note goes to `err`, standard output stays empty
    // and the status is 0.
    if (snapshots.empty()) {
        err << "mivo-cli: no snapshots of " << printableText(device) << " in "
            << native::utf8Name(store.folderFor(device)) << '\n';
    }
    for (const Snapshot& s : snapshots) {
        out << s.time << '\t' << s.lastSeen << '\t' << snapshotKindName(s.kind) << '\t'
            << native::utf8Name(s.file) << '\n';
    }
    return kExitOk;
}

int runRestore(const CliArgs& args, std::ostream& out, std::ostream& err) {
    int status = kExitUsage;
    if (args.positional.size() != 1) {
        return usageError(args, err);
    }
    const auto target = historyTarget(args, err, status);
    if (!target) {
        return status;
    }
    ParameterImage image;
    // The snapshot is loaded before the log is opened or the processor contacted, so an unreadable
    // file changes nothing.
    if (!loadPresetForCli(args.positional[0], image, err)) {
        return kExitFailure;
    }
    CommandLog log;
    if (!log.open(args, err)) {
        return kExitFailure;
    }
    const auto app = ensureCoreApplication();
    WriteShield shield;
    // The shield is passed as a callback, so writeRoomKeepingHistory decides when it goes up. With
    // --no-backup the processor's earlier setting is not kept.
    const RoomReport report =
        writeRoomKeepingHistory(target->room, target->folder, image, !args.flag("--no-backup"),
                                true, log.get(), [&shield] { shield.raise(); });
    log.close(err);
    // Lowered before the outcome is examined, so both the failed and the verified path can return
    // the interrupt's status.
    const int interrupted = shield.lower();
    explainRoom(report, err, *cliLanguage(args));
    if (report.outcome != RoomOutcome::Verified) {
        return interrupted != 0 ? interrupted : kExitFailure;
    }
    out << "restored and verified: " << args.positional[0] << '\n';
    // The restore still counts as verified without an extension block, so this is a note and
    // leaves the status alone.
    if (!report.extension) {
        err << "note: the processor has no extension block; the microphone tone bands were not "
               "restored\n";
    }
    // The write was completed and verified despite the interrupt. The success line has been
    // printed, but the status still tells the calling shell about the interrupt.
    if (interrupted != 0) {
        err << kInterruptedAfterWrite;
        return interrupted;
    }
    return kExitOk;
}

} // namespace

const std::vector<Command>& historyCommands() {
    static const std::vector<Command> commands = {
        {"history",
         "history [--port DEVICE | --room ROOM --venue VENUE]",
         {"--port", "--room", "--venue"},
         runHistory,
         "list the snapshots kept of a device or of a venue's room, newest first: UTC time, "
         "UTC time last found on the processor, what happened (read, write, before-write) and "
         "the file, tab-separated"},
        {"restore",
         "restore SNAPSHOT (--port DEVICE | --room ROOM --venue VENUE) [--no-backup] "
         "[--lang en|zh] [--log FILE]",
         {"--port", "--room", "--venue", "--log", "--lang"},
         runRestore,
         "write a snapshot (or any preset) back into the processor of a port or of a venue's "
         "room and verify it by reading back, after keeping what it held (in that room's "
         "history) unless --no-backup",
         {"--no-backup"}},
    };
    return commands;
}

} // namespace mivo::cli
