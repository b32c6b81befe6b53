#include "app/CMivoApp.h"

#include "app/AppIcon.h"
#include "app/CMainFrame.h"
#include "app/Console.h"
#include "app/ConsoleSession.h"
#include "app/Dialogs.h"
#include "app/FilePaths.h"
#include "app/Language.h"
#include "app/PortRouting.h"
#include "app/RoomsPanel.h"
#include "app/RoomsWiring.h"
#include "app/VenueSession.h"
#include "app/WindowHistory.h"
#include "link/ConsoleState.h"
#include "link/FrameLog.h"
#include "link/LoggedPort.h"
#include "presets/NativeFile.h"
#include "rooms/HistoryLocation.h"
#include "serial/CSerialPort.h"
#include "serial/PortDirectory.h"

#ifdef Q_OS_UNIX
#include "sim/PtySimulator.h"
#endif

#include <QApplication>
#include <QCoreApplication>

#include <filesystem>
#include <iostream>

namespace mivo {

namespace {
// Long enough for "(01bye)" to leave at 38400 baud, short enough not to hold up the exit.
constexpr int kGoodbyeWaitMs = 300;
} // namespace

struct CMivoApp::Parts {
    Parts(int& argc, char** argv) : app(argc, argv) {}
    QApplication app;
    std::unique_ptr<LanguageScope> language;
    // Outlives everything that writes to it.
    std::unique_ptr<FrameLog> log;
    ConsoleState console;
#ifdef Q_OS_UNIX
    std::unique_ptr<PtySimulator> simulator;
#endif
    std::unique_ptr<CSerialPort> port;
    std::unique_ptr<PortRouting> routing;
    // What the view and the pages send through: the port, with the log when there is one.
    std::unique_ptr<LoggedPort> loggedPort;
    std::unique_ptr<QtDialogs> dialogs;
    std::unique_ptr<WindowHistory> history;
    std::unique_ptr<Console> window;
};

CMivoApp::CMivoApp(int& argc, char** argv) : parts_(std::make_unique<Parts>(argc, argv)) {
    QCoreApplication::setOrganizationName(appidentity::kOrganisation);
    QCoreApplication::setApplicationName(appidentity::kApplicationName);
    QGuiApplication::setDesktopFileName(QStringLiteral(MIVO_APP_ID));
    QApplication::setWindowIcon(appIcon());
}

CMivoApp::~CMivoApp() {
    if (!parts_) {
        return;
    }
    // The session says goodbye as it goes; give the frame a moment on the line before the driver
    // closes the port.
    parts_->window.reset();
    if (parts_->port) {
        parts_->port->waitForPendingWrite(kGoodbyeWaitMs);
    }
    parts_->loggedPort.reset();
    parts_->port.reset();
    parts_->console.rxLine.flushObserver();
    parts_->dialogs.reset();
#ifdef Q_OS_UNIX
    parts_->simulator.reset();
#endif
}

int CMivoApp::run(const AppOptions& options) {
    Parts& p = *parts_;
    // Before anything reads a setting or a snapshot.
    if (std::string error; !moveOldSettingsAndHistory(&error)) {
        std::cerr << "mivo: " << error << '\n';
    }
    if (!options.logFile.empty()) {
        // Asked for and not writable is an error now, not a log found empty later.
        std::string error;
        p.log = FrameLog::open(native::pathFromUtf8(options.logFile), error);
        if (!p.log) {
            std::cerr << "mivo: --log: " << error << '\n';
            return 1;
        }
        FrameLog* log = p.log.get();
        p.console.rxLine.setObserver([log](std::string_view text) { log->received(text); });
    }
    if (!options.presetFile.empty() &&
        !std::filesystem::is_regular_file(native::pathFromUtf8(options.presetFile))) {
        std::cerr << "mivo: " << options.presetFile << ": no such preset file\n";
        return 1;
    }
    // Chosen once: every caption is translated as its widget is built.
    p.language = std::make_unique<LanguageScope>(chooseLanguage(options.language));
    std::vector<std::string> preferred = options.ports;
    if (options.simulate) {
#ifdef Q_OS_UNIX
        p.simulator = std::make_unique<PtySimulator>();
        std::string error;
        if (!p.simulator->start(&error)) {
            std::cerr << "mivo: cannot start the simulator: " << error << '\n';
            return 1;
        }
        preferred.insert(preferred.begin(), p.simulator->devicePath());
        std::cerr << "mivo: simulated processor on " << p.simulator->devicePath() << '\n';
#else
        std::cerr << "mivo: --simulate needs pseudo-terminals, which this system lacks\n";
        return 1;
#endif
    }
    p.port = std::make_unique<CSerialPort>();
    // The ports given for this run, then the list kept in the settings, then the system's.
    p.routing = std::make_unique<PortRouting>(*p.port, preferred);
    p.routing->useKeptList();
    p.loggedPort = std::make_unique<LoggedPort>(*p.port, p.log.get());
    p.dialogs = std::make_unique<QtDialogs>(nullptr);
    p.window = buildConsole({p.console, *p.loggedPort, *p.dialogs, p.port.get()});
    p.port->setLog(p.log.get());
    CMainFrame& frame = *p.window->frame();
    p.history = std::make_unique<WindowHistory>(p.console, *p.dialogs, defaultHistoryFolder());
    frame.setWindowHistory(p.history.get());
    p.dialogs->setParentWindow(&frame);
    RoomsPanel* rooms = attachRooms(frame, p.window->session(), *p.routing, p.history.get());
    frame.show();
    const QString venue =
        options.venue.empty()
            ? VenueSession::lastVenue()
            : QString::fromStdU16String(native::pathFromUtf8(options.venue).u16string());
    if (!venue.isEmpty()) {
        rooms->openVenue(venue);
    }
    frame.centreOnScreen();
    if (!options.presetFile.empty()) {
        // Absolute, as the dialog gives it: the recent list keeps it.
        p.window->session().openPresetFile(
            fileName(std::filesystem::absolute(native::pathFromUtf8(options.presetFile))));
    }
    return QApplication::exec();
}

} // namespace mivo
