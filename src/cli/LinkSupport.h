#pragma once

#include "cli/CliArgs.h"
#include "history/SnapshotStore.h"
#include "link/FrameLog.h"
#include "model/FieldTable.h"
#include "model/UiLanguage.h"
#include "venue/RoomReport.h"
#include "venue/VenueFile.h"

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class QCoreApplication;

namespace mivo::cli {

// --log FILE of a command that uses the link. Opened before anything goes on the line, so that
// a log that cannot be written stops the command before it starts.
class CommandLog {
public:
    // False, after saying why on `err`, when FILE cannot be opened for appending, or when it
    // is one of `files` (the command's preset, read or written): the log would end up inside.
    bool open(const CliArgs& args, std::ostream& err, const std::vector<std::string>& files = {});
    FrameLog* get() const { return log_.get(); }
    // Writes what is queued and reports a write failure on `err`.
    void close(std::ostream& err);

private:
    std::unique_ptr<FrameLog> log_;
};

// The fields named on the command line, in order; nothing, after a usage message, when a name
// is unknown.
std::optional<std::vector<const FieldInfo*>> namedFields(const std::vector<std::string>& names,
                                                         std::ostream& err);

// Whether the field lies in the extension block, which an older processor does not have.
inline bool inExtensionBlock(const FieldInfo& field) {
    return field.offset >= layout::kExtensionBlockOffset;
}

// A QCoreApplication for the link's timers and driver, unless one runs already.
std::unique_ptr<QCoreApplication> ensureCoreApplication();

// The history kept in `folder`, or in the user's default folder when it is empty. Needs a
// QCoreApplication.
SnapshotStore historyStore(const std::filesystem::path& folder = {});

// Keeps an image in the default history under the device's name; a failure is a warning on
// `err` and false. Needs a QCoreApplication.
bool keepSnapshot(const std::string& device, SnapshotKind kind, const ParameterImage& image,
                  std::ostream& err);

// Writes `image` into the processor on `device`, its history in the default folder under the
// port's name: a read kept as the before-write snapshot (without `backup`, not kept), the write,
// its snapshot, and with `verify` a read back that must match the image. Needs a
// QCoreApplication.
// `firstBlockSent` is called once the main block has gone out.
RoomReport writeKeepingHistory(const std::string& device, const ParameterImage& image, bool backup,
                               bool verify, FrameLog* log,
                               std::function<void()> firstBlockSent = {});

// The same for a venue's room: its port, its history under its name in `folder` (the default
// folder when empty).
RoomReport writeRoomKeepingHistory(const VenueRoom& room, const std::filesystem::path& folder,
                                   const ParameterImage& image, bool backup, bool verify,
                                   FrameLog* log, std::function<void()> firstBlockSent = {});

// Says on `err` what a room's report holds beyond success: snapshots that could not be kept,
// and the reason of a failure.
void explainRoom(const RoomReport& report, std::ostream& err, Language language);

} // namespace mivo::cli
