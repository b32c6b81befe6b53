#pragma once

#include "link/TlsFiles.h"

#include <string>
#include <vector>

namespace mivo {

// What the console is started with.
struct AppOptions {
    std::vector<std::string> ports; // tried first, in this order
    bool simulate = false;          // start the built-in processor simulator and try it first
    std::string language;           // "en" or "zh"; empty: the system's UI language decides
    std::string logFile;            // one JSON line per frame when set
    std::string qtPlatform;         // the value of Qt's own -platform option, if given
    std::string presetFile;         // opened at start when given
    std::string venue;              // a venue file to open at start
    TlsFiles tls;                   // for the TLS ports, unless a venue's room names its own
};

enum class ParseOutcome { Run, Help, Version, Error };

// Reads the console's own options ("--port DEVICE" (repeatable), "--simulate", "--lang LANG",
// "--log FILE", "--venue FILE", "--ca FILE", "--cert FILE", "--key FILE", "--help", "--version",
// and one preset file to open) and lets Qt's
// own options (-platform, -style, -session, -reverse, ...) pass through to QApplication, which
// session restore relies on.
ParseOutcome parseAppOptions(const std::vector<std::string>& args, AppOptions& options,
                             std::string& message);

// The text of "mivo --help".
const char* appUsage();

// Whether Qt will find a screen to open the window on where displays are named by the
// environment (X11, Wayland): a platform chosen on the command line or in QT_QPA_PLATFORM, or a
// display named by DISPLAY or WAYLAND_DISPLAY. Unset variables are null.
bool displayAvailable(const AppOptions& options, const char* qpaPlatform, const char* x11Display,
                      const char* waylandDisplay);

} // namespace mivo
