/*
 * Turns a venue's settings and the command line's listen text into the plan the server starts
 * from. planServer settles the address first, since whether it is loopback decides if TLS is
 * required, then loads the certificate and key, the users and the metrics token. The first step
 * that fails puts its reason in `error` and ends the planning, so a returned plan has passed every
 * check. Nothing is listened on or written here, only files are read.
 */
#include "server/ServerSetup.h"

#include "rooms/HistoryLocation.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace mivo {
namespace {

// Splits at the last colon, as an IPv6 address has colons of its own: "[::1]:8480" gives host
// "::1" and port 8480, while a bare "::1:8480" is refused because its host part still holds a
// colon. `host` may already be overwritten when this returns false, so the caller must drop it
// then.
bool splitListen(const std::string& text, std::string& host, int& port) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        return false;
    }
    host = text.substr(0, colon);
    const std::string digits = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return false;
    }
    // At most five digits reach std::stoi, so it sees 99999 at worst and cannot throw; the range
    // check after it then refuses 65536 and up. An empty host is refused too, as "[]:80" leaves
    // one.
    if (host.empty() || digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return false;
    }
    port = std::stoi(digits);
    return port <= 65535;
}

bool readWhole(const std::filesystem::path& path, QByteArray& out, std::string& error) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        error = path.string() + ": " + file.errorString().toStdString();
        return false;
    }
    out = file.readAll();
    return true;
}

} // namespace

// "/a:/b" in the variable gives "/a/history". An unset or empty variable, or one that starts with
// a colon, falls through to the default folder.
std::filesystem::path serverHistoryFolder() {
    const char* state = std::getenv("STATE_DIRECTORY");
    if (state != nullptr && *state != '\0') {
        const std::string first(state, std::strcspn(state, ":"));
        if (!first.empty()) {
            return std::filesystem::path(first) / "history";
        }
    }
    return defaultHistoryFolder();
}

std::optional<ServerPlan> planServer(const Venue& venue, const std::string& listen,
                                     const std::filesystem::path& defaultHistory,
                                     std::string& error) {
    ServerPlan plan;
    std::string host = venue.server.listenHost;
    int port = venue.server.listenPort;
    if (!listen.empty() && !splitListen(listen, host, port)) {
        error = "--listen is HOST:PORT (an IPv6 address in brackets), PORT 0 to 65535";
        return std::nullopt;
    }
    // QHostAddress parses literal addresses and looks no name up, so this one name is translated
    // by hand; any other name fails in setAddress below.
    if (host == "localhost") {
        host = "127.0.0.1";
    }
    if (!plan.address.setAddress(QString::fromStdString(host))) {
        error = "'" + host + "' is not an IP address: listen takes an address, not a name";
        return std::nullopt;
    }
    plan.port = static_cast<quint16>(port);
    plan.loopbackOnly = plan.address.isLoopback();

    const VenueServer& server = venue.server;
    if (!plan.loopbackOnly && (server.certificate.empty() || server.key.empty())) {
        error = "listening on " + host +
                " needs TLS: name a certificate and its key in the venue file's [server] table "
                "(PINs and tokens would otherwise cross the network readable by anyone on it); "
                "without them the server listens on 127.0.0.1 only";
        return std::nullopt;
    }
    // A certificate turns TLS on for loopback too. Its key is then needed there as well: an empty
    // key path fails to open and stops the start.
    if (!server.certificate.empty()) {
        QByteArray certificate;
        QByteArray key;
        if (!readWhole(server.certificate, certificate, error) ||
            !readWhole(server.key, key, error)) {
            return std::nullopt;
        }
        TlsIdentity identity{QSslCertificate(certificate, QSsl::Pem), {}};
        if (identity.certificate.isNull()) {
            error = server.certificate.string() + ": not a PEM certificate";
            return std::nullopt;
        }
        // QSslKey must be told the algorithm and is null when the data does not fit it, so each is
        // tried in turn. No passphrase is passed, so an encrypted key stays null for both.
        for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec}) {
            identity.key = QSslKey(key, algorithm, QSsl::Pem);
            if (!identity.key.isNull()) {
                break;
            }
        }
        if (identity.key.isNull()) {
            error = server.key.string() + ": not an unencrypted PEM RSA or EC key";
            return std::nullopt;
        }
        plan.tls = identity;
    }

    if (server.users.empty()) {
        error = "the venue file's [server] table names no users file: nobody could log in";
        return std::nullopt;
    }
    std::optional<UsersFile> users = loadUsersFile(server.users, error);
    if (!users) {
        return std::nullopt;
    }
    plan.users = std::move(*users);

    if (!server.metricsTokenFile.empty()) {
        QByteArray token;
        if (!readWhole(server.metricsTokenFile, token, error)) {
            return std::nullopt;
        }
        // Trimming drops the newline a text file usually ends with, which would otherwise be part
        // of the token. A blank file is refused because an empty token means to ServerApi that the
        // venue file names none.
        plan.metricsToken = token.trimmed().toStdString();
        if (plan.metricsToken.empty()) {
            error = server.metricsTokenFile.string() + ": the metrics token file is empty";
            return std::nullopt;
        }
    }
    plan.auditFile = (venue.history.empty() ? defaultHistory : venue.history) / "audit.jsonl";
    return plan;
}

} // namespace mivo
