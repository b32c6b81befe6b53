// mivo-cli against network far ends that lose frames, drop the connection, flood the line or
// never end a Telnet subnegotiation.
#include "CliSimulatorFixture.h"
#include "HostilePeer.h"
#include "presets/PresetFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mivo::cli {
namespace {

using test::HostilePeer;
using ::testing::HasSubstr;
using ::testing::Not;

class CliHostilePeerTest : public CliSimulatorFixture {
protected:
    void SetUp() override {
        CliSimulatorFixture::SetUp();
        defaults.ResetToDefaults();
        preset = defaults;
        preset.set(59, 30); // micMainLevel, in the main block
        preset.set(200, 1); // micTone[3].type, in the extension block
        ASSERT_TRUE(storeImage(path("new.cfg"), preset).ok());
    }

    template <class Kind> HostilePeer& startPeer(Kind kind) {
        peer = std::make_unique<HostilePeer>(std::move(kind));
        EXPECT_TRUE(peer->start());
        return *peer;
    }
    void relayToSimulator(std::string dropPrefix, bool closeOnLiveFrame = false) {
        startSimulator({}, defaults);
        startPeer(HostilePeer::Options{.mode = HostilePeer::Mode::Relay,
                                       .device = sim->devicePath(),
                                       .dropPrefix = std::move(dropPrefix),
                                       .closeOnLiveFrame = closeOnLiveFrame});
    }

    // mivo-cli as a process of its own: its exit status, stderr and peak resident memory.
    struct Process {
        int status = -1;
        std::string err;
        long peakKb = 0;
        double seconds = 0;
    };
    Process runProcess(const std::vector<std::string>& words) {
        const std::string errFile = path("stderr.txt");
        const auto started = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int errFd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(errFd, 2);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            // A sanitizer holds freed memory back for a while (256 MB by default), which would
            // hide what the program itself keeps.
            const char* asan = std::getenv("ASAN_OPTIONS");
            const std::string options =
                (asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : std::string()) +
                "quarantine_size_mb=4";
            ::setenv("ASAN_OPTIONS", options.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(MIVO_CLI_PATH)};
            for (const std::string& w : words) {
                argv.push_back(const_cast<char*>(w.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        Process p;
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        p.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        p.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        p.peakKb = usage.ru_maxrss;
        std::ifstream in(errFile);
        p.err.assign(std::istreambuf_iterator<char>(in), {});
        return p;
    }

    ParameterImage defaults;
    ParameterImage preset;
    std::unique_ptr<HostilePeer> peer;
};

// The bridge loses the tone bands' block on its way: both reads have the block, so a write
// that the processor did not take is no success, whatever the command.
TEST_F(CliHostilePeerTest, ALostToneBandWriteFailsNamingTheFields) {
    const struct {
        const char* name;
        std::vector<std::string> words; // the port and the venue file are added
        const char* success;
    } cases[] = {
        {"write", {"write", path("new.cfg")}, ""},
        {"restore", {"restore", path("new.cfg")}, "restored and verified"},
        {"venue write", {"venue", "write"}, "written and verified"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        relayToSimulator("(01p1");
        std::vector<std::string> words = c.words;
        if (words[0] == "venue") {
            const std::string venue = path("venue.toml");
            std::ofstream(venue) << "name = \"KTV\"\nhistory = \"history\"\n[rooms.A01]\nport = \""
                                 << peer->url() << "\"\npreset = \"new.cfg\"\n";
            words.push_back(venue);
        } else {
            words.insert(words.end(), {"--port", peer->url()});
        }
        EXPECT_EQ(run(words), 1) << out.str() << err.str();
        ASSERT_THAT(peer->lost(), ::testing::Contains(HasSubstr("(01p1032")));
        EXPECT_THAT(out.str() + err.str(), HasSubstr("micTone[3].type"));
        EXPECT_THAT(err.str(), Not(HasSubstr("no extension block")));
        if (*c.success != '\0') {
            EXPECT_THAT(out.str() + err.str(), Not(HasSubstr(c.success)));
        }
        // The main block went through; the tone bands are still the old ones.
        EXPECT_EQ(sim->image()[59], 30);
        EXPECT_EQ(sim->image()[200], defaults[200]);
    }
}

TEST_F(CliHostilePeerTest, ASetWhoseLinkDropsBeforeTheGoodbyeFailsNamingTheFields) {
    relayToSimulator("", /*closeOnLiveFrame=*/true);
    EXPECT_EQ(run({"set", "--port", peer->url(), "--no-verify", "micMainLevel", "30"}), 1)
        << out.str();
    ASSERT_EQ(peer->lost().size(), 1U);
    EXPECT_THAT(err.str(), HasSubstr("the frames of micMainLevel may not have arrived"));
    EXPECT_EQ(out.str(), ""); // no values claimed
    EXPECT_EQ(sim->image()[59], defaults[59]);
}

// The figures asked of these are printed, not asserted: a sanitizer's build holds much more.
TEST_F(CliHostilePeerTest, AFloodWithoutAFrameFailsWithinTheGreetingLimitSayingSo) {
    startPeer(HostilePeer::Mode::Flood);
    const Process p = runProcess({"read", "--port", peer->url(), "-o", path("read.cfg")});
    std::printf(
        "mivo-cli read against a flood: exit %d after %.1f s, peak resident memory %ld MB\n",
        p.status, p.seconds, p.peakKb / 1024);
    EXPECT_EQ(p.status, 1) << p.err;
    EXPECT_THAT(p.err, HasSubstr(peer->url() + ": no reply, only noise")) << p.err;
    EXPECT_THAT(p.err, Not(HasSubstr("No end of the link")));
    EXPECT_FALSE(std::filesystem::exists(path("read.cfg")));
}

// Whether it comes while the line is being set or on a link that stands.
TEST_F(CliHostilePeerTest, AnUnendingSubnegotiationEndsTheLinkAsAProtocolError) {
    const struct {
        const char* name;
        HostilePeer::Mode mode;
        const char* failure;
    } cases[] = {
        {"at once", HostilePeer::Mode::EndlessSubnegotiation, "The network port "},
        {"after the greeting", HostilePeer::Mode::LateEndlessSubnegotiation,
         "was lost during the read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startPeer(c.mode);
        const std::string url = peer->url("rfc2217");
        const Process p = runProcess({"read", "--port", url, "-o", path("read.cfg")});
        std::printf("mivo-cli read against an unending subnegotiation %s: exit %d after %.1f s, "
                    "peak resident memory %ld MB\n",
                    c.name, p.status, p.seconds, p.peakKb / 1024);
        EXPECT_EQ(p.status, 1) << p.err;
        EXPECT_THAT(p.err, HasSubstr(c.failure)) << p.err;
        EXPECT_THAT(p.err, HasSubstr(url + ": Telnet protocol error: a subnegotiation longer "
                                           "than 64 bytes"))
            << p.err;
    }
}

} // namespace
} // namespace mivo::cli
