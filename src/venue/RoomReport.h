#pragma once

#include "link/LinkFailure.h"
#include "model/DisplayTexts.h"
#include "model/FieldTable.h"
#include "model/ParameterImage.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

// What is done to every chosen room of a venue.
enum class VenueAction { Status, Backup, Check, Write };

std::string_view venueActionName(VenueAction action);
std::optional<VenueAction> venueActionByName(std::string_view name);

enum class RoomOutcome {
    Answers,         // status: the processor answered
    NoAnswer,        // status: it did not
    BackedUp,        // backup: read and kept
    Matches,         // check: holds its preset
    Differs,         // check: holds something else
    Verified,        // write: written, read back and found equal to the preset
    AlreadyMatching, // write: held its preset already, nothing was sent
    Failed,          // could not be read, written, verified or kept; the message says which
    Stopped,         // write: stopped by the user before its write began; nothing was written
    NotReached,      // stopped by the user before the room started
};

// "answers", "written and verified", "not reached" and so on: the words of the report.
std::string_view roomOutcomeText(RoomOutcome outcome);

// The step of a room whose link failed.
enum class RoomStep {
    None,
    Read,            // status, backup, check
    ReadBeforeWrite, // nothing was written
    Write,           // before its main block went out
    WriteMidway,     // after: the processor may hold a mix of the old and new setting
    ReadBack,        // written: the processor may hold part of its preset
};

// One field where the processor does not hold its preset.
struct FieldDifference {
    const FieldInfo* field = nullptr;
    std::uint8_t device = 0;
    std::uint8_t preset = 0;
};

// The fields where `device` differs from `preset`, in table order; the extension block only
// when the processor has one.
std::vector<FieldDifference> differingFields(const ParameterImage& device,
                                             const ParameterImage& preset, bool extension);

struct RoomReport {
    std::string room;
    std::string port;
    RoomOutcome outcome = RoomOutcome::NotReached;
    // Why it failed, or a note (no extension block); empty when there is nothing to add.
    std::string message;
    // A failed link, in kinds, for a front-end that words it in its own language: the step
    // and what became of the port.
    RoomStep failedStep = RoomStep::None;
    LinkFailure linkFailure;
    // Whether the processor has the extension block; known once it has been read.
    bool extension = true;
    bool answered = false;
    // A write went out to the processor: when the room is not verified, it may hold part of
    // its preset.
    bool writeBegan = false;
    std::vector<FieldDifference> differences;
    std::vector<std::filesystem::path> snapshots;
    // Snapshots that could not be kept, each with its reason.
    std::vector<std::string> snapshotFailures;
    double seconds = 0;
};

// The command's exit status: for check as diff's (0 all match, 1 any differs, 2 any could not
// be read); otherwise 0 when every room ended as asked, 1 when any did not.
int venueExitStatus(VenueAction action, const std::vector<RoomReport>& rooms);

// One line for stderr as a room ends: "A01: written and verified (3.2 s)".
std::string progressLine(const RoomReport& room);
// The summary table (for status with whether each processor has the extension block), then
// each room's differences and messages under it, the fields' texts as `text` gives them.
void printReportTable(std::ostream& out, VenueAction action, const std::vector<RoomReport>& rooms,
                      const FieldTextOf& text = {});
// The whole report as one JSON object.
void printReportJson(std::ostream& out, std::string_view venue, VenueAction action,
                     const std::vector<RoomReport>& rooms, bool stopped,
                     const FieldTextOf& text = {});

} // namespace mivo
