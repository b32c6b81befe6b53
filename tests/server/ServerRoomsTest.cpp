/*
 * Checks what the server's HTTP interface tells about rooms, and to whom, while no room has a
 * working line. Requests go out through one helper that adds the token of a named user, and the
 * answers are compared with tables of expected statuses and errors. As the rooms are unreachable,
 * an action that passes every check of rights and form ends in 409 "not linked"; that status
 * therefore marks a request that was allowed. The members build on one another: the server needs
 * the folder, and the tokens come from logins at the running server.
 */
#include "ServerFixture.h"

#include "model/FieldTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fstream>

namespace mivo::test {
namespace {

class ServerRooms : public testing::Test {
protected:
    TempFolder folder;
    ServerThread server{folder.path, {}};
    // These four logins are also the only entries the audit trail may hold at the end of the test
    // of rights, so a fifth user here changes the count expected there.
    std::map<std::string, std::string> tokens{
        {"anna", server.login("anna", "1234")},
        {"vic", server.login("vic", "1234")},
        {"max", server.login("max", "1234")},
        {"ian", server.login("ian", "installer-secret")},
    };

    // An unknown user makes at() throw instead of sending a request without a token. Requests
    // meant to have none call roundTrip themselves.
    Reply as(const std::string& user, const std::string& method, const std::string& target,
             const std::string& body = "") {
        return roundTrip(server.port(), requestText(method, target, body, tokens.at(user)));
    }
};

TEST_F(ServerRooms, ListsTheRoomsEachUserMayReachInTheVenuesOrder) {
    const QJsonArray annas = jsonOf(as("anna", "GET", "/api/rooms")).value("rooms").toArray();
    // anna gets her one room and no hint of the others, while vic below sees all three.
    ASSERT_EQ(annas.size(), 1);
    EXPECT_EQ(annas[0].toObject().value("name").toString(), "A01");
    EXPECT_EQ(annas[0].toObject().value("port").toString(), "/dev/ttyS70");
    EXPECT_EQ(annas[0].toObject().value("state").toString(), "unreachable");

    const QJsonArray all = jsonOf(as("vic", "GET", "/api/rooms")).value("rooms").toArray();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].toObject().value("name").toString(), "A01");
    EXPECT_EQ(all[1].toObject().value("name").toString(), "A02");
    EXPECT_EQ(all[2].toObject().value("name").toString(), "VIP/1");
}

TEST_F(ServerRooms, ARoomShowsTheFieldsTheUserMaySet) {
    const QJsonObject staff =
        jsonOf(as("anna", "GET", "/api/rooms/A01")).value("settable").toObject();
    // Compares the whole list of keys, so a second settable field would fail as well.
    ASSERT_EQ(staff.keys(), QStringList{"micMainLevel"});
    EXPECT_EQ(staff.value("micMainLevel").toObject().value("min").toInt(), 0);
    EXPECT_EQ(staff.value("micMainLevel").toObject().value("max").toInt(), 40);

    // A viewer may open the room, but the object of settable fields is empty.
    EXPECT_TRUE(jsonOf(as("vic", "GET", "/api/rooms/A01")).value("settable").toObject().isEmpty());

    const QJsonObject installer =
        jsonOf(as("ian", "GET", "/api/rooms/A01")).value("settable").toObject();
    // The installer's limits are the field table's own: the maximum is compared with the table and
    // not with a fixed number.
    EXPECT_GT(installer.size(), 100);
    EXPECT_EQ(installer.value("micMainLevel").toObject().value("max").toInt(),
              findField("micMainLevel")->max);
}

TEST_F(ServerRooms, RoomNamesAreMatchedWholeAfterDecoding) {
    // An encoded slash belongs to the name, a plain one separates: VIP%2F1 is the room "VIP/1",
    // while VIP/1 finds none. Likewise ..%2FA01 is a name no room has, not a way up to A01. A
    // broken escape such as %zz gets 400 instead of 404.
    const struct {
        const char* user;
        const char* target;
        int status;
    } cases[] = {
        {"ian", "/api/rooms/VIP%2F1", 200},       {"ian", "/api/rooms/VIP/1", 404},
        {"ian", "/api/rooms/VIP%2f1/check", 409}, {"ian", "/api/rooms/..%2FA01", 404},
        {"ian", "/api/rooms/../metrics", 404},    {"ian", "/api/rooms/..", 404},
        {"ian", "/api/rooms/A01/", 404},          {"ian", "/api/rooms/A01%00", 404},
        {"ian", "/api/rooms/%zz", 400},           {"ian", "/api/rooms/B99", 404},
        {"anna", "/api/rooms/A02", 404}, // exists, but not hers: told as none
        {"anna", "/api/rooms/VIP%2F1", 404},
    };
    for (const auto& c : cases) {
        // The check action is posted and the rest is read. For ian the check of VIP%2f1 gives 409,
        // so the lower-case escape found the room and only the line was missing.
        const std::string method =
            std::string(c.target).find("/check") != std::string::npos ? "POST" : "GET";
        const Reply reply = as(c.user, method, c.target);
        EXPECT_EQ(reply.status, c.status) << c.user << " " << c.target << "\n" << reply.raw;
        // The text must be the same for a room that exists but isn't hers, or the answer would
        // give it away.
        if (c.status == 404 && std::string(c.user) == "anna") {
            EXPECT_EQ(jsonOf(reply).value("error").toString(), "no such room") << c.target;
        }
    }
    EXPECT_EQ(jsonOf(as("ian", "GET", "/api/rooms/VIP%2F1")).value("name").toString(), "VIP/1");
}

