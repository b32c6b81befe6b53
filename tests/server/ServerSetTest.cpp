// Changes through the server on lines without a processor: the rules, the rights, the audit
// trail and the events, whatever the line does.
#include "FakeRoomLine.h"
#include "ServerFixture.h"

#include "edit/FieldEditor.h"
#include "model/FieldTable.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace mivo::test {
namespace {

// A server whose rooms all have a fake line, so changes can be followed from the request to the
// frames, the audit trail and the events without a processor. Order matters among the members: the
// logins for the tokens need the server running.
class ServerSet : public testing::Test {
protected:
    // Static because it is called while the members are still being initialised. The factory
    // ignores the room and gives every one its own fake.
    static ServerThread::Setup withLines() {
        ServerThread::Setup setup;
        setup.line = [](const VenueRoom&) { return std::make_unique<FakeRoomLine>(); };
        return setup;
    }
    // The cast holds because withLines makes no other kind of line. The object is in use by the
    // server's thread, so callers go through inThread to touch it.
    FakeRoomLine& line(const std::string& room) {
        return static_cast<FakeRoomLine&>(*server.line(room));
    }
    // Copies the frames in the server's thread; the copy can then be compared at leisure in the
    // test's.
    std::vector<std::string> framesOf(const std::string& room) {
        std::vector<std::string> frames;
        server.inThread([&] { frames = line(room).frames(); });
        return frames;
    }
    Reply as(const std::string& user, const std::string& method, const std::string& target,
             const std::string& body = "") {
        return roundTrip(server.port(), requestText(method, target, body, tokens.at(user)));
    }

    TempFolder folder;
    ServerThread server{folder.path, withLines()};
    std::map<std::string, std::string> tokens{
        {"anna", server.login("anna", "1234")},
        {"vic", server.login("vic", "1234")},
        {"ian", server.login("ian", "installer-secret")},
    };
};

TEST_F(ServerSet, AStaffChangeSendsThePagesFramesAuditsBothValuesAndReachesOtherClients) {
    // The client listens before the change is made, so its event can't be missed. Waiting for the
    // linked state also makes sure the change meets a usable line.
    EventsClient vic(server.port(), tokens.at("vic"));
    ASSERT_TRUE(vic.opened());
    ASSERT_TRUE(vic.waitFor({{"event", "state"}, {"room", "A01"}, {"state", "linked"}}));

    const Reply reply = as("anna", "POST", "/api/rooms/A01/set?lang=en", R"({"micMainLevel": 30})");
    ASSERT_EQ(reply.status, 200) << reply.raw;
    const QJsonObject answer = jsonOf(reply);
    EXPECT_EQ(answer.value("status").toString(), "sent");
    EXPECT_EQ(answer.value("fields").toObject().value("micMainLevel").toObject().value("code"), 30);

    // The frames the page's rules make from what the room held.
    ParameterImage image;
    // The expected frames are made from default values, so the comparison holds only as long as
    // the fake line starts from the same defaults.
    image.ResetToDefaults();
    const std::uint8_t old = image[layout::kMicMainLevel];
    // The same editor is applied to a local image to get the expected frames, so the test needs no
    // list of bytes and follows the rules if they change.
    const EditOutcome edit = FieldEditor(image).set(layout::kMicMainLevel, 30);
    EXPECT_EQ(framesOf("A01"), edit.frames);

    const std::vector<QJsonObject> sets = auditLines(server.auditFile(), "set");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].value("user"), "anna");
    EXPECT_EQ(sets[0].value("room"), "A01");
    const QJsonObject field = sets[0].value("fields").toArray().at(0).toObject();
    EXPECT_EQ(field.value("field"), "micMainLevel");
    // The audit must have the value the room held before the change, here the default read above
    // before the editor altered the image.
    EXPECT_EQ(field.value("old"), int(old));
    EXPECT_EQ(field.value("new"), 30);
    EXPECT_FALSE(field.value("newText").toString().isEmpty());

    const auto event = vic.waitFor({{"event", "change"}, {"field", "micMainLevel"}});
    ASSERT_TRUE(event);
    EXPECT_EQ(event->value("room"), "A01");
    EXPECT_EQ(event->value("code"), 30);
    EXPECT_EQ(event->value("user"), "anna");
    EXPECT_FALSE(event->value("time").toString().isEmpty());

    const QJsonArray rooms = jsonOf(as("vic", "GET", "/api/rooms")).value("rooms").toArray();
    // The list shows the change at the first room and null at the second, so it is kept per room.
    EXPECT_EQ(rooms[0].toObject().value("lastChange").toObject().value("user"), "anna");
    EXPECT_TRUE(rooms[1].toObject().value("lastChange").isNull());
}

