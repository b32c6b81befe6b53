/*
 * Obtains tokens for the venue servers in a list of ports by asking the user for a login and
 * posting it to /api/login. logInToRelayServers() picks the servers that need one and stops at the
 * first login that is cancelled or refused. logIn() does one exchange, tells the user of a
 * failure, and stores the token on success. Nothing here withdraws the tokens stored before such a
 * stop.
 */
#include "app/RelayLogins.h"

#include "app/Dialogs.h"
#include "link/LinkSequencer.h"
#include "link/NetworkPortName.h"
#include "link/TlsFiles.h"
#include "pages/CoreTexts.h"
#include "serial/RelayTransport.h"
#include "serial/ServerRequest.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>

namespace mivo {
namespace {

constexpr const char* kContext = "mivo::RelayLogins";
// %1 the venue server.
constexpr const char* kWrongPassword =
    QT_TRANSLATE_NOOP("mivo::RelayLogins", "用户名或密码不正确，未能登录到 %1。");
constexpr const char* kNotLoggedIn = QT_TRANSLATE_NOOP("mivo::RelayLogins", "未能登录到 %1。");
constexpr const char* kNoToken =
    QT_TRANSLATE_NOOP("mivo::RelayLogins", "%1 接受了登录，但没有给出令牌。");

QString translated(const char* text) {
    return QCoreApplication::translate(kContext, text);
}

// Logs in to one server; false (said) when it did not take the login.
bool logIn(const RelayPortName& server, const TlsFiles& files, const LoginAnswer& login,
           Dialogs& dialogs) {
    const QString name = QString::fromStdString(relayServerName(server));
    // Shows the message and returns false, so a failing step can end logIn() in one statement.
    const auto refuse = [&](const char* text, const std::string& why) {
        dialogs.message(shownText(linktext::kCaption), translated(text).arg(name),
                        Dialogs::Icon::Warning, QString::fromStdString(why));
        return false;
    };
    QByteArray body = QJsonDocument(QJsonObject{{"user", login.user}, {"pin", login.password}})
                          .toJson(QJsonDocument::Compact);
    const ServerAnswer answer = postToServer(server, "/api/login", body.toStdString(), {}, files);
    body.fill('\0');
    // Tested ahead of the status, which is judged only when no problem was reported.
    if (!answer.problem.empty()) {
        return refuse(kNotLoggedIn, answer.problem);
    }
    if (answer.status == 401) {
        return refuse(kWrongPassword, {});
    }
    if (answer.status != 200) {
        return refuse(kNotLoggedIn, serverRefusal(answer));
    }
    // Text that is not JSON, a missing field and a value that is not a string all come out as an
    // empty string, so the one test below covers them.
    const std::string token = QJsonDocument::fromJson(QByteArray::fromStdString(answer.body))
                                  .object()
                                  .value("token")
                                  .toString()
                                  .toStdString();
    if (token.empty()) {
        return refuse(kNoToken, {});
    }
    setRelayToken(relayServerName(server), token);
    return true;
}

} // namespace

bool logInToRelayServers(const std::vector<std::string>& ports, Dialogs& dialogs) {
    std::set<std::string> asked;
    for (const std::string& port : ports) {
        const auto server = parseRelayPortName(port);
        if (!server) {
            continue;
        }
        const std::string name = relayServerName(*server);
        // Two rooms behind one server raise one dialog: the second insert() fails and that port is
        // skipped. The TLS files used for the login are thus those of the first port that names
        // the server.
        if (!asked.insert(name).second || !relayTokenFor(name).empty()) {
            continue;
        }
        auto login = dialogs.askLogin(QString::fromStdString(name));
        if (!login) {
            return false;
        }
        const bool loggedIn = logIn(*server, tlsFilesFor(port), *login, dialogs);
        login->password.fill(QChar(0));
        if (!loggedIn) {
            return false;
        }
    }
    return true;
}

} // namespace mivo
