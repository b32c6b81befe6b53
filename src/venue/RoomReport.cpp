/*
 * Turns the results of a run over a venue's rooms into an exit status, progress lines, a table and
 * JSON. The functions only read the finished RoomReport values they are given, and the outputs
 * share their wording through roomOutcomeText and textOf. Room names reach the terminal through
 * printableText, while the JSON has its strings quoted by jsonString. differingFields compares two
 * parameter images and gives the kind of list that the progress line counts and the table and JSON
 * print.
 */
#include "venue/RoomReport.h"

#include "model/DisplayTexts.h"
#include "model/JsonText.h"
#include "presets/NativeFile.h"
#include "venue/PrintableText.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace mivo {
namespace {

// The index is the VenueAction value, so the order must follow the enum; both name lookups below
// rely on it.
constexpr std::array<std::string_view, 4> kActionNames = {"status", "backup", "check", "write"};

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

// Columns on a terminal: East Asian wide characters take two.
std::size_t displayWidth(std::string_view utf8) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 1;
        char32_t code = c;
        // The lead byte gives the length and the top bits of the code. E5 AE A4 is three bytes
        // long: E5 leaves 5, and two steps of six bits make it U+5BA4, which falls in a wide range
        // and counts as two columns.
        if (c >= 0xF0) {
            length = 4;
            code = c & 0x07;
        } else if (c >= 0xE0) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xC0) {
            length = 2;
            code = c & 0x1F;
        }
        // The bound on i + k keeps a character cut off at the end from reading past the text.
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        const bool wide =
            (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
            (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
            (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
            (code >= 0xFFE0 && code <= 0xFFE6) || code >= 0x20000;
        width += wide ? 2 : 1;
        i += length;
    }
    return width;
}

// The width is a minimum: a longer text is written whole and gets no blanks.
void pad(std::ostream& out, std::string_view text, std::size_t width) {
    out << text;
    for (std::size_t w = displayWidth(text); w < width; ++w) {
        out << ' ';
    }
}

std::string textOf(const FieldTextOf& text, const FieldInfo& field, std::uint8_t code) {
    // An empty `text`, the printers' default, falls back to the model's own fieldText.
    return text ? text(field, code) : fieldText(field, code);
}

// An outcome not listed here counts as not ended as asked, which also holds for one added to the
// enum later.
bool endedAsAsked(RoomOutcome outcome) {
    switch (outcome) {
    case RoomOutcome::Answers:
    case RoomOutcome::BackedUp:
    case RoomOutcome::Matches:
    case RoomOutcome::Verified:
    case RoomOutcome::AlreadyMatching:
        return true;
    default:
        return false;
    }
}

} // namespace

// The at() throws for a value that has no name instead of reading past the array.
std::string_view venueActionName(VenueAction action) {
    return kActionNames.at(static_cast<std::size_t>(action));
}

// The match is exact, case included: "Status" gives none.
std::optional<VenueAction> venueActionByName(std::string_view name) {
    for (std::size_t i = 0; i < kActionNames.size(); ++i) {
        if (kActionNames[i] == name) {
            return static_cast<VenueAction>(i);
        }
    }
    return std::nullopt;
}

// These words also go into the JSON's "outcome", so rewording one changes what a script reading
// the report sees. The switch has no default, which lets a compiler warn about an outcome without
// a text; the return after it covers values outside the enum.
std::string_view roomOutcomeText(RoomOutcome outcome) {
    switch (outcome) {
    case RoomOutcome::Answers:
        return "answers";
    case RoomOutcome::NoAnswer:
        return "no answer";
    case RoomOutcome::BackedUp:
        return "backed up";
    case RoomOutcome::Matches:
        return "matches";
    case RoomOutcome::Differs:
        return "differs";
    case RoomOutcome::Verified:
        return "written and verified";
    case RoomOutcome::AlreadyMatching:
        return "already matching";
    case RoomOutcome::Failed:
        return "failed";
    case RoomOutcome::Stopped:
        return "stopped before writing";
    case RoomOutcome::NotReached:
        return "not reached";
    }
    return "failed";
}

