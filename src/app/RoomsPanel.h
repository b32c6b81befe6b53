#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace mivo {

class ConsoleSession;
class ElidingColumns;
class PortRouting;
class VenueSession;

// The rooms of a venue file beside the pages: each room's port, where it stands against its
// preset and when its setting was last kept; Check all in the background, Connect (the read
// button's link, to that room alone), Write preset and Compare. It shows its venue session and
// gives it the commands.
class RoomsPanel : public QWidget {
    Q_OBJECT
public:
    enum Column { NameColumn, PortColumn, StateColumn, SnapshotColumn, ColumnCount };

    RoomsPanel(ConsoleSession& console, PortRouting& routing, QWidget* parent = nullptr);
    ~RoomsPanel() override;

    VenueSession& venueSession() const { return *venue_; }
    // Loads a venue file; false, with the reason shown, when it is refused (the venue shown
    // stays). Remembered as the last venue.
    bool openVenue(const QString& path);
    // Asks for a venue file, then opens it.
    void chooseVenue();

    // The room chosen in the table, -1 for none.
    int currentRoom() const;
    void selectRoom(int room);

    QTableWidget* table() const { return table_; }

private:
    void fillTable();
    void showRoom(int room);
    void showState(int room);
    void sync();

    ConsoleSession& console_;
    VenueSession* venue_;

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
