// Bad input against a server whose rooms are linked: each request is refused as the API says,
// nothing reaches a room's line, nothing is audited as a change, and afterwards every room is
// still linked and a good change still goes out.
#include "FakeRoomLine.h"
#include "ServerFixture.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace mivo::test {
namespace {

using namespace std::chrono_literals;

class ServerBadInput : public testing::Test {
protected:
    static ServerThread::Setup linkedRooms() {
        ServerThread::Setup setup;
        setup.limits.requestTimeout = 600ms;
        setup.line = [](const VenueRoom&) { return std::make_unique<FakeRoomLine>(); };
        return setup;
    }
    std::size_t framesSent() {
        std::size_t count = 0;
        server.inThread([&] {
            for (const char* room : {"A01", "A02", "VIP/1"}) {
                count += static_cast<FakeRoomLine*>(server.line(room))->frames().size();
            }
        });
        return count;
    }
    std::size_t changesAudited() {
        std::ifstream in(server.auditFile());
        std::size_t changes = 0;
        for (std::string line; std::getline(in, line);) {
            changes += line.find("\"action\":\"set\"") != std::string::npos ? 1 : 0;
        }
        return changes;
    }
    // Every room linked, and a good change from the installer sent.
    void expectStillServing() {
        const QJsonArray rooms =
            jsonOf(roundTrip(server.port(), requestText("GET", "/api/rooms", "", ian)))
                .value("rooms")
                .toArray();
        ASSERT_EQ(rooms.size(), 3);
        for (const QJsonValue& room : rooms) {
            EXPECT_EQ(room.toObject().value("state").toString(), "linked")
                << room.toObject().value("name").toString().toStdString();
        }
        const std::size_t before = framesSent();
        const Reply set = roundTrip(server.port(), requestText("POST", "/api/rooms/A01/set",
                                                               R"({"micMainLevel": 12})", ian));
        EXPECT_EQ(set.status, 200) << set.raw;
        EXPECT_GT(framesSent(), before);
    }

    TempFolder folder;
    ServerThread server{folder.path, linkedRooms()};
    std::string ian = server.login("ian", "installer-secret");
};

TEST_F(ServerBadInput, RefusedRequestsSendNothingAndLeaveTheRoomsLinked) {
    const std::string set = "/api/rooms/A01/set";
    const std::string deep =
        "{\"micMainLevel\": " + std::string(5000, '[') + std::string(5000, ']') + "}";
    std::string manyUnknown = "{";
    for (int i = 0; i < 2000; ++i) {
        manyUnknown += "\"field" + std::to_string(i) + "\": 1,";
    }
    manyUnknown.back() = '}';
    const struct {
        std::string target;
        std::string body;
        int status;
        const char* error;
    } cases[] = {
        {set, "{\"micMainLevel\": 1", 400, "bad JSON"},
        {set, "\xff\xfe{}", 400, "bad JSON"},
        {set, "[1, 2]", 400, "bad JSON"},
        {set, deep, 400, "bad JSON"},
        {set, R"({"micMainLevel": 1e400})", 400, "bad JSON"},
        {set, R"({"micMainLevel": -1})", 400, "bad JSON"},
        {set, R"({"micMainLevl": 1})", 400, "unknown field"},
        {set, manyUnknown, 400, "unknown field"},
        {set, R"({"micMainLevel": 12, "micMainLevl": 1})", 400, "unknown field"},
        {"/api/rooms/..%2FA01/set", R"({"micMainLevel": 1})", 404, "no such room"},
        {"/api/rooms/A01%2F..%2FA02/set", R"({"micMainLevel": 1})", 404, "no such room"},
        {"/api/rooms/%2e%2e/set", R"({"micMainLevel": 1})", 404, "no such room"},
        {"/api/rooms/A01%2Fset", R"({"micMainLevel": 1})", 405, "method not allowed"},
        {"/api/rooms/A01/../A02/set", R"({"micMainLevel": 1})", 404, "not found"},
        {set, std::string(70 * 1024, ' '), 413, "body too large"},
    };
    for (const auto& c : cases) {
        const Reply reply = roundTrip(server.port(), requestText("POST", c.target, c.body, ian));
        EXPECT_EQ(reply.status, c.status) << c.target << " " << c.body.substr(0, 60) << "\n"
                                          << reply.raw.substr(0, 400);
        EXPECT_EQ(jsonOf(reply).value("error").toString().toStdString(), c.error)
            << c.target << " " << c.body.substr(0, 60);
    }
    // The nearest names come with an unknown one.
    const Reply unknown =
        roundTrip(server.port(), requestText("POST", set, R"({"micMainLevl": 1})", ian));
    EXPECT_NE(jsonOf(unknown).value("detail").toString().indexOf("micMainLevel"), -1)
        << unknown.body;

    EXPECT_EQ(framesSent(), 0U);
    EXPECT_EQ(changesAudited(), 0U);
    expectStillServing();
}

TEST_F(ServerBadInput, SlowHeadersAndAFloodOfConnectionsLeaveTheRoomsLinked) {
    // A request trickled byte by byte is cut off at the limit.
    const int slow = connectTo(server.port());
    ASSERT_GE(slow, 0);
    const std::string request = requestText("POST", "/api/rooms/A01/set", "{}", ian);
    bool closed = false;
    for (std::size_t i = 0; i < request.size() && !closed; ++i) {
        closed = !sendAll(slow, request.substr(i, 1));
        pollfd p{slow, POLLIN, 0};
        if (!closed && ::poll(&p, 1, 100) > 0) {
            char byte = 0;
            closed = ::recv(slow, &byte, 1, MSG_PEEK) <= 0;
        }
    }
    ::close(slow);
    EXPECT_TRUE(closed);

    // 300 at once: those beyond 256 are refused, the rest are cut off unheard.
    std::vector<int> fds;
    for (int i = 0; i < 300; ++i) {
        fds.push_back(connectTo(server.port()));
    }
    std::size_t refused = 0;
    for (int fd : fds) {
        refused += parseReply(readUntilClosed(fd, 5s)).status == 503 ? 1 : 0;
        ::close(fd);
    }
    EXPECT_EQ(refused, 44U);
    EXPECT_TRUE(server.awaitConnections(0));

    EXPECT_EQ(framesSent(), 0U);
    expectStillServing();
}

} // namespace
} // namespace mivo::test
