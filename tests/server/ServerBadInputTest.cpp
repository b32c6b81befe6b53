// Bad input against a server whose rooms are linked to simulated processors: each request is
// refused as the API says, no frame reaches a processor, nothing is audited as a change, and
// afterwards every room is still linked and a good change still goes out.
#include "ServerFixture.h"

#include "model/ParameterImage.h"
#include "server/HostedRoomLine.h"
#include "sim/PtySimulator.h"

#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace mivo::test {
namespace {

using namespace std::chrono_literals;

class ServerBadInput : public testing::Test {
protected:
    void SetUp() override {
        // The lines' snapshots go to the test's folder, never the user's.
        ::setenv("XDG_DATA_HOME", (folder.path / "data").c_str(), 1);
        Venue venue = testVenue(folder.path);
        for (VenueRoom& room : venue.rooms) {
            PtySimulator::Options options;
            options.log = [this](std::string_view line) {
                liveFrames += line.rfind("rx (01$", 0) == 0 ? 1 : 0;
            };
            sims.push_back(std::make_unique<PtySimulator>(options));
            std::string error;
            ASSERT_TRUE(sims.back()->start(&error)) << error;
            room.port = sims.back()->devicePath();
        }
        ServerThread::Setup setup;
        setup.venue = venue;
        // Long enough for the 300 connections of the flood below to arrive, on a loaded
        // machine too, before the first of them is cut off; short enough for a trickle.
        setup.limits.requestTimeout = 3s;
        setup.line = [](const VenueRoom& room) {
            auto line = std::make_unique<HostedRoomLine>(room.port);
            line->start();
            return line;
        };
        server = std::make_unique<ServerThread>(folder.path, setup);
        ian = server->login("ian", "installer-secret");
        ASSERT_TRUE(awaitAllLinked());
    }
    bool awaitAllLinked() {
        for (int i = 0; i < 100; ++i) {
            const QJsonArray rooms =
                jsonOf(roundTrip(server->port(), requestText("GET", "/api/rooms", "", ian)))
                    .value("rooms")
                    .toArray();
            if (rooms.size() == 3 &&
                std::all_of(rooms.begin(), rooms.end(), [](const QJsonValue& r) {
                    return r.toObject().value("state").toString() == "linked";
                })) {
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }
    std::size_t changesAudited() {
        std::ifstream in(server->auditFile());
        std::size_t changes = 0;
        for (std::string line; std::getline(in, line);) {
            changes += line.find("\"action\":\"set\"") != std::string::npos ? 1 : 0;
        }
        return changes;
    }
    // Every room still linked, and a good change from the installer reaches its processor.
    void expectStillServing() {
        EXPECT_TRUE(awaitAllLinked());
        const int before = liveFrames;
        const Reply set = roundTrip(server->port(), requestText("POST", "/api/rooms/A01/set",
                                                                R"({"micMainLevel": 12})", ian));
        EXPECT_EQ(set.status, 200) << set.raw;
        for (int i = 0; i < 100 && liveFrames == before; ++i) {
            QThread::msleep(20);
        }
        EXPECT_GT(liveFrames, before);
        EXPECT_EQ(sims[0]->image()[layout::kMicMainLevel], 12);
    }

    TempFolder folder;
    std::atomic<int> liveFrames{0}; // values sent as they change, at any of the processors
    std::vector<std::unique_ptr<PtySimulator>> sims;
    std::unique_ptr<ServerThread> server;
    std::string ian;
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
        const Reply reply = roundTrip(server->port(), requestText("POST", c.target, c.body, ian));
        EXPECT_EQ(reply.status, c.status) << c.target << " " << c.body.substr(0, 60) << "\n"
                                          << reply.raw.substr(0, 400);
        EXPECT_EQ(jsonOf(reply).value("error").toString().toStdString(), c.error)
            << c.target << " " << c.body.substr(0, 60);
    }
    // The nearest names come with an unknown one.
    const Reply unknown =
        roundTrip(server->port(), requestText("POST", set, R"({"micMainLevl": 1})", ian));
    EXPECT_NE(jsonOf(unknown).value("detail").toString().indexOf("micMainLevel"), -1)
        << unknown.body;

    EXPECT_EQ(liveFrames, 0);
    EXPECT_EQ(changesAudited(), 0U);
    expectStillServing();
}

TEST_F(ServerBadInput, SlowHeadersAndAFloodOfConnectionsLeaveTheRoomsLinked) {
    // A request trickled byte by byte is cut off at the limit.
    const int slow = connectTo(server->port());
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
        fds.push_back(connectTo(server->port()));
    }
    std::size_t refused = 0;
    for (int fd : fds) {
        refused += parseReply(readUntilClosed(fd, 10s)).status == 503 ? 1 : 0;
        ::close(fd);
    }
    EXPECT_EQ(refused, 44U);
    EXPECT_TRUE(server->awaitConnections(0));

    EXPECT_EQ(liveFrames, 0);
    expectStillServing();
}

} // namespace
} // namespace mivo::test
