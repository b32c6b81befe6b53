#pragma once

#include "access/UsersFile.h"
#include "server/DriftWatch.h"
#include "server/HttpServer.h"
#include "server/RoomLine.h"
#include "server/ServerApi.h"
#include "venue/VenueFile.h"

#include <QJsonObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mivo::test {

// A reply read off the wire.
struct Reply {
    int status = 0;                             // 0: the connection closed without an answer
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    std::string raw;
};

// The answer's body as a JSON object; empty when it is none.
QJsonObject jsonOf(const Reply& reply);

// Blocking client calls on POSIX sockets, so that tests control every byte.
int connectTo(quint16 port);
bool sendAll(int fd, const std::string& bytes);
// Reads until the peer closes or `timeout` passes.
std::string readUntilClosed(int fd, std::chrono::milliseconds timeout);
Reply parseReply(const std::string& raw);
Reply roundTrip(quint16 port, const std::string& raw);
std::string requestText(const std::string& method, const std::string& target,
                        const std::string& body = "", const std::string& token = "");

// Users anna (staff of A01), vic (viewer), max (manager) and ian (installer); PINs "1234",
// password "installer-secret" for ian.
UsersFile testUsers();
// Rooms A01, A02 and "VIP/1"; staff may set micMainLevel 0..40.
Venue testVenue(const std::filesystem::path& history);

// mivo-server's API and network side in a thread of their own, on 127.0.0.1 and a free port,
// with a steady clock the test moves on.
class ServerThread {
public:
    struct Setup {
        ServerApi::Options options;
        HttpServer::Limits limits;
        std::optional<TlsIdentity> tls;
        std::optional<Venue> venue = std::nullopt; // testVenue() when none
        // Made in the server's thread for each room; a room without one has no line.
        std::function<std::unique_ptr<RoomLine>(const VenueRoom&)> line = nullptr;
        std::chrono::milliseconds checkEvery{0}; // the drift watch's interval; 0: none
    };

    ServerThread(const std::filesystem::path& folder, Setup setup);
    ~ServerThread();

    quint16 port() const { return port_; }
    std::filesystem::path auditFile() const { return folder_ / "audit.jsonl"; }
    void advance(std::chrono::seconds by) { offset_ += by.count(); }
    // Connections the server counts against its limit, asked in its own thread.
    int connections();
    // Waits (bounded) until the server counts `count` connections; false if it never does.
    bool awaitConnections(int count);
    // A logged-in user's token; empty when the login fails.
    std::string login(const std::string& user, const std::string& pin);
    // Runs `work` in the server's thread and waits for it.
    void inThread(const std::function<void()>& work);
    ServerApi& api() { return *api_; }
    RoomLine* line(const std::string& room) {
        return lines_.count(room) ? lines_[room].get() : nullptr;
    }

private:
    std::filesystem::path folder_;
    QThread thread_;
    std::unique_ptr<QObject> context_;
    std::unique_ptr<ServerApi> api_;
    std::map<std::string, std::unique_ptr<RoomLine>> lines_;
    std::unique_ptr<HttpServer> server_;
    std::unique_ptr<DriftWatch> watch_;
    quint16 port_ = 0;
    std::atomic<long long> offset_{0};
};

// An events client on the test's thread: opens /api/events with ?token= and gathers messages
// while it waits.
class EventsClient {
public:
    EventsClient(quint16 port, const std::string& token);
    ~EventsClient();
    bool opened() const { return opened_; }
    // Whether the server has closed it, waiting (bounded) for that.
    bool awaitClosed(std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Waits (bounded) for a message holding every `parts`, among those from the `from`th on,
    // gathering meanwhile; the message, or nothing.
    std::optional<QJsonObject> waitFor(const std::vector<std::pair<QString, QJsonValue>>& parts,
                                       std::chrono::milliseconds limit = std::chrono::seconds(5),
                                       std::size_t from = 0);
    const std::vector<QJsonObject>& received() const { return messages_; }

private:
    std::unique_ptr<class QWebSocket> socket_;
    std::vector<QJsonObject> messages_;
    bool opened_ = false;
    bool closed_ = false;
};

// The lines of the audit trail whose action is `action`.
std::vector<QJsonObject> auditLines(const std::filesystem::path& file, const std::string& action);

// A fresh folder under the system's temporary folder, removed with the object.
struct TempFolder {
    TempFolder();
    ~TempFolder();
    std::filesystem::path path;
};

} // namespace mivo::test
