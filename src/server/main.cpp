/*
 * Starts the venue server and runs it until a signal ends it. Arguments are parsed first, then the
 * venue file is loaded and made into a plan, the API opens its audit trail and gets a line for
 * each room with a port, and last the HTTP server listens and the event loop runs. A failure on
 * the way prints its reason to stderr and returns 1, or 2 for bad arguments. The objects live on
 * main's stack, so the order of their declarations is also, reversed, the order in which they are
 * torn down.
 */
#include "rooms/HistoryLocation.h"
#include "server/DriftWatch.h"
#include "server/HostedRoomLine.h"
#include "server/HttpServer.h"
#include "server/ServerApi.h"
#include "server/ServerSetup.h"
#include "venue/VenueFile.h"

#include <QCoreApplication>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Printed to stdout for --help and to stderr after a usage error. The defaults, times and routes
// in it are plain text that nothing ties to the code that sets them, so a change there needs one
// here too.
constexpr const char* kUsage =
    "usage: mivo-server VENUE.toml [--listen HOST:PORT]\n"
    "Serves a venue's rooms to its staff over HTTP and WebSocket, until SIGINT or SIGTERM. It\n"
    "links every room with a port and keeps it linked (a room that does not answer or drops is\n"
    "tried again after 1 s, doubling up to 60 s), and is then the only writer of its rooms: it\n"
    "takes logins by PIN or password, lets each user set the fields their role allows by the\n"
    "rules of the console's pages, checks rooms against their presets every check_every,\n"
    "writes presets and restores snapshots (kept in the venue's history folder), sends every\n"
    "change to the events clients, keeps an audit trail of logins and changes in the history\n"
    "folder (audit.jsonl), and serves Prometheus metrics at /metrics.\n"
    "\n"
    "Options:\n"
    "  --listen HOST:PORT  where to listen instead of the venue file's [server] listen\n"
    "                      (default 127.0.0.1:8480; port 0 picks a free port). Any address\n"
    "                      but loopback needs the [server] table's certificate and key: the\n"
    "                      server then speaks TLS 1.2 or newer only.\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "\n"
    "The venue file's [server] table names the users file (mivo-cli user add), and\n"
    "metrics_token_file: the token /metrics asks for when the server listens beyond loopback,\n"
    "and check_every (minutes, or a text such as \"30s\", \"15m\", \"1h\"; 15 minutes unless\n"
    "given, 0 for never). While the server runs it holds its rooms' ports: the window and\n"
    "mivo-cli are for rooms no server owns.\n"
    "\n"
    "Routes (JSON; Authorization: Bearer TOKEN from /api/login):\n"
    "  POST /api/login, /api/logout     {\"user\", \"pin\"} gives a token for 12 hours\n"
    "  GET /api/rooms                   every room the user may reach: state, drift, checks\n"
    "  GET /api/rooms/ROOM              its fields (code, text, title; ?lang=en|zh or\n"
    "                                   Accept-Language) and those the user may set\n"
    "  POST /api/rooms/ROOM/set         {\"FIELD\": CODE} or {\"FIELD\": {\"text\": TEXT}};\n"
    "                                   ?verify=1 reads the room back\n"
    "  POST /api/rooms/ROOM/check       the fields that differ from the room's preset\n"
    "  POST /api/rooms/ROOM/write-preset  keeps the setting, writes the preset, reads back\n"
    "  GET /api/rooms/ROOM/history      the room's snapshots, newest first\n"
    "  POST /api/rooms/ROOM/restore     {\"snapshot\": NAME} written back as write-preset\n"
    "  GET /api/events                  WebSocket (?token= for browsers): states, changes,\n"
    "                                   checks of the user's rooms\n"
    "  GET /metrics                     Prometheus text format\n"
    "\n"
    "Exit status: 0 when stopped by SIGINT or SIGTERM, 2 for a usage error, 1 when the server\n"
    "cannot start (the reason is printed).\n";

