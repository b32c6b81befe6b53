#include "app/RoomsWiring.h"

#include "app/CMainFrame.h"
#include "app/CMivoView.h"
#include "app/MainMenus.h"
#include "app/PortRouting.h"
#include "app/PortsDialog.h"
#include "app/RoomsPanel.h"
#include "app/WindowHistory.h"

#include <QDockWidget>

namespace mivo {

RoomsPanel* attachRooms(CMainFrame& frame, CMivoView& view, PortRouting& routing,
                        WindowHistory* history) {
    auto* panel = new RoomsPanel(view, routing);
    frame.addRoomsPanel(panel);
    if (history != nullptr) {
        history->setRoomFinder(
            [panel](const std::string& port) { return panel->historyPlace(port); });
    }
    QObject::connect(panel, &RoomsPanel::venueOpened, &frame, [panel] {
        if (auto* dock = qobject_cast<QDockWidget*>(panel->parentWidget())) {
            dock->show();
        }
    });
    QObject::connect(panel, &RoomsPanel::linkedRoomChanged, &frame, &CMainFrame::setRoomName);
    QObject::connect(panel, &RoomsPanel::linkedRoomChanged, &view, &CMivoView::setLinkedRoom);
    // With a venue open, the window's write goes to the room chosen in it.
    view.setRoomWriter([panel] { return panel->writeChosenRoom(); });
    QObject::connect(
        panel, &RoomsPanel::compareRequested, &frame,
        [&frame](const QString& file, const QString& label) { frame.openCompare(file, label); });
    if (MainMenus* menus = frame.menus()) {
        QObject::connect(menus, &MainMenus::portsRequested, &frame,
                         [&frame, &routing] { editPorts(frame, routing); });
        QObject::connect(menus, &MainMenus::venueRequested, panel, &RoomsPanel::chooseVenue);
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
