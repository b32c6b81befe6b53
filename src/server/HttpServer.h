#pragma once

#include "server/HttpRequest.h"
#include "server/HttpResponse.h"
#include "server/RoomRelay.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QWebSocket;
class QWebSocketServer;

namespace mivo {

class LoginChecks;
class RoomRelay;
class ServerApi;

// The certificate and key a server listening beyond loopback serves TLS with.
struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

// HTTP/1.1 and WebSocket on one port, in the caller's event loop. Each connection reads its
// requests through HttpRequestParser; GET /api/events, once its token is accepted, is handed to
// QWebSocketServer with its bytes put back.
class HttpServer : public QObject {
    Q_OBJECT
public:
    struct Limits {
        // A connection that has not sent a whole request this long after it opened, or after
        // its last answer, is closed: a client that trickles bytes holds no slot for long.
        std::chrono::milliseconds requestTimeout{10'000};
        int maxConnections = 256;
    };

    HttpServer(ServerApi& api, Limits limits, QObject* parent = nullptr);
    ~HttpServer() override;

    // Listens, with TLS 1.2 or newer when `tls` is given. False with the reason.
    bool listen(const QHostAddress& address, quint16 port, const std::optional<TlsIdentity>& tls,
                QString& error);
    quint16 port() const;
    int connectionCount() const { return connections_; }

private:
    struct Connection;

    void accept();
    void readFrom(QTcpSocket* socket);
    // Answers the requests read, one at a time: the next once the one before has its answer.
    void serveRequests(Connection& connection);
    // Reads on from the loop what the socket kept while an answer was awaited.
    void readLater(QTcpSocket* socket);
    void dispatchApi(const HttpRequest& request, const std::string& client,
                     std::function<void(HttpResponse)> reply);
    // One event to every events client that may reach `room` (and see drift, for `drift`).
    void publish(const std::string& room, const std::string& message, bool drift);
    void answer(Connection& connection, const std::string& bytes, bool keepAlive);
    void closeAfterWriting(Connection& connection);
    void dropped(QTcpSocket* socket);
    // GET /api/rooms/{room}/line: a WebSocket once the server has let go of the room's line.
    void relayLine(Connection& connection, const HttpRequest& request);
    // With `relay`, the WebSocket carries the room's line; without, it is an events client.
    void handToWebSocket(Connection& connection, const HttpRequest& request,
                         RoomRelay* relay = nullptr);
    void webSocketOpened();

    ServerApi& api_;
    Limits limits_;
    std::unique_ptr<QTcpServer> server_;
    std::unique_ptr<QWebSocketServer> webSockets_;
    std::unique_ptr<LoginChecks> logins_;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> open_;
    // The token and first events of each WebSocket handed on, by peer address and port.
    struct Greeting {
        std::string token;
        std::vector<std::string> events;
    };
    std::map<std::string, Greeting> greetings_;
    std::map<QWebSocket*, std::string> eventTokens_; // of every open events client
    std::set<QWebSocket*> webSocketList_;
    std::map<std::string, QPointer<QTcpSocket>> handedOn_; // until their WebSocket opens
    std::map<std::string, QPointer<RoomRelay>> relays_;    // by peer, until their WebSocket opens
    int connections_ = 0;
};

} // namespace mivo
