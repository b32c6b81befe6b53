#pragma once

#include "history/SnapshotStore.h"
#include "link/ConsoleState.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace mivo {

class Dialogs;

// Where the snapshots of one processor go: a venue room's folder in its venue's history, or a
// port's folder in the window's.
struct HistoryPlace {
    SnapshotStore store;
    std::string device; // the room's name or the port's
};

// Keeps every image the window reads from or writes to a processor: in the history of the
// venue room that port belongs to while it is used for that room, otherwise in the port's. A
// snapshot that cannot be kept is reported in a box of its own, after the link's own message.
class WindowHistory {
public:
    // The room a port is being used for now, or nothing.
    using RoomFinder = std::function<std::optional<HistoryPlace>(const std::string& port)>;

    WindowHistory(const ConsoleState& console, Dialogs& dialogs, std::filesystem::path root);

    void setRoomFinder(RoomFinder finder) { roomFinder_ = std::move(finder); }
    // A read (or, `written`, a write) with `port` has completed.
    void keep(bool written, const std::string& port);
    const SnapshotStore& store() const { return store_; }
    // Where the last read or write went: what History… lists.
    const std::optional<HistoryPlace>& lastPlace() const { return lastPlace_; }

private:
    const ConsoleState& console_;
    Dialogs& dialogs_;
    SnapshotStore store_;
    RoomFinder roomFinder_;
    std::optional<HistoryPlace> lastPlace_;
};

} // namespace mivo
