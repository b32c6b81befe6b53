// mivo-sim: the processor simulator on a pseudo-terminal, for trying the console without
// hardware and for scripted tests. Prints the device path first, serves until SIGINT/SIGTERM.
#include "link/NetworkPortName.h"
#include "sim/PtySimulator.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace {

using mivo::PtySimulator;

// What the command line asks for.
struct Settings {
    // Filled by the option takers, then moved into the simulator by main, so nothing may read it
    // after that move.
    PtySimulator::Options options;
    // Empty until --image gives it; main puts the store path here when only --store was given and
    // that file exists.
    std::filesystem::path imagePath;
    std::string logPath;
};

// One option as --help shows it and as the command line takes it. `take` is given the value
// (none for a flag) and refuses a bad one, which `refusal` then explains.
struct Option {
    // Compared with the whole argument, so "--delay=5" matches nothing.
    std::string_view name;
    // Being empty or not also decides whether main consumes the next argument as the value.
    std::string_view value; // what --help calls the value; empty for a flag
    std::string_view help;  // lines after the first continue it
    // Null marks the entries main answers itself before the table lookup; printUsage leaves those
    // out of the synopsis.
    bool (*take)(Settings&, const char* value) = nullptr;
    // Every option whose `take` can return false needs one, since main builds a std::string from
    // it without a null check.
    const char* refusal = nullptr;
};

bool takeDelay(Settings& s, const char* v) {
    char* end = nullptr;
    const long ms = std::strtol(v, &end, 10);
    // Empty text is tested by itself because strtol leaves `end` at the start and yields 0 for it.
    // "20ms" stops at the "m" and is refused by *end, and a number too large for a long saturates,
    // so the upper bound catches it.
    if (*v == '\0' || *end != '\0' || ms < 0 || ms > 60000) {
        return false;
    }
    s.options.faults.delay = std::chrono::milliseconds(ms);
    return true;
}

bool takeListenAddress(Settings& s, const char* v) {
    // Host and port are stored only after the whole address has parsed, so a refusal leaves the
    // settings untouched.
    const auto address = mivo::parseListenAddress(v);
    if (!address) {
        return false;
    }
    s.options.listenHost = address->host;
    s.options.listenPort = address->port;
    return true;
}

// In the order --help lists them; --help and --version are answered before any other.
const Option kOptions[] = {
    {"--image", "FILE", "start with the setting in this preset file",
     [](Settings& s, const char* v) { return s.imagePath = v, true; }},
    {"--store", "FILE",
     "keep the setting in this file across runs (read at start unless\n"
     "--image is given, written on every change)",
     [](Settings& s, const char* v) { return s.options.storePath = v, true; }},
    {"--log", "FILE", "append the log to FILE instead of standard error",
     [](Settings& s, const char* v) { return s.logPath = v, true; }},
    {"--silent", "", "answer nothing, like a device that is switched off",
     [](Settings& s, const char*) { return s.options.faults.silent = true; }},
    {"--no-extension", "", "refuse the extension block, like an older processor",
     [](Settings& s, const char*) { return s.options.faults.noExtension = true; }},
    {"--wrong-length", "", "announce 375 hex characters in the main block reply",
     [](Settings& s, const char*) { return s.options.faults.wrongLength = true; }},
    {"--short-block", "", "send the main block reply one hex digit short",
     [](Settings& s, const char*) { return s.options.faults.shortBlock = true; }},
    {"--extra-char", "", "send a carriage return after every reply",
     [](Settings& s, const char*) { return s.options.faults.extraChar = true; }},
    {"--drop-on-write", "", "leave the line when a write arrives, like a cable pulled mid-write",
     [](Settings& s, const char*) { return s.options.faults.dropOnWrite = true; }},
    {"--delay", "MS", "answer MS milliseconds late (0 to 60000)", takeDelay,
     "--delay takes milliseconds, 0 to 60000"},
    {"--listen", "tcp://ADDRESS:PORT",
     "serve the processor on this TCP port too (an IPv4 address; port 0\n"
     "lets the system choose), as a network bridge would; the second line\n"
     "printed is then tcp://ADDRESS:PORT with the port served",
     takeListenAddress, "--listen takes tcp://ADDRESS:PORT, e.g. tcp://127.0.0.1:4001"},
    {"--help", "", "show this text"},
    {"--version", "", "show the version"},
};

