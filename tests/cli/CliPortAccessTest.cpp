// A serial device that exists but does not open: mivo-cli says which one and why.
#include "cli/Cli.h"
#include "serial/CSerialPort.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>

namespace mivo::cli {
namespace {

constexpr uid_t kNobody = 65534;

// The slave side of a fresh pseudo-terminal, closed with the test.
class Pty {
public:
    // If openpty fails, path_ stays empty, which the tests assert against before they use it.
    Pty() {
        char name[128] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0) {
            path_ = name;
        }
    }
    ~Pty() {
        ::close(master_);
        ::close(slave_);
    }
    // A copy would close the same two descriptors a second time.
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    const std::string& path() const { return path_; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// A code of -1 means that the child gave no report; no expected exit code matches it.
struct Outcome {
    int code = -1;
    std::string err;
};

// Runs mivo-cli as the user nobody, without any supplementary group, in a child process.
Outcome runAsNobody(const std::vector<std::string>& words) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // The order matters: supplementary groups, then the group id, then the user id, because
        // once setuid has given up root the process may no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(100);
        }
        std::ostringstream out;
        std::ostringstream err;
        const int code = runCli(words, out, err);
        // The exit code takes the first line and the error text the rest, so a refusal travels as
        // "1", a newline and then the message. What the command printed to out is dropped.
        const std::string report = std::to_string(code) + '\n' + err.str();
        const bool sent =
            ::write(fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(sent ? 0 : 101);
    }
    ::close(fds[1]);
    // With the parent's own write end closed, the read below returns 0 once the child has exited,
    // which ends the loop.
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    Outcome outcome;
    // A failed fork, a signal or the exit codes 100 and 101 leave the default outcome, since there
    // is then no complete report to parse.
    if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        const std::size_t line = report.find('\n');
        outcome.code = std::stoi(report.substr(0, line));
        outcome.err = report.substr(line + 1);
    }
    return outcome;
}

// As /dev/ttyUSB0 (root:dialout, 0660) is for a user outside dialout.
TEST(CliPortAccessTest, ARefusedDeviceIsNamedWithItsGroupAndTheRemedy) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give a device away and to run as another user";
    }
    Pty pty;
    ASSERT_FALSE(pty.path().empty());
    const group* dialout = ::getgrnam("dialout");
    // Falls back on group 20 where the system has no dialout group; the line after it uses the
    // number as the name where the group has no entry.
    const gid_t gid = dialout != nullptr ? dialout->gr_gid : 20;
    const std::string groupName =
        ::getgrgid(gid) != nullptr ? ::getgrgid(gid)->gr_name : std::to_string(gid);
    ASSERT_EQ(::chown(pty.path().c_str(), 0, gid), 0);
    // The child is neither the owner nor in the group, so the zero for others applies and the open
    // is refused.
    ASSERT_EQ(::chmod(pty.path().c_str(), 0660), 0);

    const Outcome outcome = runAsNobody({"read", "--port", pty.path(), "-o", "/tmp/never.cfg"});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.err,
              "mivo-cli: Device Not Found...\nThe serial device " + pty.path() +
                  " exists, but your user may not open it. It belongs to the group \"" + groupName +
                  "\": add your user to that group (sudo usermod -aG " + groupName +
                  " $USER), then log out and in again.\n");
}

TEST(CliPortAccessTest, ADeviceHeldByAnotherProgramIsReportedAsBusy) {
    int argc = 1;
    // Qt keeps references to argc and argv, so both must outlive the application object.
    char name[] = "mivo_cli_tests";
    char* argv[] = {name, nullptr};
    const QCoreApplication app(argc, argv);
    Pty pty;
    ASSERT_FALSE(pty.path().empty());
    // Stays open until the end of the test, so the command meets a device already held.
    CSerialPort holder;
    ASSERT_TRUE(holder.OpenDevice(pty.path(), 1, PortSettings{}));

    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runCli({"read", "--port", pty.path(), "-o", "/tmp/never.cfg"}, out, err), 1);
    EXPECT_EQ(err.str(), "mivo-cli: Device Not Found...\nThe serial device " + pty.path() +
                             " is in use by another program: close that program and try again.\n");
}

} // namespace
} // namespace mivo::cli
