#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mivo {

// One field an audited action changed.
struct AuditedField {
    std::string field;
    int oldCode = 0;
    std::string oldText;
    int newCode = 0;
    std::string newText;
};

// What the venue server appends for a login, a change, a restore, a preset write or a check
// that found drift.
struct AuditEntry {
    std::string user;
    std::string client; // the peer's address
    std::string room;   // empty for a login
    std::string action; // "login", "login failed", "set", "restore", "write preset", "drift"
    std::vector<AuditedField> fields;
    std::filesystem::path snapshotBefore; // empty where there is none
    std::filesystem::path snapshotAfter;
    std::string detail;
};

// The members of an entry's line after "prev": UTC time to the millisecond, then the entry.
std::string auditMembers(const AuditEntry& entry, std::chrono::system_clock::time_point when);

// The audit trail of one venue, appended to by one server. Each entry is written and made
// durable before append() returns, so an answer never precedes its record.
class AuditTrail {
public:
    AuditTrail() = default;
    AuditTrail(const AuditTrail&) = delete;
    AuditTrail& operator=(const AuditTrail&) = delete;
    ~AuditTrail();

    // Opens (or creates) the file and finds the line the next entry follows. A last line cut
    // short by a crash is moved to FILE.cut-N beside it (never acknowledged, but kept) and cut
    // off, so the chain goes on from the last whole entry. False with the reason in `error`.
    bool open(const std::filesystem::path& file, std::string& error);
    bool append(const AuditEntry& entry, std::chrono::system_clock::time_point when,
                std::string& error);
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::FILE* out_ = nullptr;
    std::string last_; // the last whole line, without its line end
    std::uintmax_t size_ = 0;
};

} // namespace mivo
