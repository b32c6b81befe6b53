/*
 * Starts the window program. Options are parsed and the display is checked before the application
 * object is built, so help, version and error texts work on a machine without a screen. The exit
 * status is 0 for help and version, 2 for bad options, 1 without a display, and otherwise what the
 * application's run returns.
 */
#include "app/CMivoApp.h"
#include "presets/NativeFile.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Qt aborts without a display; say why instead.
bool displayAvailable(const mivo::AppOptions& options) {
#if defined(__linux__) || defined(__FreeBSD__)
    // getenv gives null for a variable that is not set, and that null is passed on as it is.
    return mivo::displayAvailable(options, std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                  std::getenv("WAYLAND_DISPLAY"));
#else
    (void)options;
    return true;
#endif
}

} // namespace

int main(int argc, char** argv) {
    mivo::AppOptions options;
    std::string message;
    const std::vector<std::string> args = mivo::native::utf8Arguments(argc, argv);
    switch (mivo::parseAppOptions(args, options, message)) {
    case mivo::ParseOutcome::Help:
        std::cout << mivo::appUsage();
        return 0;
    case mivo::ParseOutcome::Version:
        std::cout << "mivo " << MIVO_VERSION << '\n';
        return 0;
    case mivo::ParseOutcome::Error:
        std::cerr << "mivo: " << message << '\n' << mivo::appUsage();
        return 2;
    case mivo::ParseOutcome::Run:
        break;
    }
    if (!displayAvailable(options)) {
        std::cerr << "mivo: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Start it from a desktop session, or set QT_QPA_PLATFORM=offscreen to run "
                     "it without a screen.\n";
        return 1;
    }
    // Set before the application object exists, so nothing it builds can look for the TLS files
    // too early.
    mivo::setDefaultTlsFiles(options.tls);
    mivo::CMivoApp app(argc, argv);
    return app.run(options);
}
