/*
 * Runs the server under test in a thread of its own and gives tests the clients to talk to it: raw
 * sockets for HTTP and a WebSocket client for events. A plain request goes from requestText
 * through roundTrip, which connects, sends, reads until the server closes and parses the bytes.
 * Whatever touches the server's objects is posted to its thread with a blocking call, so the
 * caller finds the work done on return. The waiting functions poll up to a deadline instead of
 * sleeping for a fixed time.
 */
#include "ServerFixture.h"

#include "access/Secrets.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <stdexcept>

namespace mivo::test {

// The caller owns the descriptor and closes it; -1 means no connection was made.
int connectTo(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns writing to a
        // closed connection into an error return; without it SIGPIPE would end the test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// `timeout` bounds the whole read, not each wait. Timeout, error and close all return what has
// arrived so far, so the caller can't tell them apart.
std::string readUntilClosed(int fd, std::chrono::milliseconds timeout) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        // The time left can round down to 0 or already be negative, and poll takes a negative
        // timeout as no limit; at least 1 ms keeps the wait bounded.
        if (::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 1))) <= 0) {
            break;
        }
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

Reply parseReply(const std::string& raw) {
    Reply reply;
    reply.raw = raw;
    const std::size_t headEnd = raw.find("\r\n\r\n");
    // Without a status line and a complete head the status stays 0, and raw still shows what came.
    if (raw.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos) {
        return reply;
    }
    // "HTTP/1.1 " is nine characters long, so in "HTTP/1.1 413 ..." the code is the three at index
    // 9.
    reply.status = std::stoi(raw.substr(9, 3));
    std::size_t at = raw.find("\r\n") + 2;
    while (at < headEnd) {
        // The last header's line end is the start of the blank-line mark, so this finds headEnd
        // itself; `at` then becomes headEnd + 2 and the loop ends.
        const std::size_t end = raw.find("\r\n", at);
        const std::string line = raw.substr(at, end - at);
        const std::size_t colon = line.find(':');
        std::string name = line.substr(0, colon);
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // Expects a colon and one space before the value. A repeated header keeps its last value.
        reply.headers[name] = line.substr(colon + 2);
        at = end + 2;
    }
    reply.body = raw.substr(headEnd + 4);
    return reply;
}

// Relies on the server closing the connection: a request that leaves it open holds this up until
// the server drops it or 10 s pass. A failed connect gives status 0.
Reply roundTrip(quint16 port, const std::string& raw) {
    const int fd = connectTo(port);
    if (fd < 0) {
        return {};
    }
    // The result is left aside because the server may answer and close before it has taken the
    // whole request; the reply is read either way.
    sendAll(fd, raw);
    Reply reply = parseReply(readUntilClosed(fd, std::chrono::seconds(10)));
    ::close(fd);
    return reply;
}

std::string requestText(const std::string& method, const std::string& target,
                        const std::string& body, const std::string& token) {
    std::string text =
        method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!token.empty()) {
        text += "Authorization: Bearer " + token + "\r\n";
    }
    // A POST states its length even when the body is empty, as Content-Length: 0.
    if (!body.empty() || method == "POST") {
        text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n";
    }
    return text + "\r\n" + body;
}

UsersFile testUsers() {
    UsersFile file;
    const auto user = [](const char* name, Role role, std::vector<std::string> rooms,
                         const char* secret) {
        // Users hold the hash, not the secret; value() throws if hashing gave none.
        return UserEntry{name, role, std::move(rooms), hashSecret(secret).value()};
    };
    file.users.push_back(user("anna", Role::Staff, {"A01"}, "1234"));
    file.users.push_back(user("vic", Role::Viewer, {}, "1234"));
    file.users.push_back(user("max", Role::Manager, {}, "1234"));
    file.users.push_back(user("ian", Role::Installer, {}, "installer-secret"));
    return file;
}

Venue testVenue(const std::filesystem::path& history) {
    Venue venue;
    venue.name = "Test";
    venue.history = history;
    for (const char* name : {"A01", "A02", "VIP/1"}) {
        VenueRoom room;
        room.name = name;
        // The number follows the rooms added so far: A01 gets /dev/ttyS70, A02 /dev/ttyS71 and
        // VIP/1 /dev/ttyS72.
        room.port = std::string("/dev/ttyS") + std::to_string(venue.rooms.size() + 70);
        venue.rooms.push_back(room);
    }
    venue.roles["staff"].fields["micMainLevel"] = {0, 40};
    return venue;
}

ServerThread::ServerThread(const std::filesystem::path& folder, Setup setup) : folder_(folder) {
    context_ = std::make_unique<QObject>();
    // The thread must be running its event loop before the blocking call below, which would
    // otherwise wait forever. What that call creates belongs to the server's thread, as Qt's
    // sockets and timers require.
    context_->moveToThread(&thread_);
    thread_.start();
    std::string error;
    QMetaObject::invokeMethod(
        context_.get(),
        [&] {
            api_ = std::make_unique<ServerApi>(setup.venue ? *setup.venue : testVenue(folder_),
                                               testUsers(), setup.options);
            // The lambda reads offset_ in the server's thread while advance() writes it from the
            // test's, hence the atomic.
            api_->setClock(
                [this] { return ServerApi::Clock::now() + std::chrono::seconds(offset_.load()); });
            if (!api_->openAudit(auditFile(), error)) {
                return;
            }
            if (setup.line) {
                for (const VenueRoom& room :
                     (setup.venue ? *setup.venue : testVenue(folder_)).rooms) {
                    if (auto line = setup.line(room)) {
                        // The API gets a reference; moving the pointer into lines_ leaves the line
                        // at the same address.
                        api_->attachLine(room.name, *line);
                        lines_[room.name] = std::move(line);
                    }
                }
            }
            watch_ = std::make_unique<DriftWatch>(*api_, setup.checkEvery);
            server_ = std::make_unique<HttpServer>(*api_, setup.limits);
            QString listenError;
            // Port 0 lets the system pick a free one. port_ is set only after listening succeeds,
            // so 0 afterwards means that this or opening the audit file failed.
            if (!server_->listen(QHostAddress::LocalHost, 0, setup.tls, listenError)) {
                error = listenError.toStdString();
                return;
            }
            port_ = server_->port();
        },
        Qt::BlockingQueuedConnection);
    if (port_ == 0) {
        throw std::runtime_error("the test server did not start: " + error);
    }
}

