// A manager's upkeep of rooms over lines without a processor: check, preset writes, history,
// restore and the drift watch.
#include "FakeRoomLine.h"
#include "ServerFixture.h"

#include "model/FieldTable.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <thread>

namespace mivo::test {
namespace {

// The test venue with a preset for every room: the defaults, the music level turned down.
Venue venueWithPresets(const std::filesystem::path& history) {
    // Every room drifts from its preset by one field while its line holds the defaults, which is
    // the drift of 1 the tests start from.
    Venue venue = testVenue(history);
    for (VenueRoom& room : venue.rooms) {
        ParameterImage preset;
        preset.ResetToDefaults();
        preset.set(layout::kMusMainLevel, 20);
        room.presetImage = preset;
        // Only a path: the image is set directly above, and nothing is written to this file here.
        room.preset = history / "preset.mivo";
    }
    return venue;
}

// Each test starts its own server from setup(), with history and audit trail in the temporary
// folder. Requests go over HTTP with a user's token, while the fake lines are reached through
// server.inThread, because they are used by the server's thread.
class ServerUpkeep : public testing::Test {
protected:
    // Only the drift watch test passes an interval; the others ask for their checks themselves,
    // over HTTP or through checkDrift.
    ServerThread::Setup setup(std::chrono::milliseconds checkEvery = {}) {
        ServerThread::Setup s;
        s.venue = venueWithPresets(folder.path);
        s.line = [](const VenueRoom&) { return std::make_unique<FakeRoomLine>(); };
        s.checkEvery = checkEvery;
        return s;
    }
    FakeRoomLine& line(ServerThread& server, const std::string& room) {
        // The cast is not checked at run time. It holds because setup() makes every line a
        // FakeRoomLine, so a server built with another factory must not be passed here.
        return static_cast<FakeRoomLine&>(*server.line(room));
    }
    Reply as(ServerThread& server, const std::string& token, const std::string& method,
             const std::string& target, const std::string& body = "") {
        return roundTrip(server.port(), requestText(method, target, body, token));
    }