TEST_F(ServerSet, EventsGoOnlyToLoggedInClientsThatMayReachTheRoom) {
    EventsClient anna(server.port(), tokens.at("anna"));
    EventsClient vic(server.port(), tokens.at("vic"));
    ASSERT_TRUE(anna.opened() && vic.opened());
    // A02 is changed first on purpose: once anna has the event of A01, one wrongly sent for A02
    // would have reached her already, and the loop below would find it.
    ASSERT_EQ(as("ian", "POST", "/api/rooms/A02/set", R"({"micMainLevel": 5})").status, 200);
    ASSERT_EQ(as("ian", "POST", "/api/rooms/A01/set", R"({"micMainLevel": 6})").status, 200);
    ASSERT_TRUE(vic.waitFor({{"event", "change"}, {"room", "A02"}}));
    ASSERT_TRUE(anna.waitFor({{"event", "change"}, {"room", "A01"}}));
    for (const QJsonObject& event : anna.received()) {
        EXPECT_EQ(event.value("room"), "A01");
    }
    // Logged out: closed at the next event.
    ASSERT_EQ(as("vic", "POST", "/api/logout").status, 200);
    // This change is the next event after vic's logout, the one at which her connection is closed.
    ASSERT_EQ(as("ian", "POST", "/api/rooms/A01/set", R"({"micMainLevel": 7})").status, 200);
    EXPECT_TRUE(vic.awaitClosed());
    // An absence can't be awaited, so 200 ms have to do. anna's event for the same change shows
    // that it was sent at all.
    EXPECT_FALSE(vic.waitFor({{"event", "change"}, {"code", 7}}, std::chrono::milliseconds(200)));
    EXPECT_TRUE(anna.waitFor({{"event", "change"}, {"code", 7}}));
}

TEST_F(ServerSet, ARefusedChangeSendsAndAuditsNothing) {
    // Taken before the clock moves, so that after 13 hours it is a token that was once valid.
    const std::string expired = server.login("anna", "1234");
    server.advance(std::chrono::hours(13));
    // The jump outdates the fixture's tokens too. Without new logins the rows below would all end
    // in 401 instead of the refusal they are about.
    tokens["anna"] = server.login("anna", "1234");
    tokens["vic"] = server.login("vic", "1234");
    tokens["ian"] = server.login("ian", "installer-secret");
    const struct {
        const char* user;
        const char* room;
        const char* body;
        int status;
    } cases[] = {
        {"anna", "A01", R"({"micMainLevel": 41})", 403},    // out of the role's range
        {"anna", "A01", R"({"musMainLevel": 1})", 403},     // a field not listed
        {"anna", "A02", R"({"micMainLevel": 10})", 404},    // a room not listed
        {"vic", "A01", R"({"micMainLevel": 10})", 403},     // a viewer
        {"", "A01", R"({"micMainLevel": 10})", 401},        // no token
        {"expired", "A01", R"({"micMainLevel": 10})", 401}, // an expired token
        {"anna", "A01", R"({"micMainLevel": 10, "x": 1})", 400},
        {"ian", "A01", R"({"micMainLevel": 51})", 422}, // beyond what the page keeps
        {"ian", "A01", R"({"fxMode": {"text": "no such"}})", 422},
    };
    for (const auto& c : cases) {
        const std::string user = c.user;
        // Two names in the table are no users: the empty one sends no token, and "expired" sends
        // the old one.
        const std::string token = user == "expired" ? expired : user.empty() ? "" : tokens.at(user);
        const Reply reply = roundTrip(
            server.port(),
            requestText("POST", std::string("/api/rooms/") + c.room + "/set", c.body, token));
        EXPECT_EQ(reply.status, c.status) << user << " " << c.body << "\n" << reply.raw;
    }
    // Every room is looked at, not just those addressed, so a frame sent to the wrong one would
    // show too.
    for (const char* room : {"A01", "A02", "VIP/1"}) {
        EXPECT_TRUE(framesOf(room).empty()) << room;
    }
    EXPECT_TRUE(auditLines(server.auditFile(), "set").empty());
}

TEST_F(ServerSet, ATextIsReadAsMivoCliSetTextReadsIt) {
    const Reply reply =
        as("ian", "POST", "/api/rooms/A02/set?lang=en", R"({"micEq[2].freq": {"text": "1k"}})");
    ASSERT_EQ(reply.status, 200) << reply.raw;
    const QJsonObject freq =
        jsonOf(reply).value("fields").toObject().value("micEq[2].freq").toObject();
    // The answer has the value in the field's own notation, so "1k" was understood as a frequency
    // and not just handed back.
    EXPECT_EQ(freq.value("text"), "1.00KHz");
    EXPECT_FALSE(framesOf("A02").empty());
}

TEST_F(ServerSet, AFieldNoPageSetsIsRefusedWithTheRulesOwnText) {
    // Looks for the first field whose lowest value the rules refuse, instead of naming one, so the
    // test keeps working when the table changes.
    const FieldInfo* bulk = nullptr;
    for (const FieldInfo& f : FieldTable()) {
        if (!fieldRefusal(f.offset, f.min).empty()) {
            bulk = &f;
            break;
        }
    }
    ASSERT_NE(bulk, nullptr);
    const Reply reply = as("ian", "POST", "/api/rooms/A01/set",
                           "{\"" + bulk->name + "\": " + std::to_string(bulk->min) + "}");
    EXPECT_EQ(reply.status, 422) << reply.raw;
    EXPECT_NE(jsonOf(reply).value("detail").toString().indexOf(
                  QString::fromStdString(fieldRefusal(bulk->offset, bulk->min))),
              -1);
    EXPECT_TRUE(framesOf("A01").empty());
}

