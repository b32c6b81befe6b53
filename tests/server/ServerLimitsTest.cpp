/*
 * Presses on the HTTP server's limits with hand-written bytes: bodies too large, headers too slow,
 * malformed requests and too many connections. The tests hold raw sockets so that they decide when
 * a byte goes out and can see the server close. After the disturbance, several ask for /api/rooms
 * without a token: the 401 shows that the server still answers.
 */
#include "ServerFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace mivo::test {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// Whether the server closes `fd` within `timeout`, whatever it sent first.
bool closedByServer(int fd, std::chrono::milliseconds timeout) {
    // What arrives is read and dropped; end of stream or an error counts as closed. Waiting in
    // slices of 50 ms lets the deadline be checked even when nothing comes.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char buffer[4096];
            if (::recv(fd, buffer, sizeof buffer, 0) <= 0) {
                return true;
            }
        }
    }
    return false;
}

class ServerLimits : public testing::Test {
protected:
    TempFolder folder;
    // A request may take 600 ms, short enough for the tests to wait out; 256 is the number of
    // connections.
    ServerThread server{folder.path, {{}, {std::chrono::milliseconds(600), 256}, std::nullopt}};
};

TEST_F(ServerLimits, ABodyOverTheLimitIsRefusedWithoutWaitingForIt) {
    const int fd = connectTo(server.port());
    ASSERT_GE(fd, 0);
    // Ten megabytes announced, one kilobyte sent: the answer comes now, not after the rest.
    sendAll(fd, "POST /api/login HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000\r\n\r\n" +
                    std::string(1024, '{'));
    // Getting the answer needs no more bytes from this side; the rest of the announced body is
    // never sent.
    Reply reply = parseReply(readUntilClosed(fd, 5s));
    ::close(fd);
    EXPECT_EQ(reply.status, 413) << reply.raw;
    EXPECT_EQ(reply.headers["connection"], "close");
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(reply.body))
                  .object()
                  .value("error")
                  .toString(),
              "body too large");

    // A client that sends the whole body before it reads still gets the answer, not a reset.
    const int eager = connectTo(server.port());
    const std::string body(4 * 1024 * 1024, 'a');
    // Closing a TCP socket with unread data can send a reset that discards the answer on its way,
    // so the server has to deal with these 4 MiB before it closes.
    sendAll(eager, "POST /api/login HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(parseReply(readUntilClosed(eager, 5s)).status, 413);
    ::close(eager);
}

