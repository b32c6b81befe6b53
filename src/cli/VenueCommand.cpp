/*
 * Runs one action, such as a check or a write, over the rooms of a venue file and reports on each.
 * The arguments, the file and the choice of rooms are all checked before any room is contacted. A
 * VenueRunner then does the work and calls back into this code as rooms end, when a write begins
 * and to ask whether it should stop. The reports it returns feed both the printed result and the
 * exit status.
 */
#include "cli/Commands.h"
#include "cli/LinkSupport.h"
#include "cli/ShownTexts.h"
#include "cli/WriteShield.h"

#include "presets/NativeFile.h"
#include "rooms/VenueRunner.h"
#include "venue/PrintableText.h"
#include "venue/VenueFile.h"

#include <QCoreApplication>

#include <algorithm>
#include <charconv>

namespace mivo::cli {
namespace {

int runVenue(const CliArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 2) {
        return usageError(args, err);
    }
    const auto action = venueActionByName(args.positional[0]);
    if (!action) {
        return usageError(args, err, "unknown venue command '" + args.positional[0] + "'");
    }
    const bool writing = *action == VenueAction::Write;
    if (!writing && (args.flag("--force") || args.flag("--no-backup"))) {
        return usageError(args, err, "--force and --no-backup go with venue write only");
    }
    // 0 stands for no --jobs given; a value from the user is at least 1.
    int jobs = 0;
    if (const auto text = args.option("--jobs")) {
        const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), jobs);
        // The whole text must be a number: "8x" parses as 8 but stops before the x and is refused,
        // as are "0", "+4" and a number too large for an int.
        if (ec != std::errc() || end != text->data() + text->size() || jobs < 1 ||
            jobs > VenueRunner::kMaxJobs) {
            return usageError(args, err,
                              "--jobs takes a number of rooms from 1 to " +
                                  std::to_string(VenueRunner::kMaxJobs));
        }
    }
    // check reports trouble as diff does.
    const int refused = *action == VenueAction::Check ? 2 : kExitFailure;

    const VenueLoaded loaded = loadVenue(native::pathFromUtf8(args.positional[1]));
    if (!loaded.venue) {
        err << "mivo-cli: " << loaded.error
            << "\nmivo-cli: the venue file is refused; nothing "
               "was sent\n";
        return refused;
    }
    // A reference into `loaded`, and the rooms chosen below point into the venue in turn, so
    // `loaded` has to live until the reports are printed.
    const Venue& venue = *loaded.venue;
    // Every room is chosen by leaving --rooms out: an empty list is more likely a script's
    // unset variable than a wish to reach them all.
    const auto roomList = args.option("--rooms");
    if (roomList && roomList->empty()) {
        return usageError(args, err, "--rooms names no room (leave it out for every room)");
    }
    std::vector<const VenueRoom*> rooms;
    std::string error;
    if (!selectRooms(venue, roomList.value_or(""), rooms, error)) {
        return usageError(args, err, error);
    }
    // Only these two actions need a preset. All chosen rooms are looked at before the first one
    // starts, so a gap in the last room cannot leave the others already written.
    if (*action == VenueAction::Check || writing) {
        for (const VenueRoom* room : rooms) {
            if (!room->presetImage) {
                err << "mivo-cli: " << native::utf8Name(venue.file) << ':' << room->line
                    << ": room '" << printableText(room->name) << "' names no preset to "
                    << venueActionName(*action) << "; nothing was sent\n";
                return refused;
            }
        }
    }

    const auto app = ensureCoreApplication();
    // The runner's options keep the address of the store and references to the shield and `told`.
    // All three are therefore declared before the runner and outlive it.
    const SnapshotStore store = historyStore(venue.history);
    // Ctrl-C while rooms run: the first asks them to stop as they safely can, a second stops at
    // once.
    WriteShield shield(WriteShield::Before::IsNoted);
    bool told = false;
    VenueRunner::Options options;
    options.room.action = *action;
    options.room.force = args.flag("--force");
    options.room.backup = !args.flag("--no-backup");
    options.room.store = &store;
    // The shield goes up with the first block sent, not at the start: until then no room has been
    // changed.
    options.room.firstBlockSent = [&shield] { shield.raise(); };
    options.jobs = jobs;
    // Flushed with each line, so progress shows as rooms end even when stderr goes to a file.
    options.roomEnded = [&err](const RoomReport& room) { err << progressLine(room) << std::endl; };
    options.stopRequested = [&] {
        const bool interrupted = WriteShield::interrupted();
        // The runner may ask many times; `told` keeps the message to one, while the answer stays
        // true for each later question.
        if (interrupted && !told) {
            told = true;
            err << "mivo-cli: stopping: no further room starts; a room being written finishes "
                   "its write and read-back"
                << std::endl;
        }
        return interrupted;
    };
    VenueRunner runner(options);
    const std::vector<RoomReport> reports = runner.run(rooms);
    // The returned status is not used here, unlike in set: the exit status comes from the rooms'
    // reports.
    shield.lower();

    const FieldTextOf texts = shownFieldTexts(*cliLanguage(args));
    // JSON carries the stop as a value inside it, so that the output stays one document; the table
    // gets a closing line instead.
    if (args.flag("--json")) {
        printReportJson(out, venue.name, *action, reports, runner.stopped(), texts);
    } else {
        printReportTable(out, *action, reports, texts);
        if (runner.stopped()) {
            // Counts only the rooms that never started, for example "5 of 12"; rooms that were cut
            // short have outcomes of their own in the table.
            const auto notReached =
                std::count_if(reports.begin(), reports.end(), [](const RoomReport& r) {
                    return r.outcome == RoomOutcome::NotReached;
                });
            out << "\nstopped by the user; " << notReached << " of " << reports.size()
                << " rooms not reached\n";
        }
    }
    return venueExitStatus(*action, reports);
}

} // namespace

const Command& venueCommand() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const Command command = {
        "venue",
        "venue status|backup|check|write VENUE [--rooms ROOM,...] [--jobs N] "
        "[--json] [--lang en|zh] [--force] [--no-backup]",
        {"--rooms", "--jobs", "--lang"},
        runVenue,
        "the same over every room of a venue file (or those named), all at once or --jobs at a "
        "time: status greets each processor; backup keeps each one's setting in its history; "
        "check compares each with its preset (exit as diff: 0 all match, 1 any differs, 2 any "
        "unread); write keeps each room's setting, writes its preset unless it already holds it "
        "(--force: always) and verifies it by reading back. A line per room on stderr as it "
        "ends, a table (or --json) on stdout",
        {"--json", "--force", "--no-backup"}};
    return command;
}

} // namespace mivo::cli
