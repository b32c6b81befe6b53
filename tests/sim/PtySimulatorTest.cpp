/*
 * Tests the simulated processor behind a pseudo-terminal, first as a PtySimulator in this process,
 * then as the mivo-sim executable in a forked child. A Console opens the device path, sends frames
 * and collects the replies within a time limit. For the executable, the tests read the child's
 * output from a pipe until the device path or the whole message is there, and afterwards check how
 * the child ended. A reply to hello also serves as the sign that the frames sent before it were
 * applied.
 */
#include "sim/PtySimulator.h"

#include "link/CommandFrame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace mivo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The console's end of the line, opened the plain POSIX way.
class Console {
public:
    // O_NOCTTY keeps the device from becoming the test's controlling terminal, and O_NONBLOCK
    // keeps a read without data from hanging.
    explicit Console(const std::string& device)
        : fd_(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        termios raw{};
        // Raw mode turns off echo, line buffering and the change of carriage return to newline.
        // Without it a reply that has no newline would not be delivered, and the "\r" one test
        // expects would arrive altered.
        if (fd_ >= 0 && ::tcgetattr(fd_, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(fd_, TCSANOW, &raw);
        }
    }
    ~Console() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool ok() const { return fd_ >= 0; }
    void send(std::string_view text) {
        ASSERT_EQ(::write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Returns what has come when the limit is over, which may be less than count. It may also be
    // more, since a read takes up to 512 bytes, so comparing the whole result also catches surplus
    // characters that arrive with the reply.
    std::string receive(std::size_t count, std::chrono::milliseconds limit = 3s) {
        std::string got;
        const auto end = Clock::now() + limit;
        while (got.size() < count && Clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            // Polling in steps of 10 ms lets the loop look at the time limit again even when
            // nothing arrives.
            if (::poll(&p, 1, 10) > 0) {
                char buf[512];
                const ssize_t n = ::read(fd_, buf, sizeof buf);
                if (n > 0) {
                    got.append(buf, static_cast<std::size_t>(n));
                }
            }
        }
        return got;
    }

private:
    int fd_;
};

std::filesystem::path tempPath(const std::string& name) {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterized test holds a slash, such as PrintsItsDevice.../0, which would
    // otherwise point into a folder that does not exist.
    std::replace(test.begin(), test.end(), '/', '_');
    return std::filesystem::temp_directory_path() /
           (name + "-" + std::to_string(::getpid()) + "-" + test);
}

// A file that cannot be opened gives an empty vector, so a size check or at() is what notices it.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PtySimulator, AnswersOnItsDeviceAndKeepsItsStore) {
    const auto store = tempPath("mivo-store");
    std::filesystem::remove(store);
    PtySimulator::Options options;
    options.storePath = store;
    PtySimulator sim(options);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    Console console(sim.devicePath());
    ASSERT_TRUE(console.ok());

    console.send("(01hello)");
    EXPECT_EQ(console.receive(11), "(01hello13)");
    EXPECT_FALSE(std::filesystem::exists(store)); // nothing changed yet

    console.send("(01$005000017)");
    console.send("(01hello)"); // answered only after the frame before it was applied
    // Exactly the reply to hello: the parameter frame before it is applied without an answer of
    // its own.
    EXPECT_EQ(console.receive(11), "(01hello13)");
    EXPECT_EQ(sim.image()[layout::kMicMainLevel], 17);
    const auto bytes = fileBytes(store);
    ASSERT_EQ(bytes.size(), layout::kImageSize);
    EXPECT_EQ(bytes[layout::kMicMainLevel], 17);

    const std::string device = sim.devicePath();
    sim.stop();
    EXPECT_FALSE(std::filesystem::exists(device));
    std::filesystem::remove(store);
}

TEST(PtySimulator, DelaysItsReplies) {
    PtySimulator::Options options;
    options.faults.delay = 150ms;
    PtySimulator sim(options);
    ASSERT_TRUE(sim.start());
    Console console(sim.devicePath());
    // Taken before sending, so the whole delay falls into the measured time. Only a lower bound is
    // checked; a slow machine cannot fail it.
    const auto sent = Clock::now();
    console.send("(01hello)");
    EXPECT_EQ(console.receive(11), "(01hello13)");
    EXPECT_GE(Clock::now() - sent, 150ms);
}

TEST(PtySimulator, StartsFromAGivenImageFile) {
    const auto file = tempPath("mivo-image");
    ParameterImage image;
    image.ResetToDefaults();
    image.set(layout::kMusMainLevel, 44);
    {
        // The inner block closes the stream, so the bytes are in the file before it is loaded.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.bytes().data()), 188);
    }
    std::string error;
    const auto loaded = loadImageFile(file, &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ((*loaded)[layout::kMusMainLevel], 44);

    // Opening the file again empties it first, leaving five bytes, too few for an image.
    std::ofstream(file, std::ios::binary) << "short";
    EXPECT_FALSE(loadImageFile(file, &error));
    std::filesystem::remove(file);
}

// The executable: device path first, serves, ends cleanly on SIGTERM and on SIGINT.
class MivoSimProcess : public ::testing::TestWithParam<int> {};

TEST_P(MivoSimProcess, PrintsItsDeviceServesAndEndsOnSignal) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const auto store = tempPath("mivo-sim-store");
    std::filesystem::remove(store);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child turns into mivo-sim with its standard output on the pipe. If that fails it leaves
    // with 127 and prints nothing, so the parent finds an empty line instead of a device path.
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::execl(MIVO_SIM_EXECUTABLE, "mivo-sim", "--extra-char", "--store", store.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c = 0;
    // The read blocks until the simulator has printed its path, so the device is there before the
    // test opens it. It also ends when the child exits, which works only because the parent has
    // closed its own writing end.
    while (::read(out[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    ::close(out[0]);
    ASSERT_THAT(line, ::testing::StartsWith("/dev/"));
    {
        Console console(line);
        ASSERT_TRUE(console.ok());
        // Both frames go out in one write, and only hello is answered. --extra-char adds the
        // carriage return, the twelfth character after the eleven of the reply.
        console.send("(01T0)(01hello)");
        EXPECT_EQ(console.receive(12), "(01hello13)\r");
    }
    // Needs no waiting: the reply to hello came after the contrast was stored as 0.
    EXPECT_EQ(fileBytes(store).at(layout::kHdrDisplayContrast), 0);

    ASSERT_EQ(::kill(pid, GetParam()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // False if the signal itself killed the process, so mivo-sim has to handle it and leave by its
    // own exit.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::filesystem::remove(store);
}

INSTANTIATE_TEST_SUITE_P(Signals, MivoSimProcess, ::testing::Values(SIGTERM, SIGINT));

// --listen takes the console's own network port names, port 0 letting the system choose; a
// usage error ends with the text --help prints.
TEST(MivoSimListen, ServesTheAddressGivenAndRefusesOthersAsUsageErrors) {
    // A null value ends the argument list early, so --help is passed alone. A failed pipe or fork
    // gives -1, which the callers check before they use the pid.
    const auto start = [](const char* option, const char* value, std::string& printed) {
        int out[2];
        if (::pipe(out) != 0) {
            return pid_t{-1};
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(out[1], STDERR_FILENO);
            ::execl(MIVO_SIM_EXECUTABLE, "mivo-sim", option, value, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // Two lines when it serves, the device and the address; everything when it refuses.
        int lines = 0;
        char c = 0;
        // A serving child keeps the pipe open, so reading must stop after its two lines or it
        // would wait forever. Any output not starting with /dev/ is a help text or a refusal and
        // is read until the child closes the pipe.
        while ((lines < 2 || !printed.starts_with("/dev/")) && ::read(out[0], &c, 1) == 1) {
            printed += c;
            lines += c == '\n' ? 1 : 0;
        }
        ::close(out[0]);
        return pid;
    };
    // Collects the child and gives its exit code, or -1 when a signal ended it.
    const auto exitStatus = [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    std::string help;
    const pid_t helping = start("--help", nullptr, help);
    ASSERT_GT(helping, 0);
    EXPECT_EQ(exitStatus(helping), 0);
    ASSERT_THAT(help, ::testing::StartsWith("usage: mivo-sim "));

    std::string printed;
    // The scheme may be written in capitals and is printed in small letters. The port printed must
    // not start with 0, so it is the one the system chose.
    const pid_t serving = start("--listen", "TCP://127.0.0.1:0", printed);
    ASSERT_GT(serving, 0);
    EXPECT_THAT(printed,
                ::testing::MatchesRegex("/dev/[^\n]*\ntcp://127\\.0\\.0\\.1:[1-9][0-9]*\n"));
    ::kill(serving, SIGTERM);
    EXPECT_EQ(exitStatus(serving), 0);

    // In turn: another scheme, no port, a sign before the port, a space in the address, and a port
    // one above 65535.
    for (const char* refused : {"rfc2217://127.0.0.1:0", "tcp://127.0.0.1", "tcp://127.0.0.1:+5",
                                "tcp://two words:0", "tcp://127.0.0.1:65536"}) {
        SCOPED_TRACE(refused);
        std::string message;
        const pid_t pid = start("--listen", refused, message);
        ASSERT_GT(pid, 0);
        ::kill(pid, SIGTERM); // one that serves all the same ends, with 0
        EXPECT_EQ(exitStatus(pid), 2);
        // The whole output is compared, so the help text must follow the one line of explanation
        // unchanged.
        EXPECT_EQ(message,
                  "mivo-sim: --listen takes tcp://ADDRESS:PORT, e.g. tcp://127.0.0.1:4001\n" +
                      help);
    }
}

} // namespace
} // namespace mivo
