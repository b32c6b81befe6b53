// The server owning real lines: simulated processors on pseudo-terminals, each room linked by
// the server and kept linked.
#include "ServerFixture.h"

#include "cli/Cli.h"
#include "edit/FieldEditor.h"
#include "model/FieldTable.h"
#include "server/HostedRoomLine.h"
#include "sim/PtySimulator.h"

#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

#include <sstream>

#include <stdlib.h>

namespace mivo::test {
namespace {

// Runs a server that owns its rooms' lines and drives it over HTTP and its event stream, with a
// simulated processor behind each room. An action is followed through several views: the reply,
// the simulator's bytes or frames, the audit file, the events and the metrics. Each test calls
// startRooms first, which fills sims, server and tokens for the helpers. Linking goes on after the
// server is up, so tests wait with awaitState before they act. Rooms go by index in sims and in
// the /api/rooms array (0 is A01, 1 is A02, 2 is VIP/1) and by name in URLs and events.
ParameterImage defaults() {
    ParameterImage image;
    image.ResetToDefaults();
    return image;
}

// The defaults with the music level turned down.
ParameterImage preset() {
    ParameterImage image = defaults();
    // The one field in which the preset departs from a simulator at its defaults: the drift test
    // therefore starts from a drift of 1, and the preset test needs to look at this byte alone.
    image.set(layout::kMusMainLevel, 20);
    return image;
}

class ServerLines : public testing::Test {
protected:
    // One simulator per room of the test venue (A01, A02, VIP/1), with its faults.
    void startRooms(const std::vector<SimulatorFaults>& faults,
                    std::chrono::milliseconds checkEvery = {}, bool overNetwork = false) {
        // mivo-cli's snapshots go to the test's folder, never the user's.
        ::setenv("XDG_DATA_HOME", (folder.path / "data").c_str(), 1);
        Venue venue = testVenue(folder.path);
        for (std::size_t i = 0; i < venue.rooms.size(); ++i) {
            PtySimulator::Options options;
            // Faults are matched to rooms by position; at() throws if a test passes fewer faults
            // than the venue has rooms.
            options.faults = faults.at(i);
            options.listenHost = "127.0.0.1"; // for changes behind the server's back
            sims.push_back(std::make_unique<PtySimulator>(options));
            std::string error;
            ASSERT_TRUE(sims.back()->start(&error)) << error;
            // The port is known once the simulator has started, and must be filled in before the
            // venue is copied into the setup below. The simulator listens on TCP in both cases;
            // overNetwork decides whether the server uses that side too or the pseudo-terminal.
            venue.rooms[i].port =
                overNetwork ? "tcp://127.0.0.1:" + std::to_string(sims.back()->listeningPort())
                            : sims.back()->devicePath();
            venue.rooms[i].presetImage = preset();
        }
        ServerThread::Setup setup;
        setup.venue = venue;
        setup.checkEvery = checkEvery;
        // Gives the server a real line on the port filled in above, already started when it is
        // handed over.
        setup.line = [](const VenueRoom& room) {
            auto line = std::make_unique<HostedRoomLine>(room.port);
            line->start();
            return line;
        };
        // Comes after the loop, so that a processor is there to answer on every port when the
        // server opens its lines.
        server = std::make_unique<ServerThread>(folder.path, setup);
        tokens = {{"anna", server->login("anna", "1234")},
                  {"vic", server->login("vic", "1234")},
                  {"max", server->login("max", "1234")}};
    }
    // Sends one request with the user's token. A user that startRooms did not log in makes at()
    // throw. The target goes out as given, so a room name with a slash must be percent-encoded by
    // the caller.
    Reply as(const std::string& user, const std::string& method, const std::string& target,
             const std::string& body = "") {
        return roundTrip(server->port(), requestText(method, target, body, tokens.at(user)));
    }
    // The room's state in /api/rooms once it is `state`, waiting at most `limit`.
    bool awaitState(std::size_t room, const QString& state,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        // Asks the API every 50 ms as vic, so vic's token must still be valid. A reply without
        // rooms, or an index past the end, yields an undefined state and counts as not there yet:
        // the result is false at the limit, not a crash.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const QJsonArray rooms =
                jsonOf(as("vic", "GET", "/api/rooms")).value("rooms").toArray();
            if (rooms.at(static_cast<int>(room)).toObject().value("state") == state) {
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }
    // Waits (bounded) until the simulator of `room` holds `code` at `offset`.
    bool awaitByte(std::size_t room, std::size_t offset, std::uint8_t code) {
        // 100 looks 20 ms apart, about two seconds. A plain set answers "sent", so its byte may
        // still be on the way when the reply is in.
        for (int i = 0; i < 100; ++i) {
            if (sims[room]->image()[offset] == code) {
                return true;
            }
            QThread::msleep(20);
        }
        return false;
    }

    // Members are destroyed in reverse order: the server goes first, while its simulators still
    // run, and the folder with the audit file goes last.
    TempFolder folder;
    std::vector<std::unique_ptr<PtySimulator>> sims;
    std::unique_ptr<ServerThread> server;
    std::map<std::string, std::string> tokens;
};

TEST_F(ServerLines, AStaffSetReachesTheProcessorWithTheFramesMivoCliSetSends) {
    startRooms({{}, {}, {}});
    ASSERT_TRUE(awaitState(0, "linked"));
    EventsClient vic(server->port(), tokens.at("vic"));
    // A01 is linked already, so this is the state told to a new listener. Having it shows that the
    // stream is open before the set, whose change event could otherwise be missed.
    ASSERT_TRUE(vic.waitFor({{"event", "state"}, {"room", "A01"}, {"state", "linked"}}));
    // Its length marks where the link's frames end and those of the set begin.
    const std::vector<std::string> link = sims[0]->recentFrames();

    const Reply reply = as("anna", "POST", "/api/rooms/A01/set", R"({"micMainLevel": 30})");
    ASSERT_EQ(reply.status, 200) << reply.raw;
    EXPECT_EQ(jsonOf(reply).value("status"), "sent");
    ASSERT_TRUE(awaitByte(0, layout::kMicMainLevel, 30));

    // mivo-cli set on a processor holding the same: its link, the same live frames, its bye.
    PtySimulator twin;
    ASSERT_TRUE(twin.start());
    std::ostringstream out;
    std::ostringstream err;
    // Without backup and read-back, the run comes down to link, change and goodbye, which can be
    // compared frame by frame with the server's.
    ASSERT_EQ(cli::runCli({"set", "--port", twin.devicePath(), "--no-backup", "--no-verify",
                           "micMainLevel", "30"},
                          out, err),
              0)
        << err.str();
    std::vector<std::string> served = sims[0]->recentFrames();
    // Cuts off the link: with 10 link frames and 12 served, live holds the last 2. This relies on
    // the list having only grown since link was taken.
    std::vector<std::string> live(served.begin() + static_cast<long>(link.size()), served.end());
    ASSERT_FALSE(live.empty());
    std::vector<std::string> expected = link;
    expected.insert(expected.end(), live.begin(), live.end());
    std::vector<std::string> cli = twin.recentFrames();
    // pop_back on an empty vector is undefined, so the test must stop here if nothing was
    // recorded.
    ASSERT_FALSE(cli.empty());
    cli.pop_back(); // its goodbye
    EXPECT_EQ(cli, expected);

    const std::vector<QJsonObject> sets = auditLines(server->auditFile(), "set");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].value("user"), "anna");
    EXPECT_EQ(sets[0].value("room"), "A01");
    const QJsonObject field = sets[0].value("fields").toArray().at(0).toObject();
    // The simulator started from the defaults, so the audited old value is the default and not a
    // value of the preset.
    EXPECT_EQ(field.value("old"), int(defaults()[layout::kMicMainLevel]));
    EXPECT_EQ(field.value("new"), 30);
    const auto event = vic.waitFor({{"event", "change"}, {"room", "A01"}, {"code", 30}});
    ASSERT_TRUE(event);
    EXPECT_EQ(event->value("user"), "anna");

