#include "server/HttpServer.h"

#include "server/HttpResponse.h"
#include "server/LoginChecks.h"
#include "server/RoomRelay.h"
#include "server/ServerApi.h"

#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace mivo {
namespace {

constexpr std::chrono::milliseconds kCloseWait{2000};

std::string peerName(const QHostAddress& address, quint16 port) {
    QHostAddress plain = address;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) {
        plain = QHostAddress(v4);
    }
    return plain.toString().toStdString() + ":" + std::to_string(port);
}

std::string refusalError(int status) {
    switch (status) {
    case 413:
        return "body too large";
    case 431:
        return "headers too large";
    default:
        return "bad request";
    }
}

bool isUpgrade(const HttpRequest& request) {
    std::string upgrade = request.header("upgrade");
    for (char& c : upgrade) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return upgrade == "websocket";
}

} // namespace

struct HttpServer::Connection {
    QTcpSocket* socket = nullptr;
    QTimer* timer = nullptr;
    HttpRequestParser parser;
    std::string client; // address only, for the audit trail
    bool closing = false;
    bool counted = false; // holds one of the connections the server takes at a time
    // An answer is awaited from a room's line: the requests after it wait, so that answers
    // go out in the order asked.
    bool waiting = false;
};

HttpServer::HttpServer(ServerApi& api, Limits limits, QObject* parent)
    : QObject(parent), api_(api), limits_(limits),
      webSockets_(std::make_unique<QWebSocketServer>(QStringLiteral("mivo-server"),
                                                     QWebSocketServer::NonSecureMode)),
      logins_(std::make_unique<LoginChecks>(api)) {
    connect(webSockets_.get(), &QWebSocketServer::newConnection, this,
            &HttpServer::webSocketOpened);
    api_.setPublisher([this](const std::string& room, const std::string& message, bool drift) {
        publish(room, message, drift);
    });
}

HttpServer::~HttpServer() {
    logins_.reset(); // no login is answered into a connection being closed
    api_.setPublisher({});
    for (auto& [socket, connection] : open_) {
        socket->disconnect(this);
        delete socket;
    }
    for (QWebSocket* webSocket : webSocketList_) {
        webSocket->disconnect(this);
        delete webSocket;
    }
}

bool HttpServer::listen(const QHostAddress& address, quint16 port,
                        const std::optional<TlsIdentity>& tls, QString& error) {
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(tls->certificate);
        configuration.setPrivateKey(tls->key);
        configuration.setProtocol(QSsl::TlsV1_2OrLater);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        // A handshake left unfinished holds no socket longer than an unfinished request.
        server->setHandshakeTimeout(static_cast<int>(limits_.requestTimeout.count()));
        server_ = std::move(server);
    } else {
        server_ = std::make_unique<QTcpServer>();
    }
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpServer::accept);
    server_->setListenBacklogSize(limits_.maxConnections);
    if (!server_->listen(address, port)) {
        error = server_->errorString();
        return false;
    }
    return true;
}

quint16 HttpServer::port() const {
    return server_ ? server_->serverPort() : 0;
}

void HttpServer::accept() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(nullptr);
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->client = peerName(socket->peerAddress(), 0);
        connection->client.resize(connection->client.rfind(':'));
        connection->timer = new QTimer(socket);
        connection->timer->setSingleShot(true);
        connect(connection->timer, &QTimer::timeout, socket, &QTcpSocket::abort);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { dropped(socket); });
        Connection& added = *open_.emplace(socket, std::move(connection)).first->second;
        if (connections_ >= limits_.maxConnections) {
            const HttpResponse full = jsonError(
                503, "too many connections",
                "the server takes " + std::to_string(limits_.maxConnections) + " at a time");
            api_.countResponse(full.status);
            added.closing = true;
            answer(added, serialiseResponse(full, false), false);
            continue;
        }
        ++connections_;
        added.counted = true;
        added.timer->start(limits_.requestTimeout);
        // What a client sends while its request is being answered stays in the socket, and the
        // socket takes no more than one whole request from the system meanwhile.
        socket->setReadBufferSize(static_cast<qint64>(HttpRequestParser::kMaxHeaderBytes +
                                                      HttpRequestParser::kMaxBodyBytes));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0) {
            readFrom(socket);
        }
    }
}

