/*
 * Files the console's image as a snapshot each time a read or write has completed, under the room
 * the finder names or else under the port.
 */
#include "app/WindowHistory.h"

#include "app/Dialogs.h"
#include "presets/PresetFile.h"

namespace mivo {

WindowHistory::WindowHistory(const ConsoleState& console, Dialogs& dialogs,
                             std::filesystem::path root)
    : console_(console), dialogs_(dialogs), store_(std::move(root)) {}

void WindowHistory::keep(bool written, const std::string& port) {
    std::optional<HistoryPlace> room = roomFinder_ ? roomFinder_(port) : std::nullopt;
    // Set before the save, so after a failed save it still names the place that was tried.
    lastPlace_ = room ? std::move(*room) : HistoryPlace{store_, port};
    const SnapshotSaved saved = lastPlace_->store.save(
        lastPlace_->device, written ? SnapshotKind::Write : SnapshotKind::Read, console_.image);
    if (!saved.ok) {
        dialogs_.detachedMessage(QString::fromUtf8(preset::kLoadCaption),
                                 QString::fromStdString(saved.message), Dialogs::Icon::Error);
    }
}

} // namespace mivo
