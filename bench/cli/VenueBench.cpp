// Figures for `mivo-cli venue backup` of 32 simulated rooms against one `mivo-cli read` of one
// room, in the same run: the rooms run at the same time, so the venue should take at most 1.5
// times as long as the one read, and its peak resident memory should stay within 150 MB. Each
// command runs as its own process, as a script runs it, so that its peak memory is its own.
#include "sim/PtySimulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRooms = 32;
constexpr int kRuns = 3;

struct Run {
    double ms = 0;
    double peakMb = 0;
    int exit = -1;
};

// One mivo-cli command, its output thrown away: wall time and the child's peak memory.
Run runCli(const std::vector<std::string>& words) {
    std::vector<std::string> argv = {MIVO_CLI};
    argv.insert(argv.end(), words.begin(), words.end());
    std::vector<char*> args;
    for (std::string& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

Run median(std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    Run m = runs[runs.size() / 2];
    for (const Run& r : runs) {
        m.peakMb = std::max(m.peakMb, r.peakMb);
    }
    return m;
}

} // namespace

int main() {
    const fs::path dir =
        fs::temp_directory_path() / ("mivo-venue-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);

    std::vector<std::unique_ptr<mivo::PtySimulator>> sims;
    std::ofstream venue(dir / "venue.toml");
    venue << "name = \"Benchmark\"\nhistory = \"history\"\n";
    for (int i = 0; i < kRooms; ++i) {
        sims.push_back(std::make_unique<mivo::PtySimulator>());
        std::string error;
        if (!sims.back()->start(&error)) {
            std::fprintf(stderr, "cannot start simulator %d: %s\n", i, error.c_str());
            return 1;
        }
        venue << "\n[rooms.R" << i << "]\nport = \"" << sims.back()->devicePath() << "\"\n";
    }
    venue.close();

    std::vector<Run> reads;
    std::vector<Run> backups;
    for (int run = 0; run < kRuns; ++run) {
        reads.push_back(runCli(
            {"read", "--port", sims.front()->devicePath(), "-o", (dir / "one.cfg").string()}));
        backups.push_back(runCli({"venue", "backup", (dir / "venue.toml").string()}));
        if (reads.back().exit != 0 || backups.back().exit != 0) {
            std::fprintf(stderr, "a command failed: read exit %d, backup exit %d\n",
                         reads.back().exit, backups.back().exit);
            fs::remove_all(dir);
            return 1;
        }
    }
    const Run read = median(reads);
    const Run backup = median(backups);
    std::size_t kept = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "history")) {
        kept += entry.is_regular_file() ? 1 : 0;
    }
    std::printf("one read of one room:      %8.0f ms   peak RSS %6.1f MB\n", read.ms, read.peakMb);
    std::printf("venue backup of %d rooms:  %8.0f ms   peak RSS %6.1f MB\n", kRooms, backup.ms,
                backup.peakMb);
    std::printf("ratio:                     %8.2f      (target at most 1.5)\n",
                backup.ms / read.ms);
    std::printf("snapshots kept:            %8zu      (%d runs x %d rooms)\n", kept, kRuns, kRooms);
    std::printf("medians of %d runs; peak RSS is the largest of them (target at most 150 MB)\n",
                kRuns);
    sims.clear();
    fs::remove_all(dir);
    return 0;
}
