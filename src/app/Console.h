#pragma once

#include <memory>

namespace mivo {

class CMainFrame;
class CMivoView;
class ConsoleSession;
class CSerialPort;
class Dialogs;
class SerialPortInterface;
struct ConsoleState;

// What the console is built over.
struct ConsoleParts {
    ConsoleState& console;
    // What the window sends through: the driver, or a log in front of it.
    SerialPortInterface& port;
    Dialogs& dialogs;
    // The driver behind `port`, if any: the session becomes its owner, and its devices name the
    // ports.
    CSerialPort* driver = nullptr;
    // The view inside the main window with its menus and status bar; or the view alone.
    bool framed = true;
};

// The console as the application runs it: the session, the view over it and the main window
// around the view. The window goes first, then the session, which says goodbye to a linked
// processor as it goes.
class Console {
public:
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    ConsoleSession& session() const { return *session_; }
    CMivoView& view() const { return *view_; }
    // Null for a view alone.
    CMainFrame* frame() const { return frame_.get(); }

private:
    friend std::unique_ptr<Console> buildConsole(const ConsoleParts& parts);
    Console() = default;

    std::unique_ptr<ConsoleSession> session_;
    CMivoView* view_ = nullptr; // the frame's, or `ownView_`
    std::unique_ptr<CMivoView> ownView_;
    std::unique_ptr<CMainFrame> frame_;
};

std::unique_ptr<Console> buildConsole(const ConsoleParts& parts);

} // namespace mivo
