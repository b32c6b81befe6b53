#pragma once

// The console's main window with the rooms panel docked beside the pages, wired as the
// application wires it, over fake dialogs: what the rooms figures and pictures are taken of.
#include "FakeDialogs.h"
#include "app/CMainFrame.h"
#include "app/CMivoView.h"
#include "app/PortRouting.h"
#include "app/RoomsPanel.h"
#include "app/RoomsWiring.h"
#include "link/ConsoleState.h"
#include "serial/CSerialPort.h"

namespace mivo::bench {

struct RoomsWindow {
    RoomsWindow()
        : view(wired(new CMivoView(console, port, dialogs))), frame(view),
          panel(attachRooms(frame, *view, routing)) {
        frame.show();
    }

    ConsoleState console;
    fakes::FakeDialogs dialogs;
    CSerialPort port;
    PortRouting routing{port, {}};
    CMivoView* view; // owned by the frame
    CMainFrame frame;
    RoomsPanel* panel;

private:
    CMivoView* wired(CMivoView* v) {
        port.setOwner(v);
        v->setPortNames([this](int n) { return port.directory().device(n); });
        return v;
    }
};

} // namespace mivo::bench
