/*
 * Turns the words of the command line into one command's run. runCli answers help and version
 * itself, otherwise finds the first word in the joined command table and parses the rest by that
 * entry's options. For a command that reaches a processor it then sets the TLS files and the relay
 * logins, which are shared settings and not arguments, so they must be in place before the handler
 * is called. Bad usage found on the way ends with the usage status and the handler does not run.
 */
#include "cli/Cli.h"

#include "cli/Commands.h"
#include "cli/SavedLogins.h"
#include "cli/ShownTexts.h"
#include "link/NetworkPortName.h"
#include "link/TlsFiles.h"
#include "serial/RelayTransport.h"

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
    // Printed from the same table that runCli searches, so a command added there appears in the
    // help without a change here.
    for (const Command* c : allCommands()) {
        os << "  " << c->usage << '\n';
        // A command may come without a summary; it is then listed by its usage alone.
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
          "  --ca FILE        with the commands that reach a processor: the CA certificates\n"
          "                   (PEM) a TLS bridge's certificate must be signed by, in place of\n"
          "                   the system's\n"
          "  --cert FILE --key FILE\n"
          "                   with the same: the console's own certificate and its key (PEM),\n"
          "                   for a TLS bridge that requires one\n"
          "\n"
          "DEVICE is a serial device (/dev/ttyUSB0, COM3) or a processor on the network:\n"
          "tcp://HOST:PORT (raw TCP) or rfc2217://HOST:PORT (Telnet with RFC 2217), or\n"
          "either inside TLS: tls://HOST:PORT, rfc2217+tls://HOST:PORT; or a room through the\n"
          "venue server that owns its line: mivos://HOST:PORT/ROOM (TLS), or\n"
          "mivo://127.0.0.1:PORT/ROOM for a server on this machine, after 'mivo-cli login'.\n"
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

// The commands that reach a processor, and so may reach it through a TLS bridge.
constexpr std::string_view kLinkCommandNames[] = {"read",    "write",   "get", "set",
                                                  "compare", "restore", "eq",  "venue"};
constexpr std::string_view kTlsOptions[] = {"--ca", "--cert", "--key"};

// Decides by name whether a command gets the TLS options and the relay logins. A new command that
// opens a link has to be added to the list above, or it runs without both.
bool reachesProcessor(const Command& c) {
    return std::find(std::begin(kLinkCommandNames), std::end(kLinkCommandNames), c.name) !=
           std::end(kLinkCommandNames);
}

// --ca, --cert and --key of a command that reaches a processor: what every TLS port it opens
// uses unless a venue's room names its own. Empty, or the usage problem.
std::string takeTlsOptions(const CliArgs& args) {
    // An option that was not given becomes an empty path here, just like one given as an empty
    // string; the loop below goes back to the arguments to tell them apart.
    TlsFiles files;
    files.ca = args.option("--ca").value_or("");
    files.cert = args.option("--cert").value_or("");
    files.key = args.option("--key").value_or("");
    // Refuses --ca "" but lets a missing --ca pass. Without this an empty value, say from an unset
    // shell variable, would count as no option at all.
    for (const std::string_view name : kTlsOptions) {
        if (const auto value = args.option(std::string(name)); value && value->empty()) {
            return std::string(name) + " names no file";
        }
    }
    if (const std::string problem = tlsFilesProblem(files); !problem.empty()) {
        return problem + ": give --cert and --key together";
    }
    // Reached only when the options hold together, so a refused command line leaves the defaults
    // alone. With none of the three given, empty paths are set.
    setDefaultTlsFiles(files);
    return {};
}

// The kept login of the server a room is reached through, for its line; the problem when it
// cannot be used. A room without a login is refused where it is opened, naming the login.
std::string takeRelayLogin(const std::string& port) {
    const auto relay = parseRelayPortName(port);
    // A port that is not a room on a server needs no login, so this is no problem to report.
    if (!relay) {
        return {};
    }
    const std::string server = relayServerName(*relay);
    std::string problem;
    const auto login = loadLogin(server, problem);
    // Set even without a login, as an empty token. Having no login is not refused here by itself;
    // the caller stops only on a problem text.
    setRelayToken(server, login ? login->token : std::string{});
    return problem;
}

bool asksForHelp(const std::vector<std::string>& words) {
    // Skips the command's own name, so the list must not be empty; runCli has returned by then if
    // it is. The word counts wherever it stands, even where an option's value would be.
    return std::any_of(words.begin() + 1, words.end(),
                       [](const std::string& w) { return w == "--help" || w == "-h"; });
}

// The command line as typed, words with blanks or quotes in single quotes.
std::string commandLine(const std::vector<std::string>& words) {
    std::string line = "mivo-cli";
    for (const std::string& w : words) {
        line += ' ';
        // An empty word must be quoted too, or it would vanish from the line between two blanks.
        if (!w.empty() && w.find_first_of(" \t'\"") == std::string::npos) {
            line += w;
            continue;
        }
        line += '\'';
        for (const char ch : w) {
            // A single quote cannot stand inside single quotes, so the quoting is closed, an
            // escaped quote written and the quoting opened again: it's becomes 'it'\''s'.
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

// Prints args.usage, so the caller must have filled that in. An empty problem leaves out the
// message and shows the usage alone.
int usageError(const CliArgs& args, std::ostream& err, const std::string& problem) {
    if (!problem.empty()) {
        err << "mivo-cli: " << problem << '\n';
    }
    printUsage(err, args.usage);
    return kExitUsage;
}

const std::vector<const Command*>& allCommands() {
    // Joined once, on the first call; the order here is the order of the help text. Addresses of
    // the entries are kept, so each source must return a table that outlives this list, not a
    // temporary one.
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
        for (const Command& c : loginCommands()) {
            list.push_back(&c);
        }
        list.push_back(&eqCommand());
        return list;
    }();
    return commands;
}

int runCli(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.empty()) {
        // Help nobody asked for goes to err with the usage status, which keeps a script's output
        // clear; help that was asked for goes to out with success.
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
        // Comes before the parsing, so a command's help can be had while its other arguments are
        // still missing or wrong.
        if (asksForHelp(words)) {
            printCommandHelp(out, c);
            return kExitOk;
        }
        std::string error;
        std::vector<std::string> valued = c.valuedOptions;
        // The TLS options are added here for every command that reaches a processor, so the tables
        // need not repeat them. They must be known before parsing, since each takes a value.
        if (reachesProcessor(c)) {
            valued.insert(valued.end(), std::begin(kTlsOptions), std::end(kTlsOptions));
        }
        auto args = parseArgs({words.begin() + 1, words.end()}, valued, error, c.flags);
        if (!args) {
            // There are no parsed arguments to hand to usageError at this point, so the message
            // and usage are written out directly.
            err << "mivo-cli: " << error << '\n';
            printUsage(err, c.usage);
            return kExitUsage;
        }
        args->commandLine = commandLine(words);
        // Needed before the first usageError below, which prints it.
        args->usage = c.usage;
        if (!cliLanguage(*args)) {
            return usageError(*args, err, "--lang takes en or zh");
        }
        // Catches a malformed network name before the handler could take it for something else. A
        // serial device such as COM3 does not look like a network name and passes untouched.
        if (const auto port = args->option("--port");
            port && looksLikeNetworkPortName(*port) && !parseNetworkPortName(*port)) {
            err << "mivo-cli: --port " << *port << ": a network port is " << kNetworkPortForms
                << " (HOST a name, an IPv4 address or [IPv6], PORT 1 to 65535), or a room "
                   "through its server, "
                << kRelayPortForms << " (ROOM percent-encoded)\n";
            return kExitUsage;
        }
        if (reachesProcessor(c)) {
            if (const std::string problem = takeTlsOptions(*args); !problem.empty()) {
                return usageError(*args, err, problem);
            }
            // A venue's rooms on a server find its kept login when they open.
            setRelayTokenSource([](const std::string& server) {
                // The problem text goes no further than this function: a login that cannot be
                // loaded gives an empty token, the same as having none.
                std::string problem;
                const auto login = loadLogin(server, problem);
                return login ? login->token : std::string{};
            });
            // A room named by --port has its login loaded now, so a problem with it can be shown
            // and ends the command before any link is opened.
            if (const auto port = args->option("--port"); port && looksLikeRelayPortName(*port)) {
                if (const std::string problem = takeRelayLogin(*port); !problem.empty()) {
                    err << "mivo-cli: " << problem << '\n';
                    return kExitFailure;
                }
            }
        }
        return c.run(*args, out, err);
    }
    // Reached only when no name matched, since a matching command returns from inside the loop.
    err << "mivo-cli: unknown command '" << name << "'\n";
    printHelp(err);
    return kExitUsage;
}

} // namespace mivo::cli