void HttpServer::dropped(QTcpSocket* socket) {
    const auto found = open_.find(socket);
    if (found == open_.end()) {
        return;
    }
    if (found->second->counted) {
        --connections_;
    }
    open_.erase(found);
    socket->disconnect(this);
    socket->deleteLater();
}

void HttpServer::answer(Connection& connection, const std::string& bytes, bool keepAlive) {
    connection.socket->write(QByteArray::fromStdString(bytes));
    if (keepAlive) {
        connection.timer->start(limits_.requestTimeout);
    } else {
        closeAfterWriting(connection);
    }
}

void HttpServer::closeAfterWriting(Connection& connection) {
    connection.closing = true;
    // A client that never reads its answer is not waited for longer than this.
    connection.timer->start(kCloseWait);
    connection.socket->disconnectFromHost();
}

void HttpServer::readFrom(QTcpSocket* socket) {
    const auto found = open_.find(socket);
    if (found == open_.end()) {
        return;
    }
    Connection& connection = *found->second;
    if (connection.waiting && !connection.closing) {
        return; // read once the answer has gone, so that a pipelining client cannot pile bytes up
    }
    const QByteArray bytes = socket->readAll();
    if (connection.closing) {
        return; // read and dropped until the client closes or the linger ends
    }
    connection.parser.feed(bytes.toStdString());
    serveRequests(connection);
}

void HttpServer::serveRequests(Connection& connection) {
    QTcpSocket* socket = connection.socket;
    HttpRequestParser::State state = connection.parser.state();
    while (!connection.waiting && state == HttpRequestParser::State::Complete) {
        const HttpRequest request = connection.parser.take();
        const bool keepAlive = request.keepAlive();
        if (request.target.substr(0, request.target.find('?')) == "/api/events" &&
            request.method == "GET") {
            std::optional<HttpResponse> refusal = api_.refuseEvents(request);
            if (!refusal && isUpgrade(request)) {
                handToWebSocket(connection, request);
                return;
            }
        }
        if (ServerApi::lineRoute(request.target) && request.method == "GET" && isUpgrade(request)) {
            relayLine(connection, request);
            return;
        }
        connection.waiting = true;
        connection.timer->stop(); // the line's own limits bound the wait
        auto inside = std::make_shared<bool>(true);
        const bool head = request.method == "HEAD";
        dispatchApi(request, connection.client,
                    [this, socket, keepAlive, head, inside](HttpResponse response) {
                        const auto open = open_.find(socket);
                        if (open == open_.end()) {
                            return; // the client left before its answer
                        }
                        Connection& c = *open->second;
                        c.waiting = false;
                        if (head) {
                            response.body.clear();
                        }
                        api_.countResponse(response.status);
                        answer(c, serialiseResponse(response, keepAlive), keepAlive);
                        if (keepAlive && !*inside) {
                            serveRequests(c);
                        }
                    });
        *inside = false;
        if (open_.find(socket) == open_.end() || connection.waiting || !keepAlive) {
            return;
        }
        state = connection.parser.state();
    }
    if (!connection.waiting && state == HttpRequestParser::State::NeedMore) {
        readLater(socket); // bytes that came while the answer was awaited
    }
    if (!connection.waiting && state == HttpRequestParser::State::Refused) {
        const HttpResponse response = jsonError(connection.parser.refusalStatus(),
                                                refusalError(connection.parser.refusalStatus()),
                                                connection.parser.refusalDetail());
        api_.countResponse(response.status);
        answer(connection, serialiseResponse(response, false), false);
    }
}

void HttpServer::readLater(QTcpSocket* socket) {
    if (socket->bytesAvailable() > 0) {
        QTimer::singleShot(0, socket, [this, socket] { readFrom(socket); });
    }
}

void HttpServer::dispatchApi(const HttpRequest& request, const std::string& client,
                             std::function<void(HttpResponse)> reply) {
    // A login's hash check runs away from the loop; everything else is the API's.
    if (ServerApi::isLogin(request)) {
        logins_->submit(request, client, std::move(reply));
    } else {
        api_.handle(request, client, std::move(reply));
    }
}

