#include "cli/Cli.h"

#include "cli/Commands.h"
#include "cli/ShownTexts.h"
#include "link/NetworkPortName.h"

#include <algorithm>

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
          "  --help           show this text; after a command, that command's usage\n"
          "  --version        show the version\n"
          "  --log FILE       with read, write, get, set, compare and restore: append one JSON\n"
          "                   line per frame sent or received on the link, {\"t\": seconds,\n"
          "                   \"dir\": \"tx\"|\"rx\", \"frame\": text}, after a first line\n"
          "                   (\"dir\": \"note\") with the UTC time and the command line\n"
          "  --lang en|zh     the language of the texts every command prints (show, get, diff,\n"
          "                   compare, set, write, restore, venue; the legend of plot); by\n"
          "                   default the window's (the system's UI language)\n"
          "  -o -             the preset (defaults, read) or the PNG (plot) goes to stdout\n"
          "\n"
          "DEVICE is a serial device (/dev/ttyUSB0, COM3) or a processor on the network:\n"
          "tcp://HOST:PORT (raw TCP) or rfc2217://HOST:PORT (Telnet with RFC 2217).\n"
          "\n"
          "FIELD names are those that 'mivo-cli show' prints.\n"
          "\n"
          "History: every setting read from or written to a processor is kept as a preset in\n"
          "a folder per device (or venue room) under the user's application data folder, or\n"
          "the venue's own history folder; never overwritten, never deleted.\n"
          "\n"
          "Results go to stdout; notes, warnings and errors to stderr.\n"
          "\n"
          "Exit status:\n"
          "  0  success; for diff, compare and venue check: the same\n"
          "  1  failure, with a message on stderr; for diff, compare and venue check: different\n"
          "  2  usage error; for diff, compare and venue check: trouble (a file that cannot be\n"
          "     read, a processor that cannot be reached)\n";
}

void printCommandHelp(std::ostream& os, const Command& c) {
    printUsage(os, c.usage);
    if (c.summary != nullptr) {
        os << '\n' << c.summary << '\n';
    }
}

bool asksForHelp(const std::vector<std::string>& words) {
    return std::any_of(words.begin() + 1, words.end(),
                       [](const std::string& w) { return w == "--help" || w == "-h"; });
}

// The command line as typed, words with blanks or quotes in single quotes.
std::string commandLine(const std::vector<std::string>& words) {
    std::string line = "mivo-cli";
    for (const std::string& w : words) {
        line += ' ';
        if (!w.empty() && w.find_first_of(" \t'\"") == std::string::npos) {
            line += w;
            continue;
        }
        line += '\'';
        for (const char ch : w) {
            line += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        }
        line += '\'';
    }
    return line;
}

} // namespace

void printUsage(std::ostream& os, const std::string& usage) {
    os << "usage: mivo-cli " << usage << '\n';
}

int usageError(const CliArgs& args, std::ostream& err, const std::string& problem) {
    if (!problem.empty()) {
        err << "mivo-cli: " << problem << '\n';
    }
    printUsage(err, args.usage);
    return kExitUsage;
}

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
        for (const Command& c : historyCommands()) {
            list.push_back(&c);
        }
        list.push_back(&venueCommand());
        for (const Command& c : accessCommands()) {
            list.push_back(&c);
        }
        list.push_back(&eqCommand());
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
        if (asksForHelp(words)) {
            printCommandHelp(out, c);
            return kExitOk;
        }
        std::string error;
        auto args = parseArgs({words.begin() + 1, words.end()}, c.valuedOptions, error, c.flags);
        if (!args) {
            err << "mivo-cli: " << error << '\n';
            printUsage(err, c.usage);
            return kExitUsage;
        }
        args->commandLine = commandLine(words);
        args->usage = c.usage;
        if (!cliLanguage(*args)) {
            return usageError(*args, err, "--lang takes en or zh");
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
