/*
 * Turns the console's command line into AppOptions and tells whether a display is named for its
 * window. parseAppOptions walks the arguments once, tries the console's own options first, then
 * Qt's, and takes what is left without a dash as the preset file. Qt's options are recognised so
 * that they can be stepped over; the platform name alone is kept, and displayAvailable reads it.
 * The first error ends the walk, leaving `options` partly filled.
 */
#include "app/AppOptions.h"

#include "link/NetworkPortName.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace mivo {
namespace {

// QGuiApplication's and QApplication's own options; Qt reads them with one dash or two.
constexpr std::array<std::string_view, 16> kQtOptionsWithValue = {
    "platform",     "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon",  "qwindowtitle",       "session",       "display", "geometry",
    "style",        "stylesheet",         "name",          "title",   "visual",
    "qmljsdebugger"};
// These take no value, so the argument after one is read on its own. Both lists hold names without
// dashes, which qtOptionLength strips before it searches.
constexpr std::array<std::string_view, 6> kQtFlags = {"reverse", "widgetcount", "nograb",
                                                      "dograb",  "sync",        "testability"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// How many arguments a Qt option at args[i] takes up (1 or 2), or 0 when it is not one.
std::size_t qtOptionLength(const std::vector<std::string>& args, std::size_t i) {
    std::string_view a = args[i];
    // A lone "-" gives 0 and ends as an unknown option in parseAppOptions.
    if (a.size() < 2 || a[0] != '-') {
        return 0;
    }
    a.remove_prefix(a[1] == '-' ? 2 : 1);
    if (a.rfind("qt", 0) == 0) { // -qtwhatever: Qt's private switches
        return 1;
    }
    // "-style=fusion" carries its value and takes up one argument. A flag with a value, such as
    // "-reverse=1", is not in the list searched here and gives 0.
    const std::size_t equals = a.find('=');
    if (equals != std::string_view::npos) {
        return contains(kQtOptionsWithValue, a.substr(0, equals)) ? 1 : 0;
    }
    if (contains(kQtFlags, a)) {
        return 1;
    }
    if (contains(kQtOptionsWithValue, a)) {
        // "-style fusion" takes up two. As the last argument, "-style" has no value to take, so it
        // gives 0 and is reported as unknown.
        return i + 1 < args.size() ? 2 : 0;
    }
    return 0;
}

// The platform named by a Qt option at args[i] taking `length` arguments, if it is -platform.
// Qt reads only the separate form "-platform NAME".
std::optional<std::string> platformValue(const std::vector<std::string>& args, std::size_t i,
                                         std::size_t length) {
    std::string_view a = args[i];
    // "--platform" and "-platform" both come down to "platform"; "-platform=xcb" keeps its tail
    // and does not match.
    a.remove_prefix(a.size() > 1 && a[1] == '-' ? 2 : 1);
    // A length of 2 means qtOptionLength has already seen that args[i + 1] exists.
    if (a == "platform" && length == 2) {
        return args[i + 1];
    }
    return std::nullopt;
}

// A variable set to nothing counts as unset.
bool isSet(const char* value) {
    return value != nullptr && *value != '\0';
}

} // namespace

// Looks at names alone and opens no display, so true does not prove that one answers. Any one of
// the four sources is enough.
bool displayAvailable(const AppOptions& options, const char* qpaPlatform, const char* x11Display,
                      const char* waylandDisplay) {
    return !options.qtPlatform.empty() || isSet(qpaPlatform) || isSet(x11Display) ||
           isSet(waylandDisplay);
}

// The text is a string literal, so the pointer stays valid and must not be freed. It is written by
// hand: an option added to parseAppOptions has to be added here too.
const char* appUsage() {
    // Also the source of the mivo(1) manual page: see packaging/man.
    return "usage: mivo [--port DEVICE]... [--simulate] [--lang en|zh] [--log FILE]\n"
           "            [--venue FILE] [--ca FILE] [--cert FILE --key FILE] [FILE.cfg]\n"
           "The PC control console of the Mivo karaoke audio processor. It finds the processor on "
           "a\n"
           "serial port, reads its whole setting, edits every parameter live on four pages\n"
           "(effect, microphone, music, output) and keeps settings as preset files.\n"
           "\n"
           "FILE.cfg, when given, is the preset opened at start.\n"
           "\n"
           "Options:\n"
           "  --port DEVICE  try this serial device first (repeatable); then come the ports\n"
           "                 kept in Device > Ports..., then the system's serial ports, sorted\n"
           "                 by name. A processor on the network is tcp://HOST:PORT or\n"
           "                 rfc2217://HOST:PORT, or either inside TLS: tls://HOST:PORT,\n"
           "                 rfc2217+tls://HOST:PORT; those are tried first\n"
           "  --simulate     start the built-in processor simulator and try it first\n"
           "  --lang LANG    interface language: en (English) or zh (Chinese); default: the\n"
           "                 system's language\n"
           "  --log FILE     append one JSON line per frame sent or received to FILE\n"
           "  --venue FILE   open this venue file's rooms beside the pages (default: the\n"
           "                 venue opened last)\n"
           "  --ca FILE      the CA certificates (PEM) a TLS bridge's certificate must be\n"
           "                 signed by, in place of the system's\n"
           "  --cert FILE --key FILE\n"
           "                 the console's own certificate and its key (PEM), for a TLS\n"
           "                 bridge that requires one\n"
           "  --help         show this text\n"
           "  --version      show the version\n"
           "Qt's own options (-platform, -style, -session, -reverse, ...) are accepted too.\n";
}

ParseOutcome parseAppOptions(const std::vector<std::string>& args, AppOptions& options,
                             std::string& message) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves i onto it, so the loop's own ++i then
        // passes it. The argument is taken as it stands: in "--log --simulate", --simulate is the
        // file's name. `a` goes on referring to the option, which the messages below rely on.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                message = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        if (a == "--simulate") {
            options.simulate = true;
        } else if (a == "--port") {
            std::string device;
            if (!value(device)) {
                return ParseOutcome::Error;
            }
            // Only a name that looks like a network port is checked here; any other goes into the
            // list as given, in command-line order.
            if (looksLikeNetworkPortName(device) && !parseNetworkPortName(device)) {
                message = "--port " + device + ": a network port is " + kNetworkPortForms;
                return ParseOutcome::Error;
            }
            options.ports.push_back(device);
        } else if (a == "--lang") {
            // The value is stored before it is checked, so a refused language stays in `options`
            // beside the Error result.
            if (!value(options.language)) {
                return ParseOutcome::Error;
            }
            if (options.language != "en" && options.language != "zh") {
                message = "--lang takes en or zh, not " + options.language;
                return ParseOutcome::Error;
            }
        } else if (a == "--log") {
            if (!value(options.logFile)) {
                return ParseOutcome::Error;
            }
        } else if (a == "--venue") {
            if (!value(options.venue)) {
                return ParseOutcome::Error;
            }
        } else if (a == "--ca" || a == "--cert" || a == "--key") {
            // Binding to the chosen field lets the three options share one check. Unlike --log and
            // --venue, they refuse an empty name.
            std::string& file = a == "--ca"     ? options.tls.ca
                                : a == "--cert" ? options.tls.cert
                                                : options.tls.key;
            if (!value(file)) {
                return ParseOutcome::Error;
            }
            if (file.empty()) {
                message = a + " names no file";
                return ParseOutcome::Error;
            }
        } else if (a == "--help" || a == "-h") {
            // Ends the walk at once: "--help --bogus" gives Help, while "--bogus --help" is an
            // error.
            return ParseOutcome::Help;
        } else if (a == "--version") {
            return ParseOutcome::Version;
        } else if (const std::size_t n = qtOptionLength(args, i); n > 0) {
            // This branch has to stand before the one for a leading dash, which would refuse Qt's
            // options as unknown.
            if (const auto platform = platformValue(args, i, n)) {
                options.qtPlatform = *platform;
            }
            // For "-style fusion" n is 2, so i moves on by one here and by one more in the loop;
            // for a flag n is 1 and i stays.
            i += n - 1;
        } else if (a.rfind("-", 0) == 0) {
            message = "unknown option " + a;
            return ParseOutcome::Error;
        } else if (!options.presetFile.empty()) {
            message = "one preset file at a time: " + options.presetFile + " and " + a;
            return ParseOutcome::Error;
        } else {
            // Only arguments without a leading dash get here, so a file named "-a.cfg" has to be
            // given as "./-a.cfg".
            options.presetFile = a;
        }
    }
    // Checked after the loop, since --cert and --key may come in either order with other options
    // between them.
    if (const std::string problem = tlsFilesProblem(options.tls); !problem.empty()) {
        message = problem + ": give --cert and --key together";
        return ParseOutcome::Error;
    }
    return ParseOutcome::Run;
}

} // namespace mivo
