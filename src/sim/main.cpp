// mivo-sim: the processor simulator on a pseudo-terminal, for trying the console without
// hardware and for scripted tests. Prints the device path first, serves until SIGINT/SIGTERM.
#include "link/NetworkPortName.h"
#include "sim/PtySimulator.h"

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

// Also the source of the mivo-sim(1) manual page: see packaging/man.
constexpr const char* kUsage =
    "usage: mivo-sim [--image FILE] [--store FILE] [--log FILE] [--silent] [--no-extension]\n"
    "                [--wrong-length] [--short-block] [--extra-char] [--drop-on-write]\n"
    "                [--delay MS] [--listen tcp://ADDRESS:PORT]\n"
    "Simulates the Mivo karaoke audio processor on a pseudo-terminal. It prints the device\n"
    "path as its first line (point mivo or mivo-cli at it), answers the greeting and the bulk\n"
    "transfers, applies every live frame to its own image and logs what it receives, until\n"
    "SIGINT or SIGTERM.\n"
    "\n"
    "Options:\n"
    "  --image FILE    start with the setting in this preset file\n"
    "  --store FILE    keep the setting in this file across runs (read at start unless\n"
    "                  --image is given, written on every change)\n"
    "  --log FILE      append the log to FILE instead of standard error\n"
    "  --silent        answer nothing, like a device that is switched off\n"
    "  --no-extension  refuse the extension block, like an older processor\n"
    "  --wrong-length  announce 375 hex characters in the main block reply\n"
    "  --short-block   send the main block reply one hex digit short\n"
    "  --extra-char    send a carriage return after every reply\n"
    "  --drop-on-write leave the line when a write arrives, like a cable pulled mid-write\n"
    "  --delay MS      answer MS milliseconds late (0 to 60000)\n"
    "  --listen tcp://ADDRESS:PORT\n"
    "                  serve the processor on this TCP port too (an IPv4 address; port 0\n"
    "                  lets the system choose), as a network bridge would; the second line\n"
    "                  printed is then tcp://ADDRESS:PORT with the port served\n"
    "  --help          show this text\n"
    "  --version       show the version\n";

int usage(const std::string& problem) {
    std::cerr << "mivo-sim: " << problem << '\n' << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace mivo;
    PtySimulator::Options options;
    std::filesystem::path imagePath;
    std::string logPath;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--silent") {
            options.faults.silent = true;
        } else if (arg == "--no-extension") {
            options.faults.noExtension = true;
        } else if (arg == "--wrong-length") {
            options.faults.wrongLength = true;
        } else if (arg == "--short-block") {
            options.faults.shortBlock = true;
        } else if (arg == "--extra-char") {
            options.faults.extraChar = true;
        } else if (arg == "--drop-on-write") {
            options.faults.dropOnWrite = true;
        } else if (arg == "--listen") {
            const char* v = value();
            const auto address = v == nullptr ? std::nullopt : parseListenAddress(v);
            if (!address) {
                return usage("--listen takes tcp://ADDRESS:PORT, e.g. tcp://127.0.0.1:4001");
            }
            options.listenHost = address->host;
            options.listenPort = address->port;
        } else if (arg == "--delay" || arg == "--image" || arg == "--store" || arg == "--log") {
            const char* v = value();
            if (v == nullptr) {
                return usage(std::string(arg) + " needs a value");
            }
            if (arg == "--delay") {
                char* end = nullptr;
                const long ms = std::strtol(v, &end, 10);
                if (*v == '\0' || *end != '\0' || ms < 0 || ms > 60000) {
                    return usage("--delay takes milliseconds, 0 to 60000");
                }
                options.faults.delay = std::chrono::milliseconds(ms);
            } else if (arg == "--image") {
                imagePath = v;
            } else if (arg == "--store") {
                options.storePath = v;
            } else {
                logPath = v;
            }
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--version") {
            std::cout << "mivo-sim " << MIVO_VERSION << '\n';
            return 0;
        } else {
            return usage("unknown option " + std::string(arg));
        }
    }

    // The store keeps the image across runs; an explicit image wins over it.
    std::string error;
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

    std::ofstream logFile;
    if (!logPath.empty()) {
        logFile.open(logPath, std::ios::app);
        if (!logFile) {
            std::cerr << "mivo-sim: cannot open log " << logPath << '\n';
            return 1;
        }
    }
    std::ostream& logStream = logPath.empty() ? std::cerr : logFile;
    options.log = [&logStream](std::string_view line) { logStream << line << std::endl; };

    // Blocked before the serving thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const std::string listenHost = options.listenHost;
    PtySimulator simulator(std::move(options));
    if (!simulator.start(&error)) {
        std::cerr << "mivo-sim: " << error << '\n';
        return 1;
    }
    std::cout << simulator.devicePath() << std::endl;
    if (!listenHost.empty()) {
        std::cout << "tcp://" << listenHost << ':' << simulator.listeningPort() << std::endl;
    }

    int signal = 0;
    sigwait(&stopSignals, &signal);
    simulator.stop();
    return 0;
}
