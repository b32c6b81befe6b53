// mivo-cli write as a process of its own, interrupted by signals while the simulator takes it.
#include "CliSimulatorFixture.h"
#include "presets/PresetFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mivo::cli {
namespace {

using namespace std::chrono_literals;

// Runs mivo-cli in a child process, since a signal sent to the test's own process would hit the
// test as well. A test calls startWrite, waits with simulatorGot for a certain frame, signals
// pid_, and calls finish for the status and the text in stderrText.
class CliInterruptTest : public CliSimulatorFixture {
protected:
    void SetUp() override {
        CliSimulatorFixture::SetUp();
        startSlowSimulator();
        preset.ResetToDefaults();
        preset.set(59, 30); // micMainLevel, in the main block
        preset.set(200, 1); // micTone[3].type, in the extension block
        ASSERT_TRUE(storeImage(path("new.cfg"), preset).ok());
    }
    void TearDown() override {
        // A failed ASSERT can leave the child running; it is killed and reaped before the base
        // class cleans up.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            finish();
        }
        CliSimulatorFixture::TearDown();
    }

    // A processor at its defaults, slow enough that a write takes well over a second.
    void startSlowSimulator() {
        ParameterImage device;
        device.ResetToDefaults();
        SimulatorFaults slow;
        slow.delay = 230ms;
        startSimulator(slow, device);
    }
    // `write`, or another command that writes the whole preset: `restore`, or `venue` for
    // `venue write` of one room on the simulator.
    void startWrite(const std::string& command = "write") {
        // Carries the child's stderr to finish. The parent closes its own write end after the
        // fork, or the read there would never see the end.
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        std::vector<std::string> words = {MIVO_CLI_PATH, command, path("new.cfg"), "--port",
                                          sim->devicePath()};
        if (command == "venue") {
            std::ofstream(path("venue.toml"))
                << "name = \"KTV\"\nhistory = \"history\"\n[rooms.A01]\nport = \""
                << sim->devicePath() << "\"\npreset = \"new.cfg\"\n";
            words = {MIVO_CLI_PATH, "venue", "write", path("venue.toml")};
        }
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            ::dup2(pipeFds[1], 2);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            // The pointers refer to the strings in words, which stay alive until execv replaces
            // the process.
            std::vector<char*> argv;
            for (const std::string& w : words) {
                argv.push_back(const_cast<char*>(w.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        errFd_ = pipeFds[0];
    }
    // Polls every 2 ms, because the signals must land in a short window after the frame. False
    // means that the limit passed without it.
    bool simulatorGot(std::string_view prefix, std::chrono::milliseconds limit = 5s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            for (const std::string& f : sim->recentFrames()) {
                if (f.starts_with(prefix)) {
                    return true;
                }
            }
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    // Waits for the process: its exit code, or 128 + the signal that ended it.
    int finish() {
        // Reads stderr after the child has ended, so its text must fit in the pipe. An exit with
        // 130 and a death by SIGINT (128 + 2) give the same result; the tests tell them apart by
        // the text.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Tells TearDown that no child is left.
        pid_ = -1;
        char buf[512];
        for (ssize_t n; (n = ::read(errFd_, buf, sizeof buf)) > 0;) {
            stderrText.append(buf, static_cast<std::size_t>(n));
        }
        ::close(errFd_);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    bool extensionSent() const {
        for (const std::string& f : sim->recentFrames()) {
            if (f.starts_with("(01p1")) {
                return true;
            }
        }
        return false;
    }

    ParameterImage preset;
    std::string stderrText;
    pid_t pid_ = -1;

private:
    int errFd_ = -1;
};

TEST_F(CliInterruptTest, AnInterruptAfterTheFirstBlockLetsTheWriteFinish) {
    const struct {
        const char* command;
        int signal;
    } cases[] = {{"write", SIGINT}, {"write", SIGTERM}, {"restore", SIGINT}, {"restore", SIGTERM}};
    for (const auto [command, signal] : cases) {
        SCOPED_TRACE(std::string(command) + " " + std::to_string(signal));
        // Each case needs a new simulator: frames or an image left from the case before would
        // satisfy the checks at once.
        startSlowSimulator();
        startWrite(command);
        ASSERT_TRUE(simulatorGot("(01P376"));
        std::this_thread::sleep_for(20ms); // the block has left: the program knows by now
        ::kill(pid_, signal);
        // The status still reports the interrupt, 130 for SIGINT and 143 for SIGTERM, although the
        // write was completed.
        EXPECT_EQ(finish(), 128 + signal) << stderrText;
        EXPECT_NE(stderrText.find("finishes first"), std::string::npos) << stderrText;
        EXPECT_NE(stderrText.find("the processor holds the whole new setting"), std::string::npos)
            << stderrText;
        EXPECT_TRUE(extensionSent());
        EXPECT_EQ(sim->image(), preset);
        stderrText.clear();
    }
}

TEST_F(CliInterruptTest, ASecondInterruptStopsAtOnceAndSaysWhatThatLeft) {
    for (const char* command : {"write", "restore", "venue"}) {
        SCOPED_TRACE(command);
        startSlowSimulator();
        startWrite(command);
        ASSERT_TRUE(simulatorGot("(01P376"));
        std::this_thread::sleep_for(20ms);
        ::kill(pid_, SIGINT);
        // Both signals fall within about 70 ms of the first block, well inside the 230 ms delay,
        // so the extension block can't have been sent yet.
        std::this_thread::sleep_for(50ms);
        ::kill(pid_, SIGINT);
        EXPECT_EQ(finish(), 128 + SIGINT);
        EXPECT_NE(stderrText.find("the processor may hold a mix of the old and new setting: "
                                  "write again"),
                  std::string::npos)
            << stderrText;
        EXPECT_FALSE(extensionSent());
        stderrText.clear();
    }
}

TEST_F(CliInterruptTest, AnInterruptBeforeAnyBlockStopsAtOnce) {
    startWrite();
    ASSERT_TRUE(simulatorGot("(01hello)"));
    ::kill(pid_, SIGINT);
    EXPECT_EQ(finish(), 128 + SIGINT);
    // The child is already gone; the extra second gives a block still on its way time to show up.
    EXPECT_FALSE(simulatorGot("(01P376", 1s));
}

} // namespace
} // namespace mivo::cli