// Rights are decided before the line is asked for, so a refusal never reaches a room.
TEST_F(ServerRooms, ActionsAreCheckedForRightsBeforeTheyMeetTheMissingLine) {
    // The rows fix the order of the checks. vic gets 403 even for a body that isn't JSON, so a
    // viewer is turned away before it is read. For anna, 40 is within her range and gets 409, 41
    // gets 403, and 256 gets 400 as a malformed value. One forbidden field among allowed ones
    // refuses the whole request.
    const struct {
        const char* user;
        const char* method;
        const char* target;
        const char* body;
        int status;
        const char* error;
    } cases[] = {
        {"vic", "POST", "/api/rooms/A01/set", R"({"micMainLevel": 10})", 403, "not allowed"},
        {"vic", "POST", "/api/rooms/A01/set", "not JSON", 403, "not allowed"},
        {"vic", "POST", "/api/rooms/A01/set", R"({"micMainLevel": {"text": "x"}})", 403,
         "not allowed"},
        {"anna", "POST", "/api/rooms/A01/set", R"({"micMainLevel": 10})", 409, "not linked"},
        {"anna", "POST", "/api/rooms/A01/set", R"({"micMainLevel": 40})", 409, "not linked"},
        {"anna", "POST", "/api/rooms/A01/set", R"({"micMainLevel": 41})", 403, "not allowed"},
        {"anna", "POST", "/api/rooms/A01/set", R"({"musMainLevel": 1})", 403, "not allowed"},
        {"anna", "POST", "/api/rooms/A01/set", R"({"micMainLevel": 10, "musMainLevel": 1})", 403,
         "not allowed"},
        {"anna", "POST", "/api/rooms/A01/set", R"({"micMainLevel": {"text": "10"}})", 409,
         "not linked"},
        {"anna", "POST", "/api/rooms/A01/set", R"({"micMainLevel": {"text": "-3"}})", 422,
         "refused"},
        {"anna", "POST", "/api/rooms/A01/set", R"({"micMainLvl": 1})", 400, "unknown field"},
        {"anna", "POST", "/api/rooms/A01/set", R"({"micMainLevel": 1.5})", 400, "bad JSON"},
        {"anna", "POST", "/api/rooms/A01/set", R"({"micMainLevel": 256})", 400, "bad JSON"},
        {"anna", "POST", "/api/rooms/A01/set", R"({"micMainLevel": "10"})", 400, "bad JSON"},
        {"anna", "POST", "/api/rooms/A01/set", "{}", 400, "bad JSON"},
        {"anna", "POST", "/api/rooms/A01/set", "{\"micMainLevel\": 1", 400, "bad JSON"},
        {"anna", "POST", "/api/rooms/A02/set", R"({"micMainLevel": 10})", 404, "no such room"},
        {"anna", "POST", "/api/rooms/A01/check", "", 403, "not allowed"},
        {"anna", "GET", "/api/rooms/A01/history", "", 403, "not allowed"},
        {"max", "POST", "/api/rooms/A01/check", "", 409, "not linked"},
        {"max", "POST", "/api/rooms/A01/write-preset", "", 409, "not linked"},
        {"max", "POST", "/api/rooms/A01/restore", R"({"snapshot": "x"})", 409, "not linked"},
        {"max", "GET", "/api/rooms/A01/history", "", 200, ""},
        {"max", "POST", "/api/rooms/A01/set", R"({"micMainLevel": 41})", 403, "not allowed"},
        {"ian", "POST", "/api/rooms/A01/set", R"({"micMainLevel": 45, "fxMode": 1})", 409,
         "not linked"},
        {"ian", "GET", "/api/rooms/A01/set", "", 405, "method not allowed"},
    };
    for (const auto& c : cases) {
        const Reply reply = as(c.user, c.method, c.target, c.body);
        EXPECT_EQ(reply.status, c.status) << c.user << " " << c.target << " " << c.body << "\n"
                                          << reply.raw;
        // An answer without an error reads as an empty text, which is what the row with status 200
        // expects.
        EXPECT_EQ(jsonOf(reply).value("error").toString(), c.error) << c.user << " " << c.body;
    }
    const Reply unknown = as("anna", "POST", "/api/rooms/A01/set", R"({"micMainLvl": 1})");
    // The request had "micMainLvl", which doesn't contain this name, so the match can't be an echo
    // of the input: the detail points to the right field.
    EXPECT_NE(jsonOf(unknown).value("detail").toString().indexOf("micMainLevel"), -1);
    EXPECT_EQ(roundTrip(server.port(),
                        requestText("POST", "/api/rooms/A01/set", R"({"micMainLevel": 1})"))
                  .status,
              401);
    // Only the logins of the fixture are in the trail: no refused change is audited as one.
    std::ifstream in(server.auditFile());
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    // One for each login of the fixture. A single audited refusal would make it five.
    EXPECT_EQ(lines, 4);
}

} // namespace
} // namespace mivo::test
