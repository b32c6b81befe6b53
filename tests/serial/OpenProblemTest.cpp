/*
 * Checks how failures to open a serial port become advice for the user. The table test feeds
 * hand-built problems to explainOpenProblems and compares whole texts, so wording, grouping and
 * line order are all fixed here. The later tests start from real paths: diagnoseOpenFailure turns
 * a path and a permission flag into an optional problem, which then goes through the same
 * explaining step.
 */
#include "serial/OpenProblem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mivo {
namespace {

// Fills OpenProblem by position, so a change to the order of its fields has to be carried over
// here. The defaults describe the common case: the group has access and the user has not joined
// it.
OpenProblem refused(const char* device, const char* group, bool groupMayOpen = true,
                    bool joined = false) {
    return {OpenProblem::Kind::Refused, device, group, groupMayOpen, joined, "", {}};
}
// A busy port needs no advice on groups, so the group stays empty.
OpenProblem busy(const char* device) {
    return {OpenProblem::Kind::Busy, device, "", true, false, "", {}};
}

// Problems with the same cause and the same group share one sentence, and each device is named
// once in it. Sentences are joined by a newline without one at the end, and they follow the first
// appearance of their cause: busy, dialout, busy, tty gives three lines, with both busy devices in
// the first.
TEST(OpenProblemTest, ExplainsEachCauseOncePerGroupOfDevices) {
    const struct {
        const char* name;
        std::vector<OpenProblem> problems;
        std::string text;
    } cases[] = {
        {"none", {}, ""},
        {"one refused",
         {refused("/dev/ttyUSB0", "dialout")},
         "The serial device /dev/ttyUSB0 exists, but your user may not open it. It belongs to the "
         "group \"dialout\": add your user to that group (sudo usermod -aG dialout $USER), then "
         "log out and in again."},
        {"two refused by one group, one of them twice (a rescan)",
         {refused("/dev/ttyS0", "dialout"), refused("/dev/ttyUSB0", "dialout"),
          refused("/dev/ttyS0", "dialout")},
         "The serial devices /dev/ttyS0 and /dev/ttyUSB0 exist, but your user may not open them. "
         "They belong to the group \"dialout\": add your user to that group (sudo usermod -aG "
         "dialout $USER), then log out and in again."},
        {"joined the group after logging in",
         {refused("/dev/ttyACM0", "uucp", true, true)},
         "The serial device /dev/ttyACM0 belongs to the group \"uucp\", which your user has "
         "joined since this session started: log out and in again to use it."},
        {"the group may not open it either",
         {refused("/dev/ttyUSB1", "root", false)},
         "The serial device /dev/ttyUSB1 exists, but your user may not open it, and its "
         "permissions give its group \"root\" no access either: ask the system's administrator "
         "for access."},
        {"busy",
         {busy("/dev/ttyUSB0")},
         "The serial device /dev/ttyUSB0 is in use by another program: close that program and "
         "try again."},
        {"three causes, in the order met",
         {busy("/dev/ttyUSB2"), refused("/dev/ttyS0", "dialout"), busy("/dev/ttyUSB3"),
          refused("/dev/ttyS1", "tty")},
         "The serial devices /dev/ttyUSB2 and /dev/ttyUSB3 are in use by other programs: close "
         "them and try again.\n"
         "The serial device /dev/ttyS0 exists, but your user may not open it. It belongs to the "
         "group \"dialout\": add your user to that group (sudo usermod -aG dialout $USER), then "
         "log out and in again.\n"
         "The serial device /dev/ttyS1 exists, but your user may not open it. It belongs to the "
         "group \"tty\": add your user to that group (sudo usermod -aG tty $USER), then log out "
         "and in again."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(explainOpenProblems(c.problems), c.text) << c.name;
    }
}

// A path that does not exist gives an empty result whichever way the permission flag is set.
TEST(OpenProblemTest, AMissingDeviceIsNoProblemToExplain) {
    EXPECT_FALSE(diagnoseOpenFailure("/dev/no-such-serial-device", true));
    EXPECT_FALSE(diagnoseOpenFailure("/dev/no-such-serial-device", false));
}

#ifndef _WIN32
// A path that is no serial device gets no advice on groups, whatever its permissions: the group
// of a disk grants raw access to it.
TEST(OpenProblemTest, WhatIsNoSerialDeviceIsSaidSoWithoutGroupAdvice) {
    namespace fs = std::filesystem;
    // The folder has the same name on each run, so remnants of a run that ended early are removed
    // before it is filled.
    const fs::path dir = fs::temp_directory_path() / "mivo-open-problem";
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is diagnosed.
    std::ofstream(dir / "file") << "x";
    const struct {
        std::string device;
        const char* nature;
    } cases[] = {
        {(dir / "folder").string(), "a folder"},
        {(dir / "file").string(), "a regular file"},
        {"/dev/null", "a device that is not a terminal"},
    };
    for (const auto& c : cases) {
        // The nature of the path decides before the permission flag does: both values must give
        // the same kind and the same text.
        for (const bool permission : {true, false}) {
            const auto problem = diagnoseOpenFailure(c.device, permission);
            // The optional is dereferenced below, so an empty one has to end the test here.
            ASSERT_TRUE(problem) << c.device;
            EXPECT_EQ(problem->kind, OpenProblem::Kind::NotSerial) << c.device;
            const std::string text = explainOpenProblems({*problem});
            EXPECT_EQ(text, c.device + " is " + c.nature + ", not a serial device.");
        }
    }
    // Without any permission bits the file still counts as a regular file, so its kind must come
    // from its type and not from an attempt to open it.
    fs::permissions(dir / "file", fs::perms::none);
    EXPECT_EQ(diagnoseOpenFailure((dir / "file").string(), true)->kind,
              OpenProblem::Kind::NotSerial);
    // Removing the file needs write access to its folder, not to the file itself, so the cleared
    // permissions do not hinder this.
    fs::remove_all(dir);
}
#endif

} // namespace
} // namespace mivo
