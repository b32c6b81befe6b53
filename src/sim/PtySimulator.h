#pragma once

#include "sim/ProcessorSimulator.h"

#include <cstdint>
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
// own. The console opens devicePath() as its serial port. On request the same processor is
// also served on a TCP port, one connection at a time (a newer one takes over), as a network
// bridge in front of it would. POSIX only.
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
        // Serve on this IPv4 address as well, e.g. "127.0.0.1"; not when empty.
        std::string listenHost;
        // Its TCP port; 0 for one the system chooses.
        std::uint16_t listenPort = 0;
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
    // The TCP port served, once started with a listen address; 0 otherwise.
    std::uint16_t listeningPort() const { return listeningPort_; }

    // Snapshots, safe while it runs.
    ParameterImage image() const;
    std::vector<std::string> recentFrames() const;

private:
    bool listen(std::string* error);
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
    int listener_ = -1;
    std::uint16_t listeningPort_ = 0;
    std::thread thread_;
};

// Loads a preset-style image file of 204 or 188 bytes.
std::optional<ParameterImage> loadImageFile(const std::filesystem::path& path, std::string* error);
// Writes the 204 bytes through a temporary file, so a reader never sees half an image.
bool storeImageFile(const std::filesystem::path& path, const ParameterImage& image);

} // namespace mivo
