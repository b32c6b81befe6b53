/*
 * Keeps an append-only log file in which each entry carries the hash of the one before. open reads
 * the existing file, moves an unfinished last line aside and remembers the last whole line and the
 * file size. append builds the next line from that state, writes it, forces it to disk and only
 * then advances the state. open must therefore succeed before append can write.
 */
#include "access/AuditTrail.h"

#include "access/AuditChain.h"
#include "model/JsonText.h"
#include "presets/NativeFile.h"

#include <cerrno>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace mivo {
namespace {

std::string utcTime(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    // The remainder by 1000 leaves the part below a second: 1250 ms after the epoch gives
    // 1970-01-01T00:00:01.250Z.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()) % 1000;
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &seconds);
#else
    gmtime_r(&seconds, &tm);
#endif
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(millis.count()));
    return text;
}

// fflush hands the C library's buffer to the system, and only then can the second call push those
// bytes on to the device.
bool syncToDisk(std::FILE* f) {
    if (std::fflush(f) != 0) {
        return false;
    }
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return ::fsync(fileno(f)) == 0;
#endif
}

// errno holds only the latest failure, so this has to run before further file operations can
// overwrite it.
std::string errnoText() {
    return native::reasonText(std::error_code(errno, std::generic_category()));
}

} // namespace

std::string auditMembers(const AuditEntry& e, std::chrono::system_clock::time_point when) {
    std::ostringstream out;
    out << "\"time\": " << jsonString(utcTime(when)) << ", \"user\": " << jsonString(e.user)
        << ", \"client\": " << jsonString(e.client) << ", \"room\": " << jsonString(e.room)
        << ", \"action\": " << jsonString(e.action) << ", \"fields\": [";
    const char* sep = "";
    for (const AuditedField& f : e.fields) {
        out << sep << "{\"field\": " << jsonString(f.field) << ", \"old\": " << f.oldCode
            << ", \"oldText\": " << jsonString(f.oldText) << ", \"new\": " << f.newCode
            << ", \"newText\": " << jsonString(f.newText) << "}";
        sep = ", ";
    }
    out << "]";
    // Paths and detail are left out when empty, while user, client and room are written even then.
    if (!e.snapshotBefore.empty()) {
        out << ", \"before\": " << jsonString(native::utf8Name(e.snapshotBefore));
    }
    if (!e.snapshotAfter.empty()) {
        out << ", \"after\": " << jsonString(native::utf8Name(e.snapshotAfter));
    }
    if (!e.detail.empty()) {
        out << ", \"detail\": " << jsonString(e.detail);
    }
    return out.str();
}

AuditTrail::~AuditTrail() {
    if (out_ != nullptr) {
        std::fclose(out_);
    }
}

bool AuditTrail::open(const std::filesystem::path& file, std::string& error) {
    const std::string shown = native::utf8Name(file);
    std::string text;
    {
        // Binary mode keeps the byte count equal to the size on disk, which the resizing relies
        // on. The block closes the file before it is resized.
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::ostringstream all;
            all << in.rdbuf();
            text = all.str();
        }
    }
    std::error_code ec;
    if (!text.empty() && text.back() != '\n') {
        // If the file holds A, B and an unfinished C, the last line end is at index 3, so whole is
        // 4 and only C is cut. Without any line end whole is 0 and the file is emptied.
        const std::size_t whole = text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
        std::filesystem::path kept;
        for (int n = 1;; ++n) {
            kept = file;
            kept += ".cut-" + std::to_string(n);
            if (!std::filesystem::exists(kept, ec)) {
                break;
            }
        }
        std::ofstream(kept, std::ios::binary) << text.substr(whole);
        std::filesystem::resize_file(file, whole, ec);
        if (ec) {
            error = shown + ": the cut last line could not be removed: " + native::reasonText(ec);
            return false;
        }
        text.resize(whole);
    }
    size_ = text.size();
    // Dropping the final line end lets rfind find the one before the last line, so A and B leave B
    // in last_. For a new, empty trail last_ stays empty, and auditLine then starts the chain.
    if (!text.empty()) {
        text.pop_back();
        const std::size_t start = text.rfind('\n');
        last_ = start == std::string::npos ? text : text.substr(start + 1);
    }
#ifdef _WIN32
    out_ = _wfopen(file.c_str(), L"ab");
#else
    out_ = std::fopen(file.c_str(), "ab");
#endif
    if (out_ == nullptr) {
        error = shown + ": " + errnoText();
        return false;
    }
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, ec);
    file_ = file;
    return true;
}

bool AuditTrail::append(const AuditEntry& entry, std::chrono::system_clock::time_point when,
                        std::string& error) {
    if (out_ == nullptr) {
        error = "the audit trail is not open";
        return false;
    }
    std::string line = auditLine(last_, auditMembers(entry, when));
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), out_) != line.size() || !syncToDisk(out_)) {
        error = native::utf8Name(file_) + ": " + errnoText();
        // A part of the line left behind would join the next one.
        std::error_code ec;
        std::fflush(out_);
        std::filesystem::resize_file(file_, size_, ec);
        return false;
    }
    // size_ counts the line end, but last_ must go without it, because the next entry's hash
    // covers the bare line.
    size_ += line.size();
    line.pop_back();
    last_ = std::move(line);
    return true;
}

} // namespace mivo
