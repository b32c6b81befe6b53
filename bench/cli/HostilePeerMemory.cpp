// Peak resident memory of `mivo-cli read` against a far end that floods the line with bytes
// that are no reply, and against one that opens a Telnet subnegotiation and never ends it. The
// command runs as a process of its own; the figures are printed, one line each.
#include "HostilePeer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using mivo::test::HostilePeer;

struct Figures {
    int status = -1;
    double seconds = 0;
    long peakKb = 0;
};

Figures readFrom(const std::string& port, const std::filesystem::path& dir, bool logged) {
    const std::string out = (dir / "read.cfg").string();
    const std::string log = (dir / "line.log").string();
    std::filesystem::remove(log);
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        if (logged) {
            ::execl(MIVO_CLI, MIVO_CLI, "read", "--port", port.c_str(), "-o", out.c_str(), "--log",
                    log.c_str(), static_cast<char*>(nullptr));
        }
        ::execl(MIVO_CLI, MIVO_CLI, "read", "--port", port.c_str(), "-o", out.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Figures f;
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    f.peakKb = usage.ru_maxrss;
    return f;
}

} // namespace

int main() {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("mivo-bench-hostile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const struct {
        const char* name;
        HostilePeer::Mode mode;
        const char* scheme;
        const char* pattern;
        bool logged;
    } peers[] = {
        {"a flood", HostilePeer::Mode::Flood, "tcp", "~", false},
        // Every ")" is a reply for the log to keep.
        {"a flood of empty frames, with --log", HostilePeer::Mode::Flood, "tcp", "()", true},
        {"an unending subnegotiation", HostilePeer::Mode::EndlessSubnegotiation, "rfc2217", "~",
         false},
        {"an unending subnegotiation after the greeting",
         HostilePeer::Mode::LateEndlessSubnegotiation, "rfc2217", "~", false},
    };
    int failures = 0;
    for (const auto& p : peers) {
        HostilePeer peer(p.mode, p.pattern);
        if (!peer.start()) {
            std::printf("%s: the peer did not start\n", p.name);
            ++failures;
            continue;
        }
        const Figures f = readFrom(peer.url(p.scheme), dir, p.logged);
        std::printf("mivo-cli read against %s: exit %d after %.2f s, peak resident memory "
                    "%.1f MB\n",
                    p.name, f.status, f.seconds, static_cast<double>(f.peakKb) / 1024.0);
    }
    std::filesystem::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