    // The value may also be given as text: "12" ends as code 12. With verify=1 the reply comes
    // after the check, so the byte is read below without awaitByte.
    const Reply verified =
        as("anna", "POST", "/api/rooms/A01/set?verify=1", R"({"micMainLevel": {"text": "12"}})");
    ASSERT_EQ(verified.status, 200) << verified.raw;
    EXPECT_EQ(jsonOf(verified).value("status"), "verified");
    EXPECT_EQ(sims[0]->image()[layout::kMicMainLevel], 12);

    // The room as mivo-cli get prints it, in the language asked.
    const QJsonObject room = jsonOf(
        roundTrip(server->port(), requestText("GET", "/api/rooms/A01", "", tokens["anna"]) + ""));
    const QJsonArray fields = room.value("fields").toArray();
    // Guards against a reply that lists just the fields anna may set.
    ASSERT_GT(fields.size(), 100);
    bool found = false;
    for (const QJsonValue& f : fields) {
        if (f.toObject().value("name") == "micMainLevel") {
            found = true;
            EXPECT_EQ(f.toObject().value("code"), 12);
            EXPECT_FALSE(f.toObject().value("title").toString().isEmpty());
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(ServerLines, ARefusedSetPutsNothingOnTheLine) {
    startRooms({{}, {}, {}});
    ASSERT_TRUE(awaitState(0, "linked"));
    ASSERT_TRUE(awaitState(1, "linked"));
    // Tokens last twelve hours, so moving the clock by thirteen ends this one. Both users log in
    // again, because with an ended token the cases expecting 403 or 404 would give 401 instead.
    const std::string expired = tokens.at("anna");
    server->advance(std::chrono::hours(13));
    tokens["anna"] = server->login("anna", "1234");
    tokens["vic"] = server->login("vic", "1234");
    const std::vector<std::string> before0 = sims[0]->recentFrames();
    const std::vector<std::string> before1 = sims[1]->recentFrames();
    // 403 is for a room the user can see but a change they may not make: 41 is refused to anna
    // where 30 passes in the test above, the music level is not hers to set, and vic may not set
    // at all. A02 exists, yet anna gets 404 for it. A missing or ended token gives 401.
    const struct {
        std::string token;
        const char* room;
        const char* body;
        int status;
    } cases[] = {
        {tokens["anna"], "A01", R"({"micMainLevel": 41})", 403},
        {tokens["anna"], "A01", R"({"musMainLevel": 10})", 403},
        {tokens["anna"], "A02", R"({"micMainLevel": 10})", 404},
        {tokens["vic"], "A01", R"({"micMainLevel": 10})", 403},
        {"", "A01", R"({"micMainLevel": 10})", 401},
        {expired, "A01", R"({"micMainLevel": 10})", 401},
    };
    for (const auto& c : cases) {
        const Reply reply = roundTrip(
            server->port(),
            requestText("POST", std::string("/api/rooms/") + c.room + "/set", c.body, c.token));
        EXPECT_EQ(reply.status, c.status) << c.room << " " << c.body << "\n" << reply.raw;
    }
    // That nothing arrives cannot be waited for, so a stray frame gets a moment to show up before
    // the lists are compared.
    QThread::msleep(100);
    EXPECT_EQ(sims[0]->recentFrames(), before0);
    EXPECT_EQ(sims[1]->recentFrames(), before1);
    EXPECT_TRUE(auditLines(server->auditFile(), "set").empty());
}

TEST_F(ServerLines, ASilentRoomAndOneThatDropsMidWriteSaySo) {
    SimulatorFaults silent;
    silent.silent = true;
    SimulatorFaults drops;
    drops.dropOnWrite = true;
    // By position: A01 works, A02 never answers, VIP/1 links normally and fails once it is written
    // to.
    startRooms({{}, silent, drops});
    ASSERT_TRUE(awaitState(2, "linked"));
    EXPECT_TRUE(awaitState(1, "unreachable"));
    // A room without a link refuses the set at once with 409; a line lost during the write below
    // gives 502.
    EXPECT_EQ(as("max", "POST", "/api/rooms/A02/set", R"({"micMainLevel": 10})").status, 409);
    const std::string metrics = roundTrip(server->port(), requestText("GET", "/metrics")).body;
    EXPECT_NE(metrics.find("mivo_room_up{room=\"A02\"} 0"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("mivo_room_linked{room=\"A01\"} 1"), std::string::npos) << metrics;

    // The slash in VIP/1 is sent as %2F, or it would split the path.
    const Reply written = as("max", "POST", "/api/rooms/VIP%2F1/write-preset");
    EXPECT_EQ(written.status, 502) << written.raw;
    EXPECT_NE(jsonOf(written).value("status"), "verified");
    EXPECT_TRUE(awaitState(2, "unreachable"));
    const std::vector<QJsonObject> writes = auditLines(server->auditFile(), "write preset");
    // A write that broke off is still audited, once, as the processor may have taken part of it.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_NE(writes[0].value("detail"), "verified");
}

TEST_F(ServerLines, PresetWriteHistoryAndRestoreOnTheProcessor) {
    startRooms({{}, {}, {}});
    ASSERT_TRUE(awaitState(0, "linked"));
    // The link's read is kept, as the window keeps its reads.
    const QJsonArray linked =
        jsonOf(as("max", "GET", "/api/rooms/A01/history")).value("snapshots").toArray();
    ASSERT_EQ(linked.size(), 1);
    EXPECT_EQ(linked[0].toObject().value("kind"), "read");
    const Reply written = as("max", "POST", "/api/rooms/A01/write-preset");
    ASSERT_EQ(written.status, 200) << written.raw;
    EXPECT_EQ(sims[0]->image()[layout::kMusMainLevel], 20);
    const QJsonArray snapshots =
        jsonOf(as("max", "GET", "/api/rooms/A01/history")).value("snapshots").toArray();
    // At least the link's read and the copy made before the write; more are allowed, so the one
    // wanted is found by its kind.
    ASSERT_GE(snapshots.size(), 2);
    QString before;
    for (const QJsonValue& s : snapshots) {
        if (s.toObject().value("kind") == "before-write") {
            before = s.toObject().value("snapshot").toString();
        }
    }
    ASSERT_FALSE(before.isEmpty());
    // The snapshot's name goes into the JSON unescaped, which holds as long as it has no quotes or
    // backslashes.
    const Reply restored = as("max", "POST", "/api/rooms/A01/restore",
                              "{\"snapshot\": \"" + before.toStdString() + "\"}");
    ASSERT_EQ(restored.status, 200) << restored.raw;
    // The copy dates from before the preset was written, so the level goes from 20 back to its
    // default.
    EXPECT_EQ(sims[0]->image()[layout::kMusMainLevel], defaults()[layout::kMusMainLevel]);
    EXPECT_EQ(auditLines(server->auditFile(), "restore").size(), 1u);
}

TEST_F(ServerLines, AChangeBehindTheServersBackShowsWithinOneInterval) {
    startRooms({{}, {}, {}}, std::chrono::seconds(1));
    ASSERT_TRUE(awaitState(0, "linked"));
    EventsClient max(server->port(), tokens.at("max"));
    // The first check finds 1, the music level. The mic level set below becomes the second
    // differing field, since the preset keeps its default: 1 + 1 = 2.
    ASSERT_TRUE(max.waitFor({{"event", "check"}, {"room", "A01"}, {"drift", 1}}));
    // Through the simulator's network side, as another console would.
    std::ostringstream out;
    std::ostringstream err;
    const std::string port = "tcp://127.0.0.1:" + std::to_string(sims[0]->listeningPort());
    ASSERT_EQ(cli::runCli({"set", "--port", port, "--no-backup", "micMainLevel", "3"}, out, err), 0)
        << err.str();
    // Checks are a second apart; three seconds leave room for the one under way and a slow
    // machine.
    ASSERT_TRUE(
        max.waitFor({{"event", "check"}, {"room", "A01"}, {"drift", 2}}, std::chrono::seconds(3)));
    const std::string metrics = roundTrip(server->port(), requestText("GET", "/metrics")).body;
    EXPECT_NE(metrics.find("mivo_room_drift_fields{room=\"A01\"} 2"), std::string::npos) << metrics;
    EXPECT_EQ(jsonOf(as("max", "GET", "/api/rooms"))
                  .value("rooms")
                  .toArray()
                  .at(0)
                  .toObject()
                  .value("drift"),
              2);
    // The server's own line stays linked.
    EXPECT_TRUE(awaitState(0, "linked"));
}

TEST_F(ServerLines, ALineThatDropsIsLinkedAgain) {
    // The server is linked over TCP here, so that another console contends for the same
    // connection.
    startRooms({{}, {}, {}}, {}, true);
    ASSERT_TRUE(awaitState(0, "linked"));
    EventsClient vic(server->port(), tokens.at("vic"));
    ASSERT_TRUE(vic.waitFor({{"event", "state"}, {"room", "A01"}, {"state", "linked"}}));
    // Another console takes the bridge over: the server's connection ends.
    std::ostringstream out;
    std::ostringstream err;
    // The exit code does not matter: connecting is what ends the server's connection, and get
    // changes no value.
    cli::runCli({"get", "--port", "tcp://127.0.0.1:" + std::to_string(sims[0]->listeningPort()),
                 "micMainLevel"},
                out, err);
    ASSERT_TRUE(vic.waitFor({{"event", "state"}, {"room", "A01"}, {"state", "unreachable"}}));
    // The wait below starts from this position. Searching from the beginning would find the first
    // "linked" event again and pass without any new link.
    const std::size_t dropped = vic.received().size();
    // Tried again a second later, and linked.
    ASSERT_TRUE(vic.waitFor({{"event", "state"}, {"room", "A01"}, {"state", "linked"}},
                            std::chrono::seconds(10), dropped));
    // A set that reaches the processor shows that the new line carries frames, not just that the
    // state says so.
    EXPECT_EQ(as("anna", "POST", "/api/rooms/A01/set", R"({"micMainLevel": 7})").status, 200);
    EXPECT_TRUE(awaitByte(0, layout::kMicMainLevel, 7));
}

} // namespace
} // namespace mivo::test
