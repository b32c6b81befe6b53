/*
 * Logs users in over HTTP, opens the WebSocket at /api/events with their tokens and checks which
 * room states arrive, and that a missing or unknown token opens nothing. The helper runs an event
 * loop on the test's thread while the server answers from its own. Both tests end by waiting until
 * the server counts no connection.
 */
#include "ServerFixture.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTimer>
#include <QWebSocket>

#include <gtest/gtest.h>

namespace mivo::test {
namespace {

// Opens /api/events with `token` and gathers what arrives until `count` messages have or the
// socket closes; `opened` says whether the handshake was accepted.
QStringList events(quint16 port, const std::string& token, int count, bool& opened) {
    QWebSocket socket;
    QStringList messages;
    QEventLoop loop;
    opened = false;
    QObject::connect(&socket, &QWebSocket::connected, [&] { opened = true; });
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& message) {
        messages << message;
        if (messages.size() >= count) {
            loop.quit();
        }
    });
    QObject::connect(&socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    // A refused handshake emits no connected signal; the wait ends here with `opened` still false.
    // The overload is named because error is also the getter.
    QObject::connect(&socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &loop,
                     &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QNetworkRequest request(QUrl(QString("ws://127.0.0.1:%1/api/events").arg(port)));
    if (!token.empty()) {
        request.setRawHeader("Authorization", QByteArray::fromStdString("Bearer " + token));
    }
    socket.open(request);
    loop.exec();
    socket.close();
    return messages;
}

class ServerEvents : public testing::Test {
protected:
    TempFolder folder;
    // Declared after folder, so the server stops before its audit file's folder is removed.
    ServerThread server{folder.path, {}};
};

TEST_F(ServerEvents, ALoggedInClientGetsTheStateOfEachRoomItMayReach) {
    bool opened = false;
    const QStringList anna = events(server.port(), server.login("anna", "1234"), 1, opened);
    EXPECT_TRUE(opened);
    ASSERT_EQ(anna.size(), 1);
    const QJsonObject event = QJsonDocument::fromJson(anna[0].toUtf8()).object();
    EXPECT_EQ(event.value("event").toString(), "state");
    EXPECT_EQ(event.value("room").toString(), "A01");
    // The fixture's empty Setup attaches no line to a room, hence this state.
    EXPECT_EQ(event.value("state").toString(), "unreachable");

    // vic's own room list is empty, yet three states are expected, with VIP/1 last as in
    // testVenue().
    const QStringList vic = events(server.port(), server.login("vic", "1234"), 3, opened);
    ASSERT_EQ(vic.size(), 3);
    EXPECT_NE(vic[2].indexOf("VIP/1"), -1);
    // A closed WebSocket gives its place back.
    EXPECT_TRUE(server.awaitConnections(0));
}

TEST_F(ServerEvents, NoTokenNoWebSocket) {
    bool opened = true;
    EXPECT_TRUE(events(server.port(), "", 1, opened).isEmpty());
    EXPECT_FALSE(opened);
    EXPECT_TRUE(events(server.port(), std::string(64, 'f'), 1, opened).isEmpty());
    EXPECT_FALSE(opened);
    EXPECT_EQ(roundTrip(server.port(), requestText("GET", "/api/events")).status, 401);
    // With a good token the plain GET gets past the 401 and fails for want of a WebSocket upgrade.
    EXPECT_EQ(
        roundTrip(server.port(), requestText("GET", "/api/events", "", server.login("vic", "1234")))
            .status,
        400);
    EXPECT_TRUE(server.awaitConnections(0));
}

} // namespace
} // namespace mivo::test
