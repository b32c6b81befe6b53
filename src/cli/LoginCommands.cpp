/*
 * Logs in to and out of a venue server and keeps the token between runs. Both commands parse the
 * server's name first and use its normalised form as the key under which the login is saved, so
 * that logout finds what login stored. Login trades a password for a token and saves it with its
 * expiry; logout sends the token back to the server and then drops the local copy.
 */
#include "cli/Commands.h"
#include "cli/SavedLogins.h"
#include "cli/SecretInput.h"
#include "serial/ServerRequest.h"
#include "link/NetworkPortName.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <iostream>

namespace mivo::cli {
namespace {

constexpr const char* kServerForms = "mivos://HOST:PORT or mivo://127.0.0.1:PORT";

// The usage message has been printed by the time this returns nothing, so callers just return the
// usage code.
std::optional<RelayPortName> serverOf(const CliArgs& args, std::ostream& err) {
    if (args.positional.size() != 1) {
        usageError(args, err);
        return std::nullopt;
    }
    auto server = parseRelayServerName(args.positional[0]);
    if (!server) {
        usageError(args, err, args.positional[0] + ": a venue server is " + kServerForms);
    }
    return server;
}

int runLogin(const CliArgs& args, std::ostream& out, std::ostream& err) {
    const auto server = serverOf(args, err);
    if (!server) {
        return kExitUsage;
    }
    const auto user = args.option("--user");
    if (!user || user->empty()) {
        return usageError(args, err, "--user names who logs in");
    }
    const std::string name = relayServerName(*server);
    std::string problem;
    // The password is asked for after the server and user have been accepted, so nobody types one
    // for a command that would be refused anyway.
    auto password = readSecret(std::cin, err, "Password of " + *user + " at " + name, problem);
    if (!password) {
        err << "mivo-cli: login: " << problem << "; nobody was logged in\n";
        return kExitFailure;
    }
    TlsFiles files;
    files.ca = args.option("--ca").value_or("");
    QByteArray body = QJsonDocument(QJsonObject{{"user", QString::fromStdString(*user)},
                                                {"pin", QString::fromStdString(*password)}})
                          .toJson(QJsonDocument::Compact);
    forgetSecret(*password);
    const ServerAnswer answer = postToServer(*server, "/api/login", body.toStdString(), {}, files);
    body.fill('\0');
    // A problem means the exchange itself failed and there is no status to judge, so it is tested
    // first. Of the statuses, 401 gets a wording of its own; for others the text comes from
    // serverRefusal.
    if (!answer.problem.empty()) {
        err << "mivo-cli: login: " << answer.problem << '\n';
        return kExitFailure;
    }
    if (answer.status != 200) {
        err << "mivo-cli: login to " << name << " refused: "
            << (answer.status == 401 ? std::string("wrong user or password")
                                     : serverRefusal(answer))
            << '\n';
        return kExitFailure;
    }
    // An answer that is not a JSON object becomes an empty object here. Its token then reads as
    // empty and its lifetime as 0, and the check below turns both into "gave no token".
    const QJsonObject given =
        QJsonDocument::fromJson(QByteArray::fromStdString(answer.body)).object();
    SavedLogin login;
    login.server = name;
    // The server's spelling of the user name wins; the one typed is the fallback when the answer
    // has none.
    login.user = given.value("user").toString(QString::fromStdString(*user)).toStdString();
    login.token = given.value("token").toString().toStdString();
    // The expiry is counted from this machine's clock, so a server clock that is off does not
    // matter: an expiresIn of 3600 ends one hour from now. The server's own "expires" text is just
    // shown to the user.
    login.expires = std::chrono::system_clock::now() +
                    std::chrono::seconds(given.value("expiresIn").toInteger());
    if (login.token.empty() || given.value("expiresIn").toInteger() <= 0) {
        err << "mivo-cli: login: " << name << " gave no token\n";
        return kExitFailure;
    }
    if (!saveLogin(login, problem)) {
        err << "mivo-cli: login: " << problem << "; the login was not kept\n";
        return kExitFailure;
    }
    out << "logged in to " << name << " as " << login.user << " ("
        << given.value("role").toString().toStdString() << ") until "
        << given.value("expires").toString().toStdString() << '\n';
    return kExitOk;
}

// The order matters: the token has to be loaded and sent before forgetLogin removes it. A server
// that cannot be reached does not change the exit code.
int runLogout(const CliArgs& args, std::ostream& out, std::ostream& err) {
    const auto server = serverOf(args, err);
    if (!server) {
        return kExitUsage;
    }
    const std::string name = relayServerName(*server);
    std::string problem;
    // Without a usable login there is no token to send, so the server is not contacted, but the
    // local entry is still removed below.
    const auto login = loadLogin(name, problem);
    if (login) {
        TlsFiles files;
        files.ca = args.option("--ca").value_or("");
        // The token ends at the server too; it is forgotten here whatever the server says.
        const ServerAnswer answer = postToServer(*server, "/api/logout", "{}", login->token, files);
        if (!answer.problem.empty()) {
            err << "mivo-cli: logout: " << answer.problem
                << " (the login is forgotten here all the same)\n";
        }
    }
    // Having nothing to forget counts as success, so logout can be repeated.
    if (!forgetLogin(name)) {
        out << "no login to " << name << " was kept\n";
        return kExitOk;
    }
    out << "logged out of " << name << '\n';
    return kExitOk;
}

} // namespace

// --user takes a value and is checked in runLogin, which also rejects an empty one.
const std::vector<Command>& loginCommands() {
    static const std::vector<Command> commands = {
        {"login",
         "login SERVER --user NAME [--ca FILE]",
         {"--user", "--ca"},
         runLogin,
         "logs in to a venue server (mivos://HOST:PORT, or mivo://127.0.0.1:PORT on this "
         "machine) for the rooms it owns: the password is asked without echo, or read as one "
         "line from standard input when that is no terminal; the token is kept, readable by "
         "the user alone, until it expires"},
        {"logout",
         "logout SERVER [--ca FILE]",
         {"--ca"},
         runLogout,
         "ends the login to a venue server and forgets its token"},
    };
    return commands;
}

} // namespace mivo::cli
