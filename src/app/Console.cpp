#include "app/Console.h"

#include "app/CMainFrame.h"
#include "app/CMivoView.h"
#include "app/ConsoleSession.h"
#include "serial/CSerialPort.h"

namespace mivo {

Console::~Console() {
    // The window hears nothing from the session while it goes.
    session_->blockSignals(true);
    frame_.reset();
    ownView_.reset();
    session_.reset();
}

std::unique_ptr<Console> buildConsole(const ConsoleParts& parts) {
    std::unique_ptr<Console> built(new Console);
    built->session_ =
        std::make_unique<ConsoleSession>(parts.console, parts.port, parts.dialogs, parts.driver);
    ConsoleSession& session = *built->session_;
    if (CSerialPort* driver = parts.driver) {
        session.setPortNames([driver](int n) { return driver->directory().device(n); });
        session.setNamedPorts([driver] { return driver->directory().preferred(); });
    }
    auto view = std::make_unique<CMivoView>(session);
    built->view_ = view.get();
    if (parts.framed) {
        built->frame_ = std::make_unique<CMainFrame>(view.release()); // owns the view
    } else {
        built->ownView_ = std::move(view);
    }
    return built;
}

} // namespace mivo