std::vector<FieldDifference> differingFields(const ParameterImage& device,
                                             const ParameterImage& preset, bool extension) {
    std::vector<FieldDifference> differences;
    for (const FieldInfo& f : FieldTable()) {
        // Extension fields are skipped one by one rather than ending the loop, so the table need
        // not be sorted by offset.
        if (!extension && f.offset >= layout::kExtensionBlockOffset) {
            continue;
        }
        if (device[f.offset] != preset[f.offset]) {
            // The entry points to the table's field and does not copy it, but it holds both codes
            // by value.
            differences.push_back({&f, device[f.offset], preset[f.offset]});
        }
    }
    return differences;
}

int venueExitStatus(VenueAction action, const std::vector<RoomReport>& rooms) {
    // Status 2 outranks 1, whatever the order of the rooms: Differs, Failed, Differs goes 1, 2 and
    // stays 2 through the std::max. With no rooms the status is 0.
    if (action == VenueAction::Check) {
        int status = 0;
        for (const RoomReport& r : rooms) {
            if (r.outcome == RoomOutcome::Differs) {
                status = std::max(status, 1);
            } else if (r.outcome != RoomOutcome::Matches) {
                status = 2;
            }
        }
        return status;
    }
    // An empty list gives 0 here too, as std::all_of is true for it.
    return std::all_of(rooms.begin(), rooms.end(),
                       [](const RoomReport& r) { return endedAsAsked(r.outcome); })
               ? 0
               : 1;
}

std::string progressLine(const RoomReport& room) {
    const std::string name = printableText(room.room);
    std::string line = name + ": " + std::string(roomOutcomeText(room.outcome));
    if (room.outcome == RoomOutcome::Differs) {
        line += " in " + std::to_string(room.differences.size()) + " fields";
    }
    // In a message without a line break, find gives npos and substr takes all of it.
    if (!room.message.empty()) {
        // The first line only: a failure may go on to explain each device.
        line += ": " + room.message.substr(0, room.message.find('\n'));
    }
    // A room that was not reached has no running time to tell.
    if (room.outcome != RoomOutcome::NotReached) {
        line += " (" + seconds(room.seconds) + ")";
    }
    // Each warning is a line of its own and repeats the room's name, so that it can be read apart
    // from the line above. Warnings appear whatever the outcome was.
    for (const std::string& failure : room.snapshotFailures) {
        line += "\n" + name + ": warning: " + failure;
    }
    return line;
}

void printReportTable(std::ostream& out, VenueAction action, const std::vector<RoomReport>& rooms,
                      const FieldTextOf& text) {
    static constexpr std::array<std::string_view, 5> kHeads = {"ROOM", "PORT", "OUTCOME",
                                                               "EXTENSION", "TIME"};
    const bool status = action == VenueAction::Status;
    // Four widths for five heads: the time comes last and needs no padding. They start at the
    // heads' own lengths, which is enough for the extension column, as "yes", "no" and "-" are all
    // shorter than its head.
    std::array<std::size_t, 4> width = {kHeads[0].size(), kHeads[1].size(), kHeads[2].size(),
                                        kHeads[3].size()};
    for (const RoomReport& r : rooms) {
        // Measured on the escaped text, the one printed below; an escape character in a name takes
        // the four columns of "\x1b".
        width[0] = std::max(width[0], displayWidth(printableText(r.room)));
        width[1] = std::max(width[1], displayWidth(printableText(r.port)));
        // The outcome texts are plain ASCII, so their size is their width.
        width[2] = std::max(width[2], roomOutcomeText(r.outcome).size());
    }
    for (std::size_t i = 0; i < 4; ++i) {
        // Index 3 is the extension column, which only a status report has; the rows below leave it
        // out under the same condition.
        if (i != 3 || status) {
            pad(out, kHeads[i], width[i] + 2);
        }
    }
    out << kHeads[4] << '\n';
    for (const RoomReport& r : rooms) {
        pad(out, printableText(r.room), width[0] + 2);
        pad(out, printableText(r.port), width[1] + 2);
        pad(out, roomOutcomeText(r.outcome), width[2] + 2);
        if (status) {
            // `extension` is true by default and means nothing until the room has answered, hence
            // the "-".
            pad(out, !r.answered ? "-" : r.extension ? "yes" : "no", width[3] + 2);
        }
        out << (r.outcome == RoomOutcome::NotReached ? "-" : seconds(r.seconds)) << '\n';
    }
    // Under the table, what each room needs said: differing fields in diff's columns (offset,
    // name, device, preset) followed by show's texts of both, failures, kept snapshots' trouble.
    for (const RoomReport& r : rooms) {
        if (r.differences.empty() && r.message.empty() && r.snapshotFailures.empty()) {
            continue;
        }
        out << '\n' << printableText(r.room) << ":";
        // The message is given whole here, unlike in the progress line, which stops at its first
        // line break.
        if (!r.message.empty()) {
            out << ' ' << r.message;
        }
        out << '\n';
        for (const FieldDifference& d : r.differences) {
            // The casts make the codes print as numbers; a stream would write a std::uint8_t as a
            // character.
            out << "  " << int(d.field->offset) << '\t' << d.field->name << '\t' << int(d.device)
                << '\t' << int(d.preset) << '\t' << textOf(text, *d.field, d.device) << '\t'
                << textOf(text, *d.field, d.preset) << '\n';
        }
        for (const std::string& failure : r.snapshotFailures) {
            out << "  warning: " << failure << '\n';
        }
    }
}

