#pragma once

#include "model/ParameterImage.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

// What happened to the image a snapshot keeps.
enum class SnapshotKind {
    Read,        // read from the processor
    Write,       // written into the processor
    BeforeWrite, // read from the processor just before a write replaced it
};

// "read", "write", "before-write": the words of file names, listings and reports.
std::string_view snapshotKindName(SnapshotKind kind);
std::optional<SnapshotKind> snapshotKindByName(std::string_view name);

// A name made fit for a file or folder on Windows and on Linux: characters either system
// refuses become '_', as do a trailing dot or space; a name Windows keeps for a device ("COM3",
// "nul.txt") gets a '_' appended; an empty name becomes "_". Any other character, Chinese
// included, stays.
std::string safeFileName(std::string_view name);

struct Snapshot {
    // UTC, "2026-12-16 13:52:20.123".
    std::string time;
    // When the processor was last found holding it, as `time`: later than `time` once a read
    // found the same bytes again.
    std::string lastSeen;
    SnapshotKind kind = SnapshotKind::Read;
    std::filesystem::path file;
};

struct SnapshotSaved {
    bool ok = false;
    std::filesystem::path file; // when ok
    // A read equal to the newest snapshot: `file` is that snapshot, now seen again.
    bool repeated = false;
    std::string message; // when not: why, naming the file or folder
};

// Every image read from or written to a processor, kept as a preset file in a folder per
// device (a venue's room, or a port): the history that lets a replaced setting come back.
// A snapshot is written completely before its name appears, is never overwritten (two in the
// same millisecond get distinct names) and is never deleted here.
class SnapshotStore {
public:
    explicit SnapshotStore(std::filesystem::path root);

    // The folder of one device or room, by its name as the user knows it.
    std::filesystem::path folderFor(std::string_view device) const;

    // Keeps `image` byte for byte, as a 204-byte preset named from the UTC time and the kind.
    // A read that holds the very bytes of the device's newest snapshot is not kept again: that
    // snapshot's last-seen time moves on instead. Writes and before-write snapshots are always
    // kept.
    SnapshotSaved
    save(std::string_view device, SnapshotKind kind, const ParameterImage& image,
         std::chrono::system_clock::time_point when = std::chrono::system_clock::now()) const;

    // The snapshots of one device, newest first; none when the folder does not exist. Files
    // that are not snapshots are passed over.
    std::vector<Snapshot> list(std::string_view device) const;

private:
    std::filesystem::path root_;
};

} // namespace mivo
