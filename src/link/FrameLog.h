#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace mivo {

// The traffic on the line, for support: one JSON object per line and frame,
//   {"t": 1.234567, "dir": "tx", "frame": "(01hello)"}
// with the seconds since the log was opened (monotonic). Lines are appended to the file and
// flushed one by one by a writer thread of the log's own, so that a caller never waits for the
// disk.
class FrameLog {
public:
    // Opens `path` for appending; nothing, with the reason in `error`, when it cannot.
    static std::unique_ptr<FrameLog> open(const std::filesystem::path& path, std::string& error);
    // Writes what is queued, then closes the file.
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    // A frame handed to the port; returns at once.
    void sent(std::string_view frame);
    // A reply as the receive line assembled it; returns at once.
    void received(std::string_view text);
    // Something about the link itself (a network bridge's answers, the measured delay), in the
    // "frame" field of a line with "dir": "note"; returns at once.
    void note(std::string_view text);

    // Waits until every line queued so far is written.
    void flush();
    // Why writing failed, once it has; later lines are dropped.
    std::optional<std::string> failure() const;

private:
    explicit FrameLog(std::ofstream file);
    void queue(std::string_view direction, std::string_view frame);
    void writeLines();

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start_ = Clock::now();
    std::ofstream file_; // writer thread only
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    struct Entry {
        double seconds;
        std::string_view direction; // "tx", "rx" or "note"
        std::string frame;
    };
    // A peer that sends reply after reply outruns the disk: beyond this many lines waiting, the
    // log leaves lines out and says how many, rather than holding them all.
    static constexpr std::size_t kMaxQueuedLines = 4096;
    std::deque<Entry> lines_;
    std::size_t dropped_ = 0;
    bool writing_ = false; // a line is out of the queue and not yet flushed
    bool stopping_ = false;
    std::optional<std::string> failure_;
    std::thread writer_;
};

// One log line, without its line end: the text JSON-escaped, bytes outside ASCII as \u00XX so
// that any garbage read from the line stays valid JSON and can be recovered byte for byte.
std::string frameLogLine(double seconds, std::string_view direction, std::string_view frame);

} // namespace mivo
