#include "cli/Cli.h"

#include "cli/Commands.h"
#include "serial/NetworkPortName.h"

namespace mivo::cli {
namespace {

// Also the source of the mivo-cli(1) manual page: see packaging/man.
void printHelp(std::ostream& os) {
    os << "usage: mivo-cli COMMAND [ARGS]\n"
          "Reads, writes and inspects the settings of the Mivo karaoke audio processor and its\n"
          "preset files. For scripts and installers.\n"
          "\n"
          "Commands:\n";
    for (const Command* c : allCommands()) {
        os << "  " << c->usage << '\n';
        if (c->summary != nullptr) {
            os << "      " << c->summary << '\n';
        }
    }
    os << "\n"
          "Options:\n"
          "  --help      show this text\n"
          "  --version   show the version\n"
          "  --log FILE  with read, write, get, set and compare: append one JSON line per frame\n"
          "              sent or received on the link, {\"t\": seconds, \"dir\": \"tx\"|\"rx\",\n"
          "              \"frame\": text}\n"
          "\n"
          "DEVICE is a serial device (/dev/ttyUSB0, COM3) or a processor on the network:\n"
          "tcp://HOST:PORT (raw TCP) or rfc2217://HOST:PORT (Telnet with RFC 2217).\n"
          "\n"
          "FIELD names are those that 'mivo-cli show' prints.\n"
          "\n"
          "Exit status:\n"
          "  0  success\n"
          "  1  failure, with a message on stderr\n"
          "  2  usage error\n";
}

} // namespace

const std::vector<const Command*>& allCommands() {
    static const std::vector<const Command*> commands = [] {
        std::vector<const Command*> list;
        for (const Command& c : offlineCommands()) {
            list.push_back(&c);
        }
        list.push_back(&plotCommand());
        for (const Command& c : linkCommands()) {
            list.push_back(&c);
        }
        return list;
    }();
    return commands;
}

int runCli(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.empty()) {
        printHelp(err);
        return kExitUsage;
    }
    const std::string& name = words.front();
    if (name == "help" || name == "--help" || name == "-h") {
        printHelp(out);
        return kExitOk;
    }
    if (name == "--version") {
        out << "mivo-cli " << MIVO_VERSION << '\n';
        return kExitOk;
    }
    for (const Command* command : allCommands()) {
        const Command& c = *command;
        if (name != c.name) {
            continue;
        }
        std::string error;
        const auto args =
            parseArgs({words.begin() + 1, words.end()}, c.valuedOptions, error, c.flags);
        if (!args) {
            err << "mivo-cli: " << error << "\nusage: mivo-cli " << c.usage << '\n';
            return kExitUsage;
        }
        if (const auto port = args->option("--port");
            port && looksLikeNetworkPortName(*port) && !parseNetworkPortName(*port)) {
            err << "mivo-cli: --port " << *port << ": a network port is tcp://HOST:PORT or "
                << "rfc2217://HOST:PORT (HOST a name, an IPv4 address or [IPv6], PORT 1 to "
                   "65535)\n";
            return kExitUsage;
        }
        return c.run(*args, out, err);
    }
    err << "mivo-cli: unknown command '" << name << "'\n";
    printHelp(err);
    return kExitUsage;
}

} // namespace mivo::cli
