/*
 * Runs the write of one processor as a venue of a single room, so that snapshots, the write and
 * the optional read back go through VenueRunner. The plain variant turns a device name into a room
 * and hands it on; the room variant fills in the runner's options and returns the one report.
 * explainRoom later turns such a report into messages.
 */
#include "cli/Commands.h"
#include "cli/LinkSupport.h"

#include "rooms/HistoryLocation.h"
#include "rooms/VenueRunner.h"

namespace mivo::cli {

SnapshotStore historyStore(const std::filesystem::path& folder) {
    return SnapshotStore(folder.empty() ? defaultHistoryFolder() : folder);
}

RoomReport writeKeepingHistory(const std::string& device, const ParameterImage& image, bool backup,
                               bool verify, FrameLog* log, std::function<void()> firstBlockSent) {
    VenueRoom room;
    room.name = device;
    // The port doubles as the room's name, so the history is filed under the port.
    room.port = device;
    return writeRoomKeepingHistory(room, {}, image, backup, verify, log, std::move(firstBlockSent));
}

RoomReport writeRoomKeepingHistory(const VenueRoom& target, const std::filesystem::path& folder,
                                   const ParameterImage& image, bool backup, bool verify,
                                   FrameLog* log, std::function<void()> firstBlockSent) {
    const SnapshotStore store = historyStore(folder);
    VenueRoom room;
    room.name = target.name;
    room.port = target.port;
    // Of the caller's room just the name and port are taken over; what is sent is the image passed
    // in.
    room.presetImage = image;
    VenueRunner::Options options;
    options.room.action = VenueAction::Write;
    options.room.force = true;
    options.room.backup = backup;
    options.room.verify = verify;
    // The runner receives the address of a local, so the store has to outlive the run.
    options.room.store = &store;
    options.room.log = log;
    options.room.firstBlockSent = std::move(firstBlockSent);
    VenueRunner runner(options);
    return runner.run({&room}).front();
}

void explainRoom(const RoomReport& report, std::ostream& err, Language language) {
    for (const std::string& failure : report.snapshotFailures) {
        err << "mivo-cli: warning: " << failure << '\n';
    }
    if (report.outcome == RoomOutcome::Failed) {
        err << "mivo-cli: " << report.message << '\n';
        for (const FieldDifference& d : report.differences) {
            printDifference(err, *d.field, d.device, d.preset, language);
        }
    }
}

} // namespace mivo::cli
