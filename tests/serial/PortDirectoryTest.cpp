#include "serial/PortDirectory.h"
#include "serial/SerialOwner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace mivo {
namespace {

// The plain form is used up to COM9, and from COM10 on the name carries the device namespace
// prefix. The cases 9 and 10 sit on both sides of that limit.
TEST(WindowsDeviceName, ShortNameBelowTenDeviceNamespaceFromTen) {
    const std::pair<int, const char*> cases[] = {
        {1, "COM1"}, {9, "COM9"}, {10, "\\\\.\\COM10"}, {256, "\\\\.\\COM256"}};
    for (const auto& [n, name] : cases) {
        EXPECT_EQ(PortDirectory::windowsDeviceName(n), name) << n;
    }
}

// A port given as "com3" or "\\.\COM12" on Windows is the system's COM3 or COM12.
TEST(WindowsPortName, CaseAndDeviceNamespaceDoNotMatter) {
    const std::pair<const char*, const char*> cases[] = {
        {"COM3", "COM3"}, {"com3", "COM3"}, {"\\\\.\\COM12", "COM12"}, {"\\\\.\\com256", "COM256"}};
    for (const auto& [given, name] : cases) {
        EXPECT_EQ(PortDirectory::windowsPortName(given), name) << given;
    }
}

// The devices named on the command line, in their order, then the system's: the POSIX
// mapping. On Windows port n is always COMn and its existence is the system's port list, which a
// test cannot arrange without serial hardware.
#ifndef _WIN32
class PortDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of this process's own: ctest runs each case in a process of its own, in
        // parallel, and their fixtures may sit at the same address.
        ASSERT_TRUE(tempDir.isValid());
        dir = std::filesystem::path(tempDir.path().toStdString());
        for (const char* name : {"zeta", "alpha"}) {
            std::ofstream(dir / name).put('x');
        }
    }
    std::string path(const char* name) const { return (dir / name).string(); }

    QTemporaryDir tempDir;
    std::filesystem::path dir;
};

// A given device keeps its number even when nothing is there: "missing" stays port 2, so "alpha"
// is port 3 and does not move up. The names are not in alphabetical order, so a directory that
// sorted them would fail.
TEST_F(PortDirectoryTest, GivenDevicesComeFirstInTheirOrder) {
    PortDirectory ports({path("zeta"), path("missing"), path("alpha")},
                        PortDirectory::SystemPorts::Exclude);
    EXPECT_EQ(ports.device(1), path("zeta"));
    EXPECT_EQ(ports.device(2), path("missing"));
    EXPECT_EQ(ports.device(3), path("alpha"));
    EXPECT_EQ(ports.device(4), std::nullopt);
    EXPECT_TRUE(ports.exists(1));
    EXPECT_FALSE(ports.exists(2)); // numbered, but nothing there
    EXPECT_TRUE(ports.exists(3));
    EXPECT_FALSE(ports.exists(4));
}

TEST_F(PortDirectoryTest, NumbersOutsideOneTo256MapToNothing) {
    PortDirectory ports({path("alpha")}, PortDirectory::SystemPorts::Exclude);
    for (int n : {-1, 0, 257}) {
        EXPECT_EQ(ports.device(n), std::nullopt) << n;
        EXPECT_FALSE(ports.exists(n)) << n;
    }
}

TEST_F(PortDirectoryTest, SystemPortsFollowSortedWithoutRepeatingGivenOnes) {
    // The ports of the machine running the test are unknown, so a directory without given devices
    // is asked first and its answer serves as the reference.
    PortDirectory system;
    system.refresh();
    const std::vector<std::string> found = system.devices();
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));

    std::vector<std::string> given{path("zeta")};
    // On a machine without serial ports only "zeta" is given, and the checks below still hold.
    if (!found.empty()) {
        given.push_back(found.front()); // a system port named on the command line too
    }
    PortDirectory ports(given);
    ports.refresh();
    const auto& all = ports.devices();
    // The iterator arithmetic below needs at least as many entries as were given.
    ASSERT_GE(all.size(), given.size());
    EXPECT_TRUE(std::equal(given.begin(), given.end(), all.begin()));
    // Only "zeta" is new. With three system ports, two devices are given and two system ports
    // follow, which makes 3 + 1 = 4.
    EXPECT_EQ(all.size(), found.size() + 1);
    EXPECT_TRUE(std::is_sorted(all.begin() + static_cast<std::ptrdiff_t>(given.size()), all.end()));
}
#endif

TEST(ErrorReport, ComposesOperationSystemTextAndPort) {
    EXPECT_EQ(composeErrorReport("SetCommMask()", "The parameter is incorrect.", 3),
              "WARNING:  SetCommMask() Failed with the following error: \n"
              "The parameter is incorrect.\nPort: 3\n");
}

// A text of 1000 characters must come through whole, with the port line still after it.
TEST(ErrorReport, KeepsASystemTextLongerThanAnyFixedBuffer) {
    const std::string longText(1000, 'e');
    const std::string text = composeErrorReport("read()", longText, 256);
    EXPECT_NE(text.find(longText), std::string::npos);
    EXPECT_TRUE(text.ends_with("\nPort: 256\n"));
}

// A report with an empty system text gives back an empty string, not the whole report. A text that
// is not in the report format comes back unchanged.
TEST(ErrorReport, GivesBackTheSystemTextOfAReportAndAnyOtherTextAsItStands) {
    EXPECT_EQ(errorReportText(composeErrorReport("read()", "Input/output error", 2)),
              "Input/output error");
    EXPECT_EQ(errorReportText(composeErrorReport("read()", "", 2)), "");
    EXPECT_EQ(errorReportText("connection dropped"), "connection dropped");
}

} // namespace
} // namespace mivo
