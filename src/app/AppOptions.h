#pragma once

#include <string>
#include <vector>

namespace mivo {

// What the console is started with.
struct AppOptions {
    std::vector<std::string> ports; // tried first, in this order
    bool simulate = false;          // start the built-in processor simulator and try it first
    std::string language;           // "en" or "zh"; empty: the system's UI language decides
    std::string logFile;            // one JSON line per frame when set
};

enum class ParseOutcome { Run, Help, Version, Error };

// Reads the console's own options ("--port DEVICE" (repeatable), "--simulate", "--lang LANG",
// "--log FILE", "--help", "--version") and lets Qt's own options (-platform, -style, -session,
// -reverse, ...) pass through to QApplication, which session restore relies on.
ParseOutcome parseAppOptions(const std::vector<std::string>& args, AppOptions& options,
                             std::string& message);

// The text of "mivo --help".
const char* appUsage();

} // namespace mivo
