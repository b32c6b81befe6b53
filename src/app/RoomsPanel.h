#pragma once

#include "app/WindowHistory.h"
#include "venue/RoomState.h"
#include "venue/VenueFile.h"

#include <QFileSystemWatcher>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace mivo {

class CMivoView;
class ElidingColumns;
class PortRouting;
class RoomJobs;
class SnapshotStore;

// The rooms of a venue file beside the pages: each room's port, where it stands against its
// preset and when its setting was last kept; Check all in the background, Connect (the read
// button's link, to that room alone), Write preset and Compare.
class RoomsPanel : public QWidget {
    Q_OBJECT
public:
    enum Column { NameColumn, PortColumn, StateColumn, SnapshotColumn, ColumnCount };

    RoomsPanel(CMivoView& view, PortRouting& routing, QWidget* parent = nullptr);
    ~RoomsPanel() override;

    // Loads a venue file; false, with the reason shown, when it is refused (the venue shown
    // stays). Remembered as the last venue.
    bool openVenue(const QString& path);
    // The venue opened last, when its file is still there; empty otherwise.
    static QString lastVenue();
    // Asks for a venue file, then opens it.
    void chooseVenue();
    const std::optional<Venue>& venue() const { return venue_; }
    const QString& venuePath() const { return venuePath_; }

    void checkAll();
    void connectRoom();
    void writeRoomPreset();
    void compareRoom();
    // The window's write while not linked, to the room chosen: routed to its port alone and
    // linked to it once written. False without a venue or a room chosen.
    bool writeChosenRoom();

    // The room chosen in the table, -1 for none.
    int currentRoom() const;
    void selectRoom(int room);
    RoomState state(int room) const { return states_.at(static_cast<std::size_t>(room)); }
    // A check or a write is under way.
    bool running() const;
    // The room the console is linked to, -1 for none.
    int linkedRoom() const { return linkedRoom_; }
    // Where the window keeps what it reads from or writes to `port`: the history of the room
    // it is connecting or linked to through that port; nothing otherwise.
    std::optional<HistoryPlace> historyPlace(const std::string& port) const;

    QTableWidget* table() const { return table_; }

signals:
    void venueOpened();
    // The console linked to a room (its name) or left it (empty).
    void linkedRoomChanged(const QString& room);
    // Compare the console's setting (the room's, just read) with this preset file.
    void compareRequested(const QString& file, const QString& label);

private:
    void fillTable();
    void showRoom(int room);
    void showState(int room, const QString& note);
    // The state of the room the console is linked to, from the console's own setting; false
    // when it is not linked to that room.
    bool showLinkedState(int room);
    void sync();
    void viewChanged();
    void runRooms(VenueAction action, const std::vector<int>& rooms);
    void roomEnded(std::size_t index, const RoomReport& report);
    void runEnded();
    void fileChanged();
    bool linkedTo(int room) const;
    void message(const QString& text, bool error);
    const VenueRoom& room(int index) const {
        return venue_->rooms.at(static_cast<std::size_t>(index));
    }

    CMivoView& view_;
    PortRouting& routing_;
    std::optional<Venue> venue_;
    QString venuePath_;
    std::vector<RoomState> states_;
    std::unique_ptr<SnapshotStore> store_;
    std::unique_ptr<RoomJobs> jobs_;
    std::vector<int> running_; // the rooms of the run under way, by the run's index
    VenueAction runAction_ = VenueAction::Check;
    QFileSystemWatcher watcher_;
    bool reloadWaiting_ = false;
    int connecting_ = -1;
    bool connectStarted_ = false;
    int linkedRoom_ = -1;
    bool compareWhenLinked_ = false;

    QLabel* venueName_;
    QTableWidget* table_;
    ElidingColumns* columns_;
    QPushButton* checkAll_;
    QPushButton* connect_;
    QPushButton* write_;
    QPushButton* compare_;
    QProgressBar* progress_;
};

} // namespace mivo
