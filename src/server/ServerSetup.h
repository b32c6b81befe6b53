#pragma once

#include "access/UsersFile.h"
#include "server/HttpServer.h"
#include "venue/VenueFile.h"

#include <QHostAddress>

#include <filesystem>
#include <optional>
#include <string>

namespace mivo {

// How one venue is served, from its [server] table and the command line.
struct ServerPlan {
    QHostAddress address;
    quint16 port = 0;
    bool loopbackOnly = true;
    std::optional<TlsIdentity> tls;
    std::string metricsToken;
    UsersFile users;
    std::filesystem::path auditFile;
};

// Where the venue's history and audit trail go when the venue file names no history folder:
// `history` in the state directory systemd gives the service (STATE_DIRECTORY, the first of
// several), otherwise the console's own history folder.
std::filesystem::path serverHistoryFolder();

// `listen` (HOST:PORT, empty for the venue file's own; port 0 picks a free one) and the
// venue's [server] table made into a plan, or why the server must not start: an address
// beyond loopback without a certificate and key, a file that cannot be read.
std::optional<ServerPlan> planServer(const Venue& venue, const std::string& listen,
                                     const std::filesystem::path& defaultHistory,
                                     std::string& error);

} // namespace mivo