TEST_F(ServerLimits, AConnectionThatTricklesItsHeadersIsClosed) {
    const int fd = connectTo(server.port());
    ASSERT_GE(fd, 0);
    // The request is 63 bytes long. At one byte per 100 ms the loop could run for about 6 s, ten
    // times the limit, and it holds back the last byte so that the request never completes.
    const std::string request = requestText("GET", "/api/rooms");
    bool closed = false;
    // A byte every 100 ms: bytes arriving do not extend the time a request may take.
    for (std::size_t i = 0; i < request.size() - 1 && !closed; ++i) {
        // closedByServer doubles as the 100 ms pause between bytes.
        closed = !sendAll(fd, request.substr(i, 1)) || closedByServer(fd, 100ms);
    }
    ::close(fd);
    EXPECT_TRUE(closed);

    // Idle after an answer on a kept-alive connection: closed as well.
    const int idle = connectTo(server.port());
    // HTTP/1.1 keeps a connection open unless told otherwise, so here the close must come from the
    // server's time limit.
    sendAll(idle, "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(closedByServer(idle, 5s));
    ::close(idle);
    EXPECT_TRUE(server.awaitConnections(0));
    EXPECT_EQ(roundTrip(server.port(), requestText("GET", "/api/rooms")).status, 401);
}

TEST_F(ServerLimits, MalformedRequestsAreAnsweredAndTheConnectionClosed) {
    // The s suffix builds a std::string of the literal's full length; from a plain char pointer it
    // would end at the first zero byte. The second request lacks the Host header that HTTP/1.1
    // demands, the third ends its lines with a bare LF.
    for (const std::string& bytes : {"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n"s,
                                     std::string("GET /api/rooms HTTP/1.1\r\n\r\n"),
                                     std::string("GET / HTTP/1.1\nHost: x\n\n\r\n\r\n")}) {
        const int fd = connectTo(server.port());
        sendAll(fd, bytes);
        Reply reply = parseReply(readUntilClosed(fd, 5s));
        ::close(fd);
        EXPECT_EQ(reply.status, 400) << reply.raw;
        EXPECT_EQ(reply.headers["connection"], "close");
    }
    EXPECT_EQ(roundTrip(server.port(), requestText("GET", "/api/rooms")).status, 401);
}

TEST_F(ServerLimits, EveryAnswerIsKeptFromCachesAndNamesNoOrigin) {
    const std::string origin = "Origin: http://elsewhere.example\r\n";
    for (const std::string& bytes :
         {"GET /metrics HTTP/1.1\r\nHost: x\r\n" + origin + "Connection: close\r\n\r\n",
          "GET /api/rooms HTTP/1.1\r\nHost: x\r\n" + origin + "Connection: close\r\n\r\n",
          "OPTIONS /api/rooms HTTP/1.1\r\nHost: x\r\n" + origin + "Connection: close\r\n\r\n",
          "GET /nowhere HTTP/1.1\r\nHost: x\r\n" + origin + "Connection: close\r\n\r\n",
          "GET /api/rooms HTTP/1.1\r\n" + origin + "\r\n",
          "POST /api/login HTTP/1.1\r\nHost: x\r\n" + origin + "Content-Length: 70000\r\n\r\n"}) {
        // The last two requests don't ask for the connection to be closed, so this read ends when
        // the server closes it by itself.
        Reply reply = roundTrip(server.port(), bytes);
        // Status 0 means no answer at all, which leaves no headers to check.
        ASSERT_NE(reply.status, 0) << bytes;
        EXPECT_EQ(reply.headers["cache-control"], "no-store") << bytes;
        EXPECT_EQ(reply.headers.count("access-control-allow-origin"), 0U) << bytes;
        // rfind from position 0 tests the beginning, so a charset may follow the type.
        EXPECT_EQ(reply.headers["content-type"].rfind(
                      reply.status == 200 ? "text/plain" : "application/json", 0),
                  0U)
            << bytes;
    }
}

TEST(ServerConnections, TheServerTakes256AtATimeAndRefusesTheRestAtOnce) {
    TempFolder folder;
    // 30 s keeps the accepted, silent connections open while the refusals are gathered for up to
    // 10 s.
    ServerThread server{folder.path, {{}, {std::chrono::seconds(30), 256}, std::nullopt}};
    std::vector<int> fds;
    for (int i = 0; i < 300; ++i) {
        const int fd = connectTo(server.port());
        ASSERT_GE(fd, 0) << i;
        fds.push_back(fd);
    }
    // The ones beyond the limit are told so and closed; the others wait for their request.
    int refused = 0;
    std::vector<bool> done(fds.size(), false);
    const auto end = std::chrono::steady_clock::now() + 10s;
    // 300 connections less the 256 taken leaves 44 to be refused.
    while (refused < 44 && std::chrono::steady_clock::now() < end) {
        std::vector<pollfd> polls;
        for (int fd : fds) {
            // Finished sockets stay in the list so that index i means the same connection in
            // polls, fds and done.
            polls.push_back({fd, POLLIN, 0});
        }
        ::poll(polls.data(), polls.size(), 100);
        for (std::size_t i = 0; i < polls.size(); ++i) {
            if (!done[i] && (polls[i].revents & POLLIN) != 0) {
                done[i] = true;
                const Reply reply = parseReply(readUntilClosed(fds[i], 2s));
                EXPECT_EQ(reply.status, 503) << reply.raw;
                refused += reply.status == 503 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(refused, 44);
    EXPECT_EQ(server.connections(), 256);
    // One of those taken is served as usual.
    for (std::size_t i = 0; i < fds.size(); ++i) {
        // Not done means that it got no refusal, so it is one of the 256 and still waits for its
        // request.
        if (!done[i]) {
            sendAll(fds[i], requestText("GET", "/api/rooms"));
            EXPECT_EQ(parseReply(readUntilClosed(fds[i], 5s)).status, 401);
            break;
        }
    }
    for (int fd : fds) {
        ::close(fd);
    }
    // The places must be free again before the last request, or it could be refused with 503 as
    // well.
    EXPECT_TRUE(server.awaitConnections(0));
    EXPECT_EQ(roundTrip(server.port(), requestText("GET", "/api/rooms")).status, 401);
}

} // namespace
} // namespace mivo::test
