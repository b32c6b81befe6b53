/*
 * Saves the console's current image as a snapshot, marked as read or written. The console is held
 * by reference and its image taken during keep(), so call that before the image changes again; a
 * failed save is merely reported.
 */
#include "app/WindowHistory.h"

#include "app/Dialogs.h"
#include "presets/PresetFile.h"

namespace mivo {

WindowHistory::WindowHistory(const ConsoleState& console, Dialogs& dialogs,
                             std::filesystem::path root)
    : console_(console), dialogs_(dialogs), store_(std::move(root)) {}

void WindowHistory::keep(bool written, const std::string& device) {
    const SnapshotSaved saved =
        store_.save(device, written ? SnapshotKind::Write : SnapshotKind::Read, console_.image);
    if (!saved.ok) {
        dialogs_.detachedMessage(QString::fromUtf8(preset::kLoadCaption),
                                 QString::fromStdString(saved.message), Dialogs::Icon::Error);
    }
}

} // namespace mivo
