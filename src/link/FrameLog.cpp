/*
 * Turns link traffic into lines of JSON on disk without making the caller wait for the write.
 * Callers stamp and queue an entry under the mutex; one writer thread takes entries from the
 * front, formats them outside the lock, and appends and flushes each. The queue is bounded, and
 * entries refused when it is full are counted and reported by a note in the log. After a write
 * error the writer keeps emptying the queue but writes nothing more, so flushing and destruction
 * still come to an end.
 */
#include "link/FrameLog.h"

#include "model/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

namespace mivo {
namespace {

// For the message: path::string() would read the name through the ANSI code page on Windows.
std::string utf8Name(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return {name.begin(), name.end()};
}

} // namespace

std::unique_ptr<FrameLog> FrameLog::open(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot open " + utf8Name(path) + ": it is a folder";
        return nullptr;
    }
    // Opening a FIFO for writing would wait for a reader; a device is no log.
    if (const std::error_code kind = checkRegularOrAbsent(path)) {
        error = "cannot open " + utf8Name(path) + ": " + kind.message();
        return nullptr;
    }
    // The stream reports only that it failed, so errno is cleared first: a code left by an earlier
    // call would otherwise be given as the reason.
    errno = 0;
    std::ofstream file(path, std::ios::out | std::ios::app | std::ios::binary);
    if (!file) {
        const int code = errno;
        error = "cannot open " + utf8Name(path) + " for appending" +
                (code != 0 ? ": " + std::string(std::strerror(code)) : std::string());
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<FrameLog>(new FrameLog(std::move(file)));
}

FrameLog::FrameLog(std::ofstream file) : file_(std::move(file)) {
    // Started in the body, when every other member is initialised, because the thread uses the
    // mutex, the queue and the file at once.
    writer_ = std::thread([this] { writeLines(); });
}

FrameLog::~FrameLog() {
    {
        const std::lock_guard lock(mutex_);
        // Drops are normally reported by the next accepted line; none will come now, so the count
        // is queued here, whatever the queue's length.
        if (dropped_ > 0) {
            const std::chrono::duration<double> elapsed = Clock::now() - start_;
            lines_.push_back(
                Entry{elapsed.count(), "note",
                      std::to_string(dropped_) +
                          " lines left out: they came faster than the log is written"});
        }
        stopping_ = true;
    }
    wake_.notify_all();
    // The writer leaves its loop only once the queue is empty, and must have ended before the
    // members it uses are destroyed.
    writer_.join();
}

void FrameLog::sent(std::string_view frame) {
    queue("tx", frame);
}

void FrameLog::received(std::string_view text) {
    queue("rx", text);
}

void FrameLog::note(std::string_view text) {
    queue("note", text);
}

void FrameLog::queue(std::string_view direction, std::string_view frame) {
    const std::chrono::duration<double> elapsed = Clock::now() - start_;
    {
        const std::lock_guard lock(mutex_);
        if (lines_.size() >= kMaxQueuedLines) {
            ++dropped_;
            return;
        }
        // The note goes in ahead of the new line, so it stands where the gap is. With 4095 lines
        // waiting, note and line bring the queue to 4097, just over the limit.
        if (dropped_ > 0) {
            lines_.push_back(
                Entry{elapsed.count(), "note",
                      std::to_string(std::exchange(dropped_, 0)) +
                          " lines left out: they came faster than the log is written"});
        }
        // The frame is copied, but the direction stays a view: pass only string literals.
        lines_.push_back(Entry{elapsed.count(), direction, std::string(frame)});
    }
    wake_.notify_one();
}

void FrameLog::flush() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the writer removes a line before writing it.
    drained_.wait(lock, [this] { return lines_.empty() && !writing_; });
}

std::optional<std::string> FrameLog::failure() const {
    const std::lock_guard lock(mutex_);
    return failure_;
}

void FrameLog::writeLines() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !lines_.empty(); });
        if (lines_.empty()) {
            break; // stopping, and all is written
        }
        Entry entry = std::move(lines_.front());
        lines_.pop_front();
        writing_ = true;
        const bool failed = failure_.has_value();
        // Released during the disk write, so callers can go on queueing.
        lock.unlock();
        std::string why;
        if (!failed) {
            // Escaped here, off the caller's thread.
            std::string line = frameLogLine(entry.seconds, entry.direction, entry.frame);
            line += '\n';
            file_.write(line.data(), static_cast<std::streamsize>(line.size()));
            file_.flush();
            if (!file_) {
                why = "writing the log failed";
                if (errno != 0) {
                    why += ": " + std::string(std::strerror(errno));
                }
            }
        }
        lock.lock();
        if (!why.empty()) {
            failure_ = why;
        }
        writing_ = false;
        if (lines_.empty()) {
            drained_.notify_all();
        }
    }
    drained_.notify_all();
}

std::string frameLogLine(double seconds, std::string_view direction, std::string_view frame) {
    // Whole microseconds printed as integers: "%f" would follow the process locale's decimal
    // separator, which a GUI application takes from the user's settings.
    const long long micros = std::llround(std::max(seconds, 0.0) * 1e6);
    char head[64];
    // 1.05 s is 1050000 microseconds, printed as 1 and 050000; the zero padding keeps the fraction
    // right.
    std::snprintf(head, sizeof head, "{\"t\": %lld.%06lld, \"dir\": \"", micros / 1000000,
                  micros % 1000000);
    std::string line(head);
    line.append(direction);
    line += "\", \"frame\": \"";
    for (const char c : frame) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            line += "\\\"";
            break;
        case '\\':
            line += "\\\\";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        case '\t':
            line += "\\t";
            break;
        default:
            if (byte < 0x20 || byte >= 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                line += escaped;
            } else {
                line += c;
            }
        }
    }
    line += "\"}";
    return line;
}

} // namespace mivo
