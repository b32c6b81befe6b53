#pragma once

// The console's main window with the rooms panel docked beside the pages, wired as the
// application wires it, over fake dialogs: what the rooms figures and pictures are taken of.
#include "FakeDialogs.h"
#include "app/CMainFrame.h"
#include "app/CMivoView.h"
#include "app/Console.h"
#include "app/PortRouting.h"
#include "app/RoomsPanel.h"
#include "app/RoomsWiring.h"
#include "link/ConsoleState.h"
#include "serial/CSerialPort.h"

namespace mivo::bench {

struct RoomsWindow {
    RoomsWindow()
        : window(buildConsole({console, port, dialogs, &port})), view(&window->view()),
          frame(*window->frame()), panel(attachRooms(frame, window->session(), routing)) {
        frame.show();
    }

    ConsoleState console;
    fakes::FakeDialogs dialogs;
    CSerialPort port;
    PortRouting routing{port, {}};
    std::unique_ptr<Console> window;
    CMivoView* view;
    CMainFrame& frame;
    RoomsPanel* panel;
};

} // namespace mivo::bench
