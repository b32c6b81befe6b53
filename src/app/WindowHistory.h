#pragma once

#include "history/SnapshotStore.h"
#include "link/ConsoleState.h"
#include "serial/PortDirectory.h"

#include <filesystem>

namespace mivo {

class Dialogs;

// Keeps every image the window reads from or writes to a processor in the history of the port
// it used; a snapshot that cannot be kept is reported in a box of its own, after the link's
// own message.
class WindowHistory {
public:
    WindowHistory(const ConsoleState& console, PortDirectory ports, Dialogs& dialogs,
                  std::filesystem::path root);

    // A read (or, `written`, a write) on the sequencer's port number has completed.
    void keep(bool written, int portNumber);
    const SnapshotStore& store() const { return store_; }

private:
    const ConsoleState& console_;
    PortDirectory ports_;
    Dialogs& dialogs_;
    SnapshotStore store_;
};

} // namespace mivo