void stop(int) {
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string venuePath;
    std::string listen;
    // Arguments take effect in order: --help or --version ends the run at once, even when a wrong
    // argument follows, but not when one came before. A second venue path is refused as
    // unexpected, while a repeated --listen replaces the earlier one.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-h" || args[i] == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (args[i] == "--version") {
            std::cout << "mivo-server " << MIVO_VERSION << '\n';
            return 0;
        }
        // The step to the next index consumes the value, so it is never read as the venue path. A
        // --listen that comes last has no value and ends in the usage error below.
        if (args[i] == "--listen" && i + 1 < args.size()) {
            listen = args[++i];
        } else if (venuePath.empty() && !args[i].empty() && args[i][0] != '-') {
            venuePath = args[i];
        } else {
            std::cerr << "mivo-server: unexpected '" << args[i] << "'\n" << kUsage;
            return 2;
        }
    }
    if (venuePath.empty()) {
        std::cerr << kUsage;
        return 2;
    }

    // Declared before the Qt objects that follow, so that it outlives them. The two names go into
    // the per-application folders Qt reports, hence they are set before any history folder is
    // asked for.
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(mivo::appidentity::kOrganisation);
    QCoreApplication::setApplicationName(mivo::appidentity::kApplicationName);

    const mivo::VenueLoaded loaded = mivo::loadVenue(venuePath);
    if (!loaded.venue) {
        std::cerr << "mivo-server: " << loaded.error << "\n";
        return 1;
    }
    std::string error;
    std::optional<mivo::ServerPlan> plan =
        mivo::planServer(*loaded.venue, listen, mivo::defaultHistoryFolder(), error);
    if (!plan) {
        std::cerr << "mivo-server: " << error << "\n";
        return 1;
    }
    // A folder that already exists is no error. The result is not examined here: if the folder
    // could not be made, opening the audit trail in it is what stops the start.
    std::error_code made;
    std::filesystem::create_directories(plan->auditFile.parent_path(), made);

    // The users are moved out of the plan, so plan->users must not be read after this; the plan's
    // address, port and TLS identity are still needed below. The braces fill ServerApi::Options in
    // the order of its fields.
    mivo::ServerApi api(*loaded.venue, std::move(plan->users),
                        {plan->loopbackOnly, plan->metricsToken});
    if (!api.openAudit(plan->auditFile, error)) {
        std::cerr << "mivo-server: " << error << "\n";
        return 1;
    }
    // Each room's line, from here until the end; rooms without a port stay unreachable.
    std::vector<std::unique_ptr<mivo::HostedRoomLine>> lines;
    for (const mivo::VenueRoom& room : loaded.venue->rooms) {
        if (room.port.empty()) {
            continue;
        }
        // Each line is held by pointer because attachLine takes a reference to it: the vector may
        // move its elements as it grows, but the line itself stays where it is. It is attached
        // before it starts, so the API knows the line before it does any work.
        lines.push_back(std::make_unique<mivo::HostedRoomLine>(room.port));
        api.attachLine(room.name, *lines.back());
        lines.back()->start();
    }
    // Declared after the API and the lines, so both the server and the drift watch are gone before
    // the things they work on are destroyed.
    mivo::HttpServer server(api, {});
    const mivo::DriftWatch watch(api, loaded.venue->server.checkEvery);
    QString listenError;
    if (!server.listen(plan->address, plan->port, plan->tls, listenError)) {
        std::cerr << "mivo-server: cannot listen on " << plan->address.toString().toStdString()
                  << ":" << plan->port << ": " << listenError.toStdString() << "\n";
        return 1;
    }
    const QString host = plan->address.protocol() == QAbstractSocket::IPv6Protocol
                             ? "[" + plan->address.toString() + "]"
                             : plan->address.toString();
    // The port comes from the server, not the plan: with port 0 the plan still says 0 while the
    // server knows the one it got. std::endl flushes, so a program reading this through a pipe
    // sees the line at once.
    std::cout << "mivo-server: listening on " << (plan->tls ? "https://" : "http://")
              << host.toStdString() << ":" << server.port() << std::endl;
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    // Returns 0 after quit(), which gives the exit status the usage text promises for SIGINT and
    // SIGTERM. Until the two handlers above are installed, either signal ends the process in the
    // system's default way.
    return QCoreApplication::exec();
}
