#include "app/WindowHistory.h"

#include "app/Dialogs.h"
#include "presets/PresetFile.h"

namespace mivo {

WindowHistory::WindowHistory(const ConsoleState& console, PortDirectory ports, Dialogs& dialogs,
                             std::filesystem::path root)
    : console_(console), ports_(std::move(ports)), dialogs_(dialogs), store_(std::move(root)) {}

void WindowHistory::keep(bool written, int portNumber) {
    // The scan that found the port has just listed the devices, so this names the same one.
    const auto device = ports_.device(portNumber);
    const std::string name = device ? *device : "port " + std::to_string(portNumber);
    const SnapshotSaved saved =
        store_.save(name, written ? SnapshotKind::Write : SnapshotKind::Read, console_.image);
    if (!saved.ok) {
        dialogs_.detachedMessage(QString::fromUtf8(preset::kLoadCaption),
                                 QString::fromStdString(saved.message), Dialogs::Icon::Error);
    }
}

} // namespace mivo
