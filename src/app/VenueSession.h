#pragma once

#include "app/WindowHistory.h"
#include "venue/RoomState.h"
#include "venue/VenueFile.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mivo {

class ConsoleSession;
class PortRouting;
class RoomJobs;
class SnapshotStore;

// The rooms of an open venue beside the console's session: where each stands against its preset
// (kept across a reload of the file where a room is still the same room), the checks and writes
// run in the background, and the console's link to one room (Connect: the read button's link,
// routed to that room's port alone). The rooms panel shows it and asks it what may run now.
class VenueSession : public QObject {
    Q_OBJECT
public:
    VenueSession(ConsoleSession& console, PortRouting& routing, QObject* parent = nullptr);
    ~VenueSession() override;

    // Loads a venue file; false, with the reason shown, when it is refused (the venue open
    // stays). Remembered as the last venue; the room chosen last in it is chosen again.
    bool openVenue(const QString& path);
    // The venue opened last, when its file is still there; empty otherwise.
    static QString lastVenue();
    const std::optional<Venue>& venue() const { return venue_; }
    const QString& venuePath() const { return venuePath_; }
    const VenueRoom& room(int index) const {
        return venue_->rooms.at(static_cast<std::size_t>(index));
    }
    int roomCount() const { return venue_ ? static_cast<int>(venue_->rooms.size()) : 0; }
    const SnapshotStore& store() const { return *store_; }

    // The room chosen to connect, write or compare, -1 for none; remembered for the next start.
    int chosenRoom() const { return chosen_; }
    void chooseRoom(int room);

    RoomState state(int room) const { return states_.at(static_cast<std::size_t>(room)); }
    // How the room's state came about: the failed step of its last run, or that it is judged
    // from the console's link.
    const QString& note(int room) const { return notes_.at(static_cast<std::size_t>(room)); }
    // A check or a write is under way.
    bool running() const;
    // The room the console is linked to, -1 for none.
    int linkedRoom() const { return linkedRoom_; }
    bool linkedTo(int room) const;
    // Where the window keeps what it reads from or writes to `port`: the history of the room
    // it is connecting or linked to through that port; nothing otherwise.
    std::optional<HistoryPlace> historyPlace(const std::string& port) const;

    // What the chosen room's commands may do now.
    bool mayCheckAll() const;
    bool mayConnect() const;
    bool mayWritePreset() const;
    bool mayCompare() const;

    void checkAll();
    void connectRoom();
    void writeRoomPreset();
    void compareRoom();
    // The window's write while not linked, to the room chosen: routed to its port alone and
    // linked to it once written. False without a venue or a room chosen.
    bool writeChosenRoom();

signals:
    // A venue was opened or reloaded: every room is shown again.
    void venueOpened();
    // A room's state, note and last snapshot changed.
    void roomChanged(int room);
    // A room's state changed alone.
    void roomStateChanged(int room);
    // A run over `count` rooms started; `showProgress` when its progress is worth showing.
    void runStarted(int count, bool showProgress);
    void runRoomEnded(int room);
    void runEnded();
    // What may run now changed.
    void commandsChanged();
    // The console linked to a room (its name) or left it (empty).
    void linkedRoomChanged(const QString& room);
    // Compare the console's setting (the room's, just read) with this preset file.
    void compareRequested(const QString& file, const QString& label);

private:
    // The state of the room the console is linked to, from what has reached its processor;
    // false when it is not linked to that room.
    bool judgeLinked(int room);
    void consoleChanged();
    void runRooms(VenueAction action, const std::vector<int>& rooms);
    void roomEnded(std::size_t index, const RoomReport& report);
    void allEnded();
    void fileChanged();
    void message(const QString& text, bool error);
    bool idle() const;

    ConsoleSession& console_;
    PortRouting& routing_;
    std::optional<Venue> venue_;
    QString venuePath_;
    std::vector<RoomState> states_;
    std::vector<QString> notes_;
    std::unique_ptr<SnapshotStore> store_;
    std::unique_ptr<RoomJobs> jobs_;
    std::vector<int> running_; // the rooms of the run under way, by the run's index
    VenueAction runAction_ = VenueAction::Check;
    QFileSystemWatcher watcher_;
    bool reloadWaiting_ = false;
    int chosen_ = -1;
    int connecting_ = -1;
    bool connectStarted_ = false;
    int linkedRoom_ = -1;
    bool compareWhenLinked_ = false;
};

} // namespace mivo