void HttpServer::relayLine(Connection& connection, const HttpRequest& request) {
    connection.waiting = true;
    connection.timer->stop(); // the server's goodbye and the port's open bound the wait
    QTcpSocket* socket = connection.socket;
    api_.openRelay(request, connection.client,
                   [this, socket, request](std::optional<HttpResponse> refusal, RoomRelay* relay) {
                       const auto open = open_.find(socket);
                       if (open == open_.end()) {
                           if (relay != nullptr) {
                               relay->end("the installer left before the line opened");
                           }
                           return;
                       }
                       Connection& c = *open->second;
                       c.waiting = false;
                       if (refusal) {
                           // A client that asked for a WebSocket sends no further request on it.
                           api_.countResponse(refusal->status);
                           answer(c, serialiseResponse(*refusal, false), false);
                           return;
                       }
                       api_.countResponse(101);
                       handToWebSocket(c, request, relay);
                   });
}

void HttpServer::handToWebSocket(Connection& connection, const HttpRequest& request,
                                 RoomRelay* relay) {
    QTcpSocket* socket = connection.socket;
    const std::string token = ServerApi::eventsToken(request);
    const std::string greeted = peerName(socket->peerAddress(), socket->peerPort());
    if (relay != nullptr) {
        relays_[greeted] = relay;
        // A handshake that never completes ends the relay with its socket.
        QPointer<RoomRelay> guarded(relay);
        connect(socket, &QObject::destroyed, relay, [guarded] {
            if (guarded && !guarded->attached()) {
                guarded->end("the installer's WebSocket did not open");
            }
        });
    } else {
        greetings_[greeted] = {token, api_.roomStateEvents(token)};
    }
    // QWebSocketServer reads the handshake itself: the bytes already read go back, in order.
    const std::string back = request.raw + connection.parser.pending();
    for (auto it = back.rbegin(); it != back.rend(); ++it) {
        socket->ungetChar(*it);
    }
    socket->disconnect(this);
    delete connection.timer;
    // The WebSocket keeps its place in connections_ until its socket goes, handshake refused
    // or closed.
    const std::string peer = peerName(socket->peerAddress(), socket->peerPort());
    // A child tells of the socket's end: QWebSocket drops the socket's own connections.
    auto* guard = new QObject(socket);
    connect(guard, &QObject::destroyed, this, [this, peer] {
        --connections_;
        greetings_.erase(peer);
        relays_.erase(peer);
        handedOn_.erase(peer);
    });
    open_.erase(socket);
    handedOn_[peer] = socket;
    socket->setReadBufferSize(0); // the WebSocket's own limits hold from here
    webSockets_->handleConnection(socket);
}

void HttpServer::webSocketOpened() {
    while (QWebSocket* webSocket = webSockets_->nextPendingConnection()) {
        const std::string peer = peerName(webSocket->peerAddress(), webSocket->peerPort());
        webSocketList_.insert(webSocket);
        // QWebSocketServer keeps the TCP socket it was handed until it goes itself: it is
        // deleted after its WebSocket, so that a server running for months does not gather them.
        QPointer<QTcpSocket> tcp = handedOn_[peer];
        handedOn_.erase(peer);
        connect(webSocket, &QWebSocket::disconnected, this, [this, webSocket, tcp] {
            webSocketList_.erase(webSocket);
            eventTokens_.erase(webSocket);
            webSocket->deleteLater();
            if (tcp) {
                tcp->deleteLater();
            }
        });
        if (const auto relay = relays_.find(peer); relay != relays_.end()) {
            if (relay->second) {
                relay->second->attach(webSocket);
            }
            relays_.erase(relay);
            continue;
        }
        const auto greeting = greetings_.find(peer);
        if (greeting != greetings_.end()) {
            for (const std::string& event : greeting->second.events) {
                webSocket->sendTextMessage(QString::fromStdString(event));
            }
            eventTokens_[webSocket] = greeting->second.token;
            greetings_.erase(greeting);
        }
    }
}

void HttpServer::publish(const std::string& room, const std::string& message, bool drift) {
    const QString text = QString::fromStdString(message);
    std::vector<QWebSocket*> loggedOut;
    for (const auto& [webSocket, token] : eventTokens_) {
        if (!api_.loggedIn(token)) {
            loggedOut.push_back(webSocket);
        } else if (api_.mayReceive(token, room, drift)) {
            webSocket->sendTextMessage(text);
        }
    }
    // A client whose token has ended hears no more.
    for (QWebSocket* webSocket : loggedOut) {
        eventTokens_.erase(webSocket);
        webSocket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("logged out"));
    }
}

} // namespace mivo