    TempFolder folder;
};

TEST_F(ServerUpkeep, ACheckNamesEveryDifferingFieldAndAuditsTheDrift) {
    ServerThread server(folder.path, setup());
    const std::string max = server.login("max", "1234");
    const Reply reply = as(server, max, "POST", "/api/rooms/A01/check");
    ASSERT_EQ(reply.status, 200) << reply.raw;
    // One field differs, the music level: 20 in the preset, the default on the line.
    EXPECT_EQ(jsonOf(reply).value("drift"), 1);
    const QJsonObject diff = jsonOf(reply).value("differs").toArray().at(0).toObject();
    EXPECT_EQ(diff.value("field"), "musMainLevel");
    EXPECT_EQ(diff.value("preset").toObject().value("code"), 20);
    EXPECT_FALSE(diff.value("title").toString().isEmpty());
    const std::vector<QJsonObject> drift = auditLines(server.auditFile(), "drift");
    ASSERT_EQ(drift.size(), 1u);
    EXPECT_EQ(drift[0].value("user"), "max");
    // A manager sees the drift in the list; a viewer does not.
    EXPECT_EQ(jsonOf(as(server, max, "GET", "/api/rooms"))
                  .value("rooms")
                  .toArray()
                  .at(0)
                  .toObject()
                  .value("drift"),
              1);
    // isNull() is false for a key that is absent, so the viewer's entry must carry drift as an
    // explicit null.
    EXPECT_TRUE(jsonOf(as(server, server.login("vic", "1234"), "GET", "/api/rooms"))
                    .value("rooms")
                    .toArray()
                    .at(0)
                    .toObject()
                    .value("drift")
                    .isNull());
}

TEST_F(ServerUpkeep, APresetWriteKeepsTheSettingBeforeAndIsRestoredFromHistory) {
    ServerThread server(folder.path, setup());
    const std::string max = server.login("max", "1234");
    const Reply written = as(server, max, "POST", "/api/rooms/A02/write-preset");
    ASSERT_EQ(written.status, 200) << written.raw;
    EXPECT_EQ(jsonOf(written).value("status"), "verified");

    // The audit entry names a snapshot on either side of the write and the fields that changed, so
    // the trail alone tells what to restore.
    const std::vector<QJsonObject> writes = auditLines(server.auditFile(), "write preset");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_FALSE(writes[0].value("before").toString().isEmpty());
    EXPECT_FALSE(writes[0].value("after").toString().isEmpty());
    const QJsonObject field = writes[0].value("fields").toArray().at(0).toObject();
    EXPECT_EQ(field.value("field"), "musMainLevel");
    EXPECT_EQ(field.value("new"), 20);

    const QJsonArray snapshots =
        jsonOf(as(server, max, "GET", "/api/rooms/A02/history")).value("snapshots").toArray();
    // Newest first; the read back holds the bytes of the write, which stands for it.
    ASSERT_EQ(snapshots.size(), 2);
    EXPECT_EQ(snapshots[0].toObject().value("kind"), "write");
    EXPECT_EQ(snapshots[1].toObject().value("kind"), "before-write");
    EXPECT_TRUE(snapshots[0].toObject().value("time").toString().endsWith('Z'));

    // The name goes back to the server exactly as the history listed it.
    const QString before = snapshots[1].toObject().value("snapshot").toString();
    const Reply restored = as(server, max, "POST", "/api/rooms/A02/restore",
                              "{\"snapshot\": \"" + before.toStdString() + "\"}");
    ASSERT_EQ(restored.status, 200) << restored.raw;
    EXPECT_EQ(jsonOf(restored).value("snapshot"), before);
    ParameterImage defaults;
    defaults.ResetToDefaults();
    std::uint8_t level = 0;
    // The level is copied out inside the server's thread, so the test never reads the mirror while
    // the server may change it. It must be the default again, not the preset's 20.
    server.inThread([&] { level = (*line(server, "A02").mirror())[layout::kMusMainLevel]; });
    EXPECT_EQ(level, defaults[layout::kMusMainLevel]);
    EXPECT_EQ(auditLines(server.auditFile(), "restore").size(), 1u);

    // A path climbing into another room, a name that does not exist and an absolute path all get
    // the same 404: only a snapshot of this room can be restored.
    for (const char* name : {"../A01/x.mivo", "nothing.mivo", "/etc/passwd"}) {
        EXPECT_EQ(as(server, max, "POST", "/api/rooms/A02/restore",
                     std::string("{\"snapshot\": \"") + name + "\"}")
                      .status,
                  404)
            << name;
    }
}

TEST_F(ServerUpkeep, AWriteThatDoesNotVerifyIsNeverASuccess) {
    ServerThread server(folder.path, setup());
    const std::string max = server.login("max", "1234");
    // Set after the login and before the request, in the server's thread, so the very first write
    // to this line fails.
    server.inThread([&] { line(server, "A01").failWrites = true; });
    const Reply reply = as(server, max, "POST", "/api/rooms/A01/write-preset");
    EXPECT_EQ(reply.status, 502) << reply.raw;
    EXPECT_NE(jsonOf(reply).value("detail").toString().indexOf("write failed"), -1);
    // The failed attempt is audited too, with its reason, and only once.
    const std::vector<QJsonObject> writes = auditLines(server.auditFile(), "write preset");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_NE(writes[0].value("detail").toString().indexOf("write failed"), -1);
    // After the failure the room is in conflict: a further preset write is answered with 409, not
    // with another 502.
    EXPECT_EQ(as(server, max, "POST", "/api/rooms/A01/write-preset").status, 409);
}

TEST_F(ServerUpkeep, TheDriftWatchSeesAChangeMadeBehindTheServersBack) {
    // The short interval lets two rounds of the watch pass quickly; no request in this test asks
    // for a check.
    ServerThread server(folder.path, setup(std::chrono::milliseconds(300)));
    const std::string max = server.login("max", "1234");
    EventsClient events(server.port(), max);
    EventsClient viewer(server.port(), server.login("vic", "1234"));
    ASSERT_TRUE(events.waitFor({{"event", "check"}, {"room", "A01"}, {"drift", 1}}));
    // Changes the device's byte without a request to the server, as someone at the processor
    // would. The drift grows from 1, the music level, to 2 with the microphone level.
    server.inThread([&] { line(server, "A01").setDeviceByte(layout::kMicMainLevel, 3); });
    ASSERT_TRUE(events.waitFor({{"event", "check"}, {"room", "A01"}, {"drift", 2}}));
    // The metrics are fetched without a token and must agree with the event just received.
    const std::string metrics = roundTrip(server.port(), requestText("GET", "/metrics")).body;
    EXPECT_NE(metrics.find("mivo_room_drift_fields{room=\"A01\"} 2"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("mivo_room_last_check_timestamp_seconds{room=\"A01\"}"),
              std::string::npos);
    EXPECT_EQ(jsonOf(as(server, max, "GET", "/api/rooms"))
                  .value("rooms")
                  .toArray()
                  .at(0)
                  .toObject()
                  .value("drift"),
              2);
    // Found once, and once more when it grew: the same drift again is not audited.
    // Drift is not a viewer's to see, in the list or as events.
    EXPECT_FALSE(viewer.waitFor({{"event", "check"}}, std::chrono::milliseconds(100)));
    int a01 = 0;
    // The other rooms differ from their presets as well, so only the entries of A01 are counted.
    for (const QJsonObject& entry : auditLines(server.auditFile(), "drift")) {
        a01 += entry.value("room") == "A01" ? 1 : 0;
    }
    EXPECT_EQ(a01, 2);
}

TEST_F(ServerUpkeep, TheDriftWatchLeavesARoomBeingChangedAndReadsOneRoomPerBridgeAtATime) {
    // No interval is set, so the reads counted below come from the checkDrift calls made here.
    ServerThread::Setup s = setup();
    // A01 and A02 behind one bridge, VIP/1 behind another.
    s.venue->rooms[0].port = "tcp://bridge-a:4001";
    // The bridge is the host: A01 and A02 share bridge-a although their ports differ.
    s.venue->rooms[1].port = "tcp://bridge-a:4002";
    s.venue->rooms[2].port = "tcp://bridge-b:4001";
    ServerThread server(folder.path, s);
    const std::string anna = server.login("anna", "1234");
    // With completions held, a change or a read stays under way until release(), which lets the
    // test look at the server in between.
    server.inThread([&] {
        for (const char* room : {"A01", "A02", "VIP/1"}) {
            line(server, room).holdCompletions();
        }
    });
    // Anna's change to A01 waits on its line.
    std::thread change([&] {
        EXPECT_EQ(as(server, anna, "POST", "/api/rooms/A01/set", R"({"micMainLevel": 9})").status,
                  200);
    });
    const auto frames = [&] {
        std::size_t n = 0;
        server.inThread([&] { n = line(server, "A01").frames().size(); });
        return n;
    };
    // Waits up to 200 times 10 ms, two seconds in all, until a frame has reached A01. Checked
    // earlier, the room might not yet count as being changed.
    for (int i = 0; i < 200 && frames() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(frames(), 0u);
    const auto reads = [&](const char* room) {
        int n = 0;
        server.inThread([&] { n = line(server, room).reads; });
        return n;
    };
    server.inThread([&] { server.api().checkDrift(); });
    EXPECT_EQ(reads("A01"), 0); // being changed
    // A01 is skipped without taking up its bridge, so A02 gets the turn behind bridge-a.
    EXPECT_EQ(reads("A02"), 1);
    EXPECT_EQ(reads("VIP/1"), 1); // another bridge: at the same time
    // A02 stays held on purpose: its unfinished read keeps bridge-a busy for the second round.
    server.inThread([&] {
        line(server, "A01").release();
        line(server, "VIP/1").release();
    });
    change.join();
    // A second round while A02's read still waits starts nothing more behind its bridge.
    server.inThread([&] { server.api().checkDrift(); });
    // A01 is free now, yet still not read, because A02's read occupies the bridge they share.
    EXPECT_EQ(reads("A01"), 0);
    EXPECT_EQ(reads("A02"), 1);
    // Lets the waiting read end before the server is taken down.
    server.inThread([&] { line(server, "A02").release(); });
}

} // namespace
} // namespace mivo::test
