#include "app/RoomsWiring.h"

#include "app/CMainFrame.h"
#include "app/ConsoleSession.h"
#include "app/MainMenus.h"
#include "app/PortRouting.h"
#include "app/PortsDialog.h"
#include "app/RoomsPanel.h"
#include "app/VenueSession.h"
#include "app/WindowHistory.h"

#include <QAction>
#include <QDockWidget>
#include <QSettings>

#include <memory>

namespace mivo {

namespace {
// Whether the user left the rooms panel shown (View > Rooms); it is, until hidden there.
constexpr const char* kRoomsShownKey = "roomsPanelShown";
} // namespace

RoomsPanel* attachRooms(CMainFrame& frame, ConsoleSession& session, PortRouting& routing,
                        WindowHistory* history) {
    auto* panel = new RoomsPanel(session, routing);
    VenueSession* venue = &panel->venueSession();
    frame.addRoomsPanel(panel);
    if (history != nullptr) {
        history->setRoomFinder(
            [venue](const std::string& port) { return venue->historyPlace(port); });
    }
    QDockWidget* dock = frame.roomsDock();
    QObject::connect(dock->toggleViewAction(), &QAction::triggered, &frame,
                     [](bool shown) { QSettings().setValue(kRoomsShownKey, shown); });
    // A venue chosen from the menu is shown whatever was left; one opened at start or reloaded
    // after an edit keeps the panel as the user left it.
    auto venueAsked = std::make_shared<bool>(false);
    QObject::connect(venue, &VenueSession::venueOpened, &frame, [dock, venueAsked] {
        if (*venueAsked) {
            QSettings().setValue(kRoomsShownKey, true);
        }
        if (QSettings().value(kRoomsShownKey, true).toBool()) {
            dock->show();
        }
    });
    QObject::connect(venue, &VenueSession::linkedRoomChanged, &frame, &CMainFrame::setRoomName);
    QObject::connect(venue, &VenueSession::linkedRoomChanged, &session,
                     [&session](const QString& room) { session.setLinkedRoom(room); });
    // With a venue open, the window's write goes to the room chosen in it.
    session.setRoomWriter([venue] { return venue->writeChosenRoom(); });
    QObject::connect(
        venue, &VenueSession::compareRequested, &frame,
        [&frame](const QString& file, const QString& label) { frame.openCompare(file, label); });
    if (MainMenus* menus = frame.menus()) {
        QObject::connect(menus, &MainMenus::portsRequested, &frame,
                         [&frame, &routing] { editPorts(frame, routing); });
        QObject::connect(menus, &MainMenus::venueRequested, panel, [panel, venueAsked] {
            *venueAsked = true;
            panel->chooseVenue();
            *venueAsked = false;
        });
    }
    return panel;
}

void editPorts(CMainFrame& frame, PortRouting& routing) {
    PortsDialog dialog(keptPortEntries(), &frame);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    keepPortEntries(dialog.entries());
    // While a room is linked its port alone stays; the list takes over once it is left.
    if (!routing.onlyOne()) {
        routing.useKeptList();
    }
}

} // namespace mivo
