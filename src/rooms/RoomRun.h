#pragma once

#include "history/SnapshotStore.h"
#include "serial/LinkHost.h"
#include "venue/RoomReport.h"
#include "venue/VenueFile.h"

#include <chrono>
#include <functional>
#include <optional>

namespace mivo {

// One room's part of a venue command, as links run one after another on the room's port:
// read (and keep it); for a write, then the preset, a snapshot of it, and a read back that
// must match it. Runs on the event loop; reports once through `ended`.
class RoomRun {
public:
    struct Settings {
        VenueAction action = VenueAction::Status;
        bool force = false; // write: even when the room already holds its preset
        bool backup = true; // write: refuse to write a room whose setting could not be kept
        bool verify = true; // write: read back and compare
        const SnapshotStore* store = nullptr;
        std::chrono::milliseconds linkLimit = LinkHost::kDefaultLimit;
        FrameLog* log = nullptr;
        // Asked before a write begins: true stops the room with nothing written.
        std::function<bool()> stopping;
        // write: called once the main block has gone out.
        std::function<void()> firstBlockSent;
    };

    RoomRun(const VenueRoom& room, Settings settings, std::function<void(RoomRun&)> ended);
    RoomRun(const RoomRun&) = delete;
    RoomRun& operator=(const RoomRun&) = delete;

    void start();
    const RoomReport& report() const { return report_; }

private:
    void afterRead(const LinkResult& result);
    void beginWrite();
    void afterWrite(const LinkResult& result);
    void afterReadBack(const LinkResult& result);
    // Keeps the image; false (and the failure noted) when it could not be kept.
    bool keep(SnapshotKind kind, const ParameterImage& image);
    // The reason of the last snapshot that failed, taken from the warnings.
    std::string takeLastSnapshotFailure();
    // Notes, in kinds, the step whose link failed and why.
    void failedLink(RoomStep step, const LinkResult& result);
    void end(RoomOutcome outcome, std::string message = {});

    const VenueRoom& room_;
    Settings settings_;
    std::function<void(RoomRun&)> ended_;
    LinkHost link_; // one link after another on the room's port
    RoomReport report_;
    std::chrono::steady_clock::time_point started_;
    LinkResult writeResult_;
    // The read before the write, when there was one: a processor it found with the extension
    // block must show the preset's tone bands afterwards, whatever the write's replies said.
    std::optional<ParameterImage> before_;
    bool beforeExtension_ = false;
};

} // namespace mivo
