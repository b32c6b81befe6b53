#include "cli/Commands.h"
#include "cli/LinkSupport.h"
#include "cli/WriteShield.h"

#include "model/ParameterImage.h"
#include "presets/NativeFile.h"
#include "venue/VenueFile.h"

#include <QCoreApplication>

namespace mivo::cli {
namespace {

constexpr const char* kHistoryUsage = "history [--port DEVICE | --room ROOM --venue VENUE]";
constexpr const char* kRestoreUsage = "restore SNAPSHOT --port DEVICE [--no-backup] [--log FILE]";

int runHistory(const CliArgs& args, std::ostream& out, std::ostream& err) {
    const auto port = args.option("--port");
    const auto room = args.option("--room");
    const auto venueFile = args.option("--venue");
    if (!args.positional.empty() ||
        port.has_value() == (room.has_value() || venueFile.has_value()) ||
        room.has_value() != venueFile.has_value()) {
        err << "usage: mivo-cli " << kHistoryUsage << '\n';
        return kExitUsage;
    }
    const auto app = ensureCoreApplication();
    std::filesystem::path folder;
    std::string device;
    if (port) {
        device = *port;
    } else {
        const VenueLoaded loaded = loadVenue(native::pathFromUtf8(*venueFile));
        if (!loaded.venue) {
            err << "mivo-cli: " << loaded.error << '\n';
            return kExitFailure;
        }
        std::vector<const VenueRoom*> rooms;
        std::string error;
        if (room->empty() || room->find(',') != std::string::npos ||
            !selectRooms(*loaded.venue, *room, rooms, error)) {
            err << "mivo-cli: " << (error.empty() ? "name one room" : error) << '\n';
            return kExitUsage;
        }
        folder = loaded.venue->history;
        device = *room;
    }
    const SnapshotStore store = historyStore(folder);
    const std::vector<Snapshot> snapshots = store.list(device);
    if (snapshots.empty()) {
        err << "mivo-cli: no snapshots of " << device << " in "
            << native::utf8Name(store.folderFor(device)) << '\n';
    }
    for (const Snapshot& s : snapshots) {
        out << s.time << '\t' << snapshotKindName(s.kind) << '\t' << native::utf8Name(s.file)
            << '\n';
    }
    return kExitOk;
}

int runRestore(const CliArgs& args, std::ostream& out, std::ostream& err) {
    const auto device = args.option("--port");
    if (!device || args.positional.size() != 1) {
        err << "usage: mivo-cli " << kRestoreUsage << '\n';
        return kExitUsage;
    }
    ParameterImage image;
    if (!loadPresetForCli(args.positional[0], image, err)) {
        return kExitFailure;
    }
    CommandLog log;
    if (!log.open(args, err)) {
        return kExitFailure;
    }
    const auto app = ensureCoreApplication();
    WriteShield shield;
    const RoomReport report = writeKeepingHistory(*device, image, !args.flag("--no-backup"), true,
                                                  log.get(), [&shield] { shield.raise(); });
    log.close(err);
    const int interrupted = shield.lower();
    explainRoom(report, err);
    if (report.outcome != RoomOutcome::Verified) {
        return interrupted != 0 ? interrupted : kExitFailure;
    }
    out << "restored and verified: " << args.positional[0] << '\n';
    if (!report.extension) {
        err << "note: the processor has no extension block; the microphone tone bands were not "
               "restored\n";
    }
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
         kHistoryUsage,
         {"--port", "--room", "--venue"},
         runHistory,
         "list the snapshots kept of a device or of a venue's room, newest first: UTC time, "
         "what happened (read, write, before-write) and the file, tab-separated"},
        {"restore",
         kRestoreUsage,
         {"--port", "--log"},
         runRestore,
         "write a snapshot (or any preset) back into the processor and verify it by reading "
         "back, after keeping what it held unless --no-backup",
         {"--no-backup"}},
    };
    return commands;
}

} // namespace mivo::cli