ServerThread::~ServerThread() {
    QMetaObject::invokeMethod(
        context_.get(),
        [this] {
            // Taken down in the server's thread, where they were made. The watch and the HTTP
            // server were built on *api_, so they go before it.
            watch_.reset();
            server_.reset();
            lines_.clear();
            api_.reset();
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    // The thread must have ended before thread_ is destroyed; Qt aborts on destroying a running
    // QThread.
    thread_.wait();
}

// Not to be called from the server's own thread: a blocking call to itself would deadlock.
void ServerThread::inThread(const std::function<void()>& work) {
    QMetaObject::invokeMethod(context_.get(), work, Qt::BlockingQueuedConnection);
}

int ServerThread::connections() {
    int count = -1;
    QMetaObject::invokeMethod(
        context_.get(), [&] { count = server_->connectionCount(); }, Qt::BlockingQueuedConnection);
    return count;
}

bool ServerThread::awaitConnections(int count) {
    // 200 tries 20 ms apart: about four seconds, as the server notices a closed socket a little
    // later than the client closes it.
    for (int i = 0; i < 200; ++i) {
        if (connections() == count) {
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

std::string ServerThread::login(const std::string& user, const std::string& pin) {
    const QJsonObject body{{"user", QString::fromStdString(user)},
                           {"pin", QString::fromStdString(pin)}};
    const Reply reply = roundTrip(
        port_, requestText("POST", "/api/login",
                           QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString()));
    // A refused login or a body that isn't JSON has no token, which comes out as an empty string.
    return QJsonDocument::fromJson(QByteArray::fromStdString(reply.body))
        .object()
        .value("token")
        .toString()
        .toStdString();
}

EventsClient::EventsClient(quint16 port, const std::string& token)
    : socket_(std::make_unique<QWebSocket>()) {
    QEventLoop loop;
    // loop is the context object, so the connection ends with it and the captured local is not
    // used after the constructor.
    QObject::connect(socket_.get(), &QWebSocket::connected, &loop, [&] {
        opened_ = true;
        loop.quit();
    });
    QObject::connect(socket_.get(), &QWebSocket::textMessageReceived,
                     [this](const QString& message) {
                         messages_.push_back(QJsonDocument::fromJson(message.toUtf8()).object());
                     });
    QObject::connect(socket_.get(), &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(socket_.get(), &QWebSocket::disconnected, [this] { closed_ = true; });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    socket_->open(QUrl(QString("ws://127.0.0.1:%1/api/events?token=%2")
                           .arg(port)
                           .arg(QString::fromStdString(token))));
    // Returns on opening, on disconnection or after 5 s; opened() tells which way it went.
    loop.exec();
}

EventsClient::~EventsClient() {
    socket_->close();
}

std::optional<QJsonObject>
EventsClient::waitFor(const std::vector<std::pair<QString, QJsonValue>>& parts,
                      std::chrono::milliseconds limit, std::size_t from) {
    const auto matches = [&parts](const QJsonObject& m) {
        for (const auto& [key, value] : parts) {
            if (m.value(key) != value) {
                return false;
            }
        }
        return true;
    };
    const auto end = std::chrono::steady_clock::now() + limit;
    // Messages gathered before the call count too, from index `from`. Each is tested once per
    // call, as `seen` only moves on.
    std::size_t seen = from;
    while (true) {
        for (; seen < messages_.size(); ++seen) {
            if (matches(messages_[seen])) {
                return messages_[seen];
            }
        }
        // Checked after the scan, so even a limit of 0 looks at what is already here.
        if (std::chrono::steady_clock::now() >= end) {
            return std::nullopt;
        }
        // The socket lives on this thread and delivers nothing unless an event loop runs; 20 ms
        // turns alternate with the scan.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool EventsClient::awaitClosed(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!closed_ && std::chrono::steady_clock::now() < end) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return closed_;
}

std::vector<QJsonObject> auditLines(const std::filesystem::path& file, const std::string& action) {
    std::vector<QJsonObject> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // A line that isn't JSON gives an empty object, so its action is empty and it is passed
        // over.
        const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (entry.value("action").toString().toStdString() == action) {
            out.push_back(entry);
        }
    }
    return out;
}

TempFolder::TempFolder() {
    std::random_device random;
    // Process id and random number keep tests running at the same time out of each other's
    // folders.
    path = std::filesystem::temp_directory_path() /
           ("mivo-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The overload with an error code reports failure there instead of throwing out of a
    // destructor.
    std::filesystem::remove_all(path, ignored);
}

QJsonObject jsonOf(const Reply& reply) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(reply.body)).object();
}

} // namespace mivo::test
