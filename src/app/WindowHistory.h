#pragma once

#include "history/SnapshotStore.h"
#include "link/ConsoleState.h"

#include <filesystem>
#include <string>

namespace mivo {

class Dialogs;

// Keeps every image the window reads from or writes to a processor in the history of the port
// it used; a snapshot that cannot be kept is reported in a box of its own, after the link's
// own message.
class WindowHistory {
public:
    WindowHistory(const ConsoleState& console, Dialogs& dialogs, std::filesystem::path root);

    // A read (or, `written`, a write) with `device` has completed.
    void keep(bool written, const std::string& device);
    const SnapshotStore& store() const { return store_; }

private:
    const ConsoleState& console_;
    Dialogs& dialogs_;
    SnapshotStore store_;
};

} // namespace mivo