TEST_F(ServerSet, ALineThatFailsWhileSendingSaysSoAndTheRoomTurnsUnreachable) {
    EventsClient anna(server.port(), tokens.at("anna"));
    // The first state event is taken out of the way before the line is made to fail.
    ASSERT_TRUE(anna.waitFor({{"event", "state"}, {"room", "A01"}}));
    // The flag is set in the server's thread, where the line sends.
    server.inThread([&] { line("A01").failSends = true; });
    const Reply reply = as("anna", "POST", "/api/rooms/A01/set", R"({"micMainLevel": 20})");
    // A failure while sending gives 502, unlike the 409 of a line known to be down before anything
    // is sent, which the last request of this test gets.
    EXPECT_EQ(reply.status, 502) << reply.raw;
    EXPECT_TRUE(anna.waitFor({{"event", "state"}, {"room", "A01"}, {"state", "unreachable"}}));
    // It may have reached the processor: the trail says what was attempted.
    const std::vector<QJsonObject> sets = auditLines(server.auditFile(), "set");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_NE(sets[0].value("detail").toString().indexOf("may not have arrived"), -1);
    EXPECT_EQ(as("anna", "POST", "/api/rooms/A01/set", R"({"micMainLevel": 20})").status, 409);
}

TEST_F(ServerSet, VerifyReadsTheRoomBackAndSaysWhichFieldsHold) {
    const Reply reply =
        as("anna", "POST", "/api/rooms/A01/set?verify=1", R"({"micMainLevel": 12})");
    ASSERT_EQ(reply.status, 200) << reply.raw;
    // With verify=1 the status is "verified" where a plain change gets "sent", and holds says for
    // each field whether the value read back is the one asked for.
    EXPECT_EQ(jsonOf(reply).value("status"), "verified");
    EXPECT_EQ(jsonOf(reply).value("holds").toObject().value("micMainLevel"), true);
    int reads = 0;
    server.inThread([&] { reads = line("A01").reads; });
    // One read for the whole check. More would mean the room is read again without need, none that
    // the answer wasn't checked against it.
    EXPECT_EQ(reads, 1);
}

} // namespace
} // namespace mivo::test

namespace mivo::test {
namespace {

TEST_F(ServerSet, ARoomsFieldsComeInTheLanguageAsked) {
    // Fetches the room as vic and picks out fxMode, a field whose text depends on the language. An
    // empty object means it wasn't in the list.
    const auto field = [this](const std::string& target, const std::string& language) {
        std::string request = requestText("GET", target, "", tokens.at("vic"));
        if (!language.empty()) {
            // A header has to follow the request line, so it goes in right behind the first line
            // end; the 2 skips that line end.
            request.insert(request.find("\r\n") + 2, "Accept-Language: " + language + "\r\n");
        }
        for (const QJsonValue& f :
             jsonOf(roundTrip(server.port(), request)).value("fields").toArray()) {
            if (f.toObject().value("name") == "fxMode") {
                return f.toObject();
            }
        }
        return QJsonObject();
    };
    // The address asks for English and the header for Chinese, so this shows that the address
    // wins.
    const QJsonObject english = field("/api/rooms/A01?lang=en", "zh-CN");
    // The weights decide, not the order: zh-CN with 0.9 beats en with 0.8 and fr with 0.5, though
    // fr comes first.
    const QJsonObject chinese = field("/api/rooms/A01", "fr;q=0.5, zh-CN;q=0.9, en;q=0.8");
    const QJsonObject byDefault = field("/api/rooms/A01", "");
    ASSERT_FALSE(english.isEmpty());
    // The code is the value itself and must not depend on the language; the text and the title
    // must.
    EXPECT_EQ(english.value("code"), chinese.value("code"));
    EXPECT_NE(english.value("text"), chinese.value("text"));
    EXPECT_NE(english.value("title"), chinese.value("title"));
    // en-GB has no weight and so counts as 1, above zh with 0.5, and the regional form is answered
    // with the same title as plain English.
    EXPECT_EQ(english.value("title"), field("/api/rooms/A01", "en-GB,zh;q=0.5").value("title"));
    // Without a wish in the address or the header the whole entry is the Chinese one.
    EXPECT_EQ(byDefault, chinese);
    // The pages' order: the microphone's fields first.
    const QJsonArray fields = jsonOf(as("vic", "GET", "/api/rooms/A01")).value("fields").toArray();
    EXPECT_TRUE(fields.at(0).toObject().value("name").toString().startsWith("mic"));
}

} // namespace
} // namespace mivo::test