void printReportJson(std::ostream& out, std::string_view venue, VenueAction action,
                     const std::vector<RoomReport>& rooms, bool stopped, const FieldTextOf& text) {
    out << "{\"venue\": " << jsonString(venue)
        << ", \"action\": " << jsonString(venueActionName(action))
        << ", \"stopped\": " << (stopped ? "true" : "false") << ", \"rooms\": [";
    // The first room gets only a line break and each later one a comma before it, so an empty list
    // still closes as valid JSON.
    const char* roomSep = "\n  ";
    for (const RoomReport& r : rooms) {
        // "extension" has three values: null for a room that did not answer, so that the field's
        // default of true is not taken for a finding.
        out << roomSep << "{\"room\": " << jsonString(r.room)
            << ", \"port\": " << jsonString(r.port)
            << ", \"outcome\": " << jsonString(roomOutcomeText(r.outcome))
            << ", \"message\": " << jsonString(r.message) << ", \"extension\": "
            << (!r.answered   ? "null"
                : r.extension ? "true"
                              : "false")
            << ", \"writeBegan\": " << (r.writeBegan ? "true" : "false") << ", \"seconds\": ";
        char secs[32];
        // Formatted apart from the stream, so that its precision settings do not matter: 3.25
        // gives 3.250.
        std::snprintf(secs, sizeof secs, "%.3f", r.seconds);
        out << secs << ", \"differences\": [";
        // One separator serves the three lists of a room and must be set back to empty before
        // each, or a list would open with a comma.
        const char* sep = "";
        for (const FieldDifference& d : r.differences) {
            out << sep << "{\"offset\": " << int(d.field->offset)
                << ", \"field\": " << jsonString(d.field->name) << ", \"device\": " << int(d.device)
                << ", \"preset\": " << int(d.preset)
                << ", \"deviceText\": " << jsonString(textOf(text, *d.field, d.device))
                << ", \"presetText\": " << jsonString(textOf(text, *d.field, d.preset)) << "}";
            sep = ", ";
        }
        out << "], \"snapshots\": [";
        sep = "";
        for (const auto& file : r.snapshots) {
            // The path is turned into UTF-8 first, since a path's native encoding differs between
            // platforms.
            out << sep << jsonString(native::utf8Name(file));
            sep = ", ";
        }
        out << "], \"snapshotFailures\": [";
        sep = "";
        for (const std::string& failure : r.snapshotFailures) {
            out << sep << jsonString(failure);
            sep = ", ";
        }
        out << "]}";
        roomSep = ",\n  ";
    }
    out << "\n]}\n";
}

} // namespace mivo