// Also the source of the mivo-sim(1) manual page: see packaging/man.
void printUsage(std::ostream& os) {
    constexpr std::size_t kWidth = 90;
    constexpr std::string_view kCommand = "usage: mivo-sim";
    // One wider than the command: the 15 characters of "usage: mivo-sim" plus the space that
    // precedes an item, so wrapped items line up under the first.
    const std::string indent(kCommand.size() + 1, ' ');
    std::string line(kCommand);
    for (const Option& o : kOptions) {
        if (o.take == nullptr) {
            continue; // --help and --version stand alone
        }
        std::string item = "[" + std::string(o.name);
        item += o.value.empty() ? "]" : " " + std::string(o.value) + "]";
        // The 1 counts the joining space. An item that ends exactly at column 90 still fits, and
        // an item is never split.
        if (line.size() + 1 + item.size() > kWidth) {
            os << line << '\n';
            line = indent + item;
        } else {
            line += " " + item;
        }
    }
    // The loop writes a line only when the next item overflows it, so the last one is still
    // pending here.
    os << line << '\n';
    os << "Simulates the Mivo karaoke audio processor on a pseudo-terminal. It prints the device\n"
          "path as its first line (point mivo or mivo-cli at it), answers the greeting and the "
          "bulk\n"
          "transfers, applies every live frame to its own image and logs what it receives, until\n"
          "SIGINT or SIGTERM.\n"
          "\n"
          "Options:\n";
    // "  --image FILE" is 14 characters and gets 4 spaces of padding. A label of exactly 18
    // already wraps, as no space would be left before its help text.
    constexpr std::size_t kHelpColumn = 18;
    for (const Option& o : kOptions) {
        std::string label = "  " + std::string(o.name);
        if (!o.value.empty()) {
            label += " " + std::string(o.value);
        }
        // A label too long for its column stands on a line of its own.
        os << label
           << (label.size() < kHelpColumn ? std::string(kHelpColumn - label.size(), ' ')
                                          : '\n' + std::string(kHelpColumn, ' '));
        // Copied character by character so that each newline inside the help text is followed by
        // the indent of the help column.
        for (const char c : o.help) {
            os << c;
            if (c == '\n') {
                os << std::string(kHelpColumn, ' ');
            }
        }
        os << '\n';
    }
}

// Returns 2 for a bad command line; main returns 1 when an image, the log or the start fails, so a
// script can tell them apart.
int usage(const std::string& problem) {
    std::cerr << "mivo-sim: " << problem << '\n';
    printUsage(std::cerr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace mivo;
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Must come before the lookup, because these entries have no `take` to call. Arguments are
        // handled left to right, so an unknown option in front of --help still ends in the error.
        if (arg == "--help" || arg == "-h") {
            printUsage(std::cout);
            return 0;
        }
        if (arg == "--version") {
            std::cout << "mivo-sim " << MIVO_VERSION << '\n';
            return 0;
        }
        const auto option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                         [&](const Option& o) { return o.name == arg; });
        if (option == std::end(kOptions)) {
            return usage("unknown option " + std::string(arg));
        }
        const char* value = nullptr;
        if (!option->value.empty()) {
            // The next argument is the value whatever it looks like: "--log --silent" logs to a
            // file named "--silent".
            if (i + 1 >= argc) {
                return usage(std::string(arg) + " needs a value");
            }
            value = argv[++i];
        }
        // Options apply in the order given, so a repeated one overwrites its earlier value.
        if (!option->take(settings, value)) {
            return usage(option->refusal);
        }
    }
    PtySimulator::Options& options = settings.options;
    std::filesystem::path& imagePath = settings.imagePath;
    const std::string& logPath = settings.logPath;

    // The store keeps the image across runs; an explicit image wins over it.
    std::string error;
    // A store file that does not exist yet is no error: the simulator then starts with the
    // defaults.
    if (imagePath.empty() && !options.storePath.empty() &&
        std::filesystem::exists(options.storePath)) {
        imagePath = options.storePath;
    }
    if (!imagePath.empty()) {
        options.image = loadImageFile(imagePath, &error);
        if (!options.image) {
            std::cerr << "mivo-sim: " << imagePath.string() << ": " << error << '\n';
            return 1;
        }
    }

    // Declared at this level and before the simulator, because the log callback keeps a reference
    // to the stream and the simulator is destroyed first.
    std::ofstream logFile;
    if (!logPath.empty()) {
        logFile.open(logPath, std::ios::app);
        if (!logFile) {
            std::cerr << "mivo-sim: cannot open log " << logPath << '\n';
            return 1;
        }
    }
    std::ostream& logStream = logPath.empty() ? std::cerr : logFile;
    // std::endl flushes each line, so the log can be followed while the simulator runs.
    options.log = [&logStream](std::string_view line) { logStream << line << std::endl; };

    // Blocked before the serving thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A signal that arrives between here and sigwait stays pending and is taken there, so an early
    // stop request is not lost.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Copied first, as the next line moves the options away and the address is still to be
    // printed.
    const std::string listenHost = options.listenHost;
    PtySimulator simulator(std::move(options));
    if (!simulator.start(&error)) {
        std::cerr << "mivo-sim: " << error << '\n';
        return 1;
    }
    // Flushed at once: a script reading through a pipe waits for this line before it can open the
    // device.
    std::cout << simulator.devicePath() << std::endl;
    if (!listenHost.empty()) {
        // The port comes from the simulator rather than the option, which may have been 0.
        std::cout << "tcp://" << listenHost << ':' << simulator.listeningPort() << std::endl;
    }

    int signal = 0;
    sigwait(&stopSignals, &signal);
    simulator.stop();
    return 0;
}
