#pragma once

#include "sim/ProcessorSimulator.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace mivo {

// The simulated processor on the master side of a pseudo-terminal, served by a thread of its
// own. The console opens devicePath() as its serial port. POSIX only.
class PtySimulator {
public:
    struct Options {
        SimulatorFaults faults;
        // Start-up image; the defaults when none.
        std::optional<ParameterImage> image;
        // Rewritten with the 204 bytes after every change.
        std::filesystem::path storePath;
        // One line per frame received, sent or ignored; none when empty.
        std::function<void(std::string_view)> log;
    };

    explicit PtySimulator(Options options);
    PtySimulator();
    ~PtySimulator();
    PtySimulator(const PtySimulator&) = delete;
    PtySimulator& operator=(const PtySimulator&) = delete;

    // Opens the pseudo-terminal and starts serving it. False, with a reason, when it cannot.
    bool start(std::string* error = nullptr);
    // Stops serving and closes the pseudo-terminal: to the console the device vanishes.
    void stop();
    bool running() const { return thread_.joinable(); }

    // The slave device, e.g. "/dev/pts/3"; empty before start.
    const std::string& devicePath() const { return devicePath_; }

    // Snapshots, safe while it runs.
    ParameterImage image() const;
    std::vector<std::string> recentFrames() const;

private:
    void serve();

    Options options_;
    mutable std::mutex mutex_; // guards brain_
    ProcessorSimulator brain_;
    std::string devicePath_;
    int master_ = -1;
    // Held open so that the master side does not read end-of-file while no console has the
    // device open.
    int slave_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

// Loads a preset-style image file of 204 or 188 bytes.
std::optional<ParameterImage> loadImageFile(const std::filesystem::path& path, std::string* error);
// Writes the 204 bytes through a temporary file, so a reader never sees half an image.
bool storeImageFile(const std::filesystem::path& path, const ParameterImage& image);

} // namespace mivo
