/*
 * Turns hand-built RoomReport values into an exit status, a JSON report, a text table and progress
 * lines, and checks each result. The room helper supplies the reports, and a test then sets the
 * further fields it needs. Output goes to string streams or returned strings and is compared as
 * text, so spacing, quoting and escaping are part of what is pinned here.
 */
#include "venue/RoomReport.h"
#include "model/FieldTable.h"

#include <gtest/gtest.h>

#include <sstream>

namespace mivo {
namespace {

// Fills in just name, port and outcome; a test that needs differences, a message or timing sets
// them on the returned copy.
RoomReport room(const char* name, RoomOutcome outcome) {
    RoomReport r;
    r.room = name;
    r.port = "/dev/ttyUSB0";
    r.outcome = outcome;
    return r;
}

// For Check, a failed or unreached room gives 2 even beside a differing one, a difference alone
// gives 1, and an empty list gives 0. The other actions shown give 1 as soon as one room falls
// short.
TEST(VenueExitStatus, CheckAsDiffAndTheOthersAllOrNothing) {
    using O = RoomOutcome;
    const struct {
        VenueAction action;
        std::vector<O> outcomes;
        int status;
    } cases[] = {
        {VenueAction::Check, {O::Matches, O::Matches}, 0},
        {VenueAction::Check, {O::Matches, O::Differs}, 1},
        {VenueAction::Check, {O::Failed, O::Differs}, 2},
        {VenueAction::Check, {O::Differs, O::NotReached}, 2},
        {VenueAction::Check, {}, 0},
        {VenueAction::Write, {O::Verified, O::AlreadyMatching}, 0},
        {VenueAction::Write, {O::Verified, O::Stopped}, 1},
        {VenueAction::Write, {O::Verified, O::Failed}, 1},
        {VenueAction::Status, {O::Answers, O::NoAnswer}, 1},
        {VenueAction::Backup, {O::BackedUp, O::BackedUp}, 0},
        {VenueAction::Backup, {O::BackedUp, O::NotReached}, 1},
    };
    for (const auto& c : cases) {
        std::vector<RoomReport> rooms;
        for (const O o : c.outcomes) {
            rooms.push_back(room("R", o));
        }
        EXPECT_EQ(venueExitStatus(c.action, rooms), c.status)
            << venueActionName(c.action) << " with " << c.outcomes.size() << " rooms";
    }
}

TEST(RoomReportOutput, JsonKeepsAnyNameValidAndTheTableAlignsWideNames) {
    RoomReport vip = room("贵宾 \"1\"\\", RoomOutcome::Differs);
    vip.answered = true;
    const FieldInfo* level = findField("micMainLevel");
    ASSERT_NE(level, nullptr);
    // The order is field, device value, preset value: 21 must come out as "device" and 39 as
    // "preset".
    vip.differences.push_back({level, 21, 39});
    vip.message = "line one\nline two\t\x01";
    std::ostringstream json;
    printReportJson(json, "KTV", VenueAction::Check, {vip}, false);
    EXPECT_NE(json.str().find("\"room\": \"贵宾 \\\"1\\\"\\\\\""), std::string::npos) << json.str();
    EXPECT_NE(json.str().find("\"extension\": true"), std::string::npos) << json.str();
    EXPECT_NE(json.str().find("\"message\": \"line one\\nline two\\t\\u0001\""), std::string::npos)
        << json.str();
    EXPECT_NE(json.str().find("{\"offset\": 59, \"field\": \"micMainLevel\", \"device\": 21, "
                              "\"preset\": 39, \"deviceText\": \"21\", \"presetText\": \"39\"}"),
              std::string::npos)
        << json.str();

    std::ostringstream table;
    const RoomReport wide = room("贵宾", RoomOutcome::Matches);
    const RoomReport narrow = room("A0001", RoomOutcome::Matches);
    printReportTable(table, VenueAction::Check, {wide, narrow});
    std::istringstream lines(table.str());
    std::string head, first, second;
    std::getline(lines, head);
    std::getline(lines, first);
    std::getline(lines, second);
    // Two wide characters take the columns of four narrow ones.
    EXPECT_EQ(first.find("/dev"), std::string("贵宾").size() + 3) << table.str();
    // A0001 fills five columns and two spaces follow, so its port starts at byte 7. The wide name
    // is six bytes but four columns, so it gets one space of padding plus the gap of two: the 3
    // added above.
    EXPECT_EQ(second.find("/dev"), 7u) << table.str();
    EXPECT_EQ(head.find("EXTENSION"), std::string::npos);
}

TEST(RoomReportOutput, ProgressLineSaysWhatBecameOfTheRoom) {
    RoomReport r = room("A01", RoomOutcome::Failed);
    // The progress line keeps the message up to its newline; the busy port on the second line must
    // not appear.
    r.message = "the read failed: Device Not Found!....\n/dev/ttyS0: busy";
    r.seconds = 0.31;
    r.snapshotFailures = {"cannot keep a snapshot in /h/A01: full"};
    EXPECT_EQ(progressLine(r), "A01: failed: the read failed: Device Not Found!.... (0.3 s)\n"
                               "A01: warning: cannot keep a snapshot in /h/A01: full");
    // An unreached room gets no time in brackets.
    EXPECT_EQ(progressLine(room("B02", RoomOutcome::NotReached)), "B02: not reached");
}

// A name from the venue file cannot drive the terminal or break a line of the text report.
TEST(RoomReportOutput, ControlCharactersInNamesAreShownEscaped) {
    RoomReport r = room("A\x1b[2J\n1\xc2\x9b", RoomOutcome::Differs);
    r.port = "/dev/tty\x07";
    r.differences.push_back({findField("micMainLevel"), 21, 39});
    EXPECT_EQ(progressLine(r), "A\\x1b[2J\\x0a1\\u009b: differs in 1 fields (0.0 s)");
    std::ostringstream table;
    printReportTable(table, VenueAction::Check, {r});
    EXPECT_NE(table.str().find("A\\x1b[2J\\x0a1\\u009b  /dev/tty\\x07  differs"), std::string::npos)
        << table.str();
    EXPECT_NE(table.str().find("\nA\\x1b[2J\\x0a1\\u009b:\n  59\tmicMainLevel"), std::string::npos)
        << table.str();
    // Newline is left out of this list because the table ends its own lines with it.
    for (const char control : {'\x1b', '\x07'}) {
        EXPECT_EQ(table.str().find(control), std::string::npos);
    }
}

} // namespace
} // namespace mivo
