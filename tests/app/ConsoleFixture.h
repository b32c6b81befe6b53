// The console as the application builds it (session, view, main window, the driver's owner and
// its port names), for the window's tests: each test gives the port and answers the dialogs.
#pragma once

#include "FakeDialogs.h"
#include "app/CMainFrame.h"
#include "app/CMivoView.h"
#include "app/Console.h"
#include "app/ConsoleSession.h"
#include "app/EditHistory.h"
#include "link/ConsoleState.h"
#include "serial/CSerialPort.h"

#include <gtest/gtest.h>

#include <memory>

namespace mivo::testkit {

enum class Framing { ViewAlone, InWindow };

// The console over a port the test drives itself (a fake that records frames).
inline std::unique_ptr<Console> buildOn(ConsoleState& console, SerialPortInterface& port,
                                        Dialogs& dialogs, Framing framing) {
    return buildConsole({console, port, dialogs, nullptr, framing == Framing::InWindow});
}

// The console over a real driver, whose owner the session becomes.
inline std::unique_ptr<Console> buildOn(ConsoleState& console, CSerialPort& driver,
                                        Dialogs& dialogs, Framing framing) {
    return buildConsole({console, driver, dialogs, &driver, framing == Framing::InWindow});
}

// A test with the console's state and dialogs; build() puts the console on the test's port. The
// console goes before the test's own members (the port it was built on).
template <typename DialogsT = fakes::FakeDialogs> class ConsoleFixture : public ::testing::Test {
public:
    template <typename Port> void build(Port& port, Framing framing) {
        built = buildOn(console, port, dialogs, framing);
        view = &built->view();
        session = &built->session();
        frame = built->frame();
    }
    void destroy() {
        built.reset();
        view = nullptr;
        session = nullptr;
        frame = nullptr;
    }
    void TearDown() override { destroy(); }

    ConsoleState console;
    DialogsT dialogs;
    std::unique_ptr<Console> built;
    CMivoView* view = nullptr;
    ConsoleSession* session = nullptr;
    CMainFrame* frame = nullptr; // null for a view alone
};

} // namespace mivo::testkit
