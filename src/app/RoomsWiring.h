#pragma once

namespace mivo {

class CMainFrame;
class ConsoleSession;
class PortRouting;
class RoomsPanel;
class WindowHistory;

// Device → Ports… and Device → Venue… in the window: the ports dialog, and the rooms panel
// docked beside the pages (shown once a venue is open), naming the linked room in the title.
// The panel is the frame's. With `history`, what the window reads from or writes to a room goes
// into that room's history.
RoomsPanel* attachRooms(CMainFrame& frame, ConsoleSession& session, PortRouting& routing,
                        WindowHistory* history = nullptr);

// Opens the ports dialog on the kept list; accepted, the list is kept and the next read tries it.
void editPorts(CMainFrame& frame, PortRouting& routing);

} // namespace mivo
