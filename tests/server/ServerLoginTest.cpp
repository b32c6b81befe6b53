/*
 * Checks logins end to end over HTTP: the answers, how long tokens live, lockouts, and what the
 * audit file records. Each test gets a fresh server on its own folder, so audit entries and
 * failure counters start at nothing and can be compared exactly. Time is moved with server.advance
 * instead of waiting. Since attempts are audited in the order they are made, tests find them by
 * index, and an added login shifts the later ones.
 */
#include "ServerFixture.h"

#include "access/AuditChain.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace mivo::test {
namespace {

// Reads one JSON object per line. A line that does not parse becomes an empty object and still
// counts, so the size checks notice it.
std::vector<QJsonObject> auditLines(const std::filesystem::path& file) {
    std::vector<QJsonObject> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    }
    return lines;
}

// User and PIN are put into the JSON unescaped, so they must not contain quotes or backslashes.
Reply loginReply(quint16 port, const std::string& user, const std::string& pin) {
    return roundTrip(port, requestText("POST", "/api/login",
                                       R"({"user": ")" + user + R"(", "pin": ")" + pin + R"("})"));
}

class ServerLogin : public testing::Test {
protected:
    // Declared before the server, which takes its path on construction and must be gone before the
    // folder is.
    TempFolder folder;
    ServerThread server{folder.path, {}};
};

TEST_F(ServerLogin, EveryLoginIsAuditedAndAFailureDoesNotTellWhetherTheUserExists) {
    const Reply good = loginReply(server.port(), "anna", "1234");
    ASSERT_EQ(good.status, 200) << good.raw;
    EXPECT_EQ(jsonOf(good).value("token").toString().size(), 64);
    EXPECT_EQ(jsonOf(good).value("role").toString(), "staff");
    EXPECT_EQ(jsonOf(good).value("user").toString(), "anna");
    EXPECT_TRUE(jsonOf(good).value("expires").toString().endsWith(QLatin1Char('Z'))) << good.body;

    const Reply wrong = loginReply(server.port(), "anna", "9876");
    const Reply nobody = loginReply(server.port(), "zed", "1234");
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(nobody.status, 401);
    // The whole bodies must match, not just the status: any difference would tell a known user
    // from an unknown one. The audit file still names the user tried.
    EXPECT_EQ(wrong.body, nobody.body);
    EXPECT_EQ(jsonOf(wrong).value("error").toString(), "login failed");

    const std::vector<QJsonObject> lines = auditLines(server.auditFile());
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0].value("action").toString(), "login");
    EXPECT_EQ(lines[0].value("user").toString(), "anna");
    EXPECT_EQ(lines[0].value("client").toString(), "127.0.0.1");
    EXPECT_EQ(lines[1].value("action").toString(), "login failed");
    EXPECT_EQ(lines[2].value("action").toString(), "login failed");
    EXPECT_EQ(lines[2].value("user").toString(), "zed");
    std::ifstream in(server.auditFile());
    // Reads the file from the start again and checks that its entries link up, all three of them.
    const AuditVerdict verdict = verifyAuditChain(in);
    EXPECT_EQ(verdict.kind, AuditVerdict::Kind::Holds);
    EXPECT_EQ(verdict.entries, 3U);
}

TEST_F(ServerLogin, FiveFailuresLockTheUserForFiveMinutes) {
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(loginReply(server.port(), "anna", "0000").status, 401) << i;
    }
    // The right PIN, refused all the same: the five wrong ones each got 401, and the lock shows
    // from the sixth attempt on.
    const Reply locked = loginReply(server.port(), "anna", "1234");
    ASSERT_EQ(locked.status, 429) << locked.raw;
    EXPECT_EQ(jsonOf(locked).value("error").toString(), "locked out");
    const int retry = std::stoi(locked.headers.at("retry-after"));
    // Counts down from 300 seconds; the lower bound allows the test ten seconds to get here.
    EXPECT_GT(retry, 290);
    EXPECT_LE(retry, 300);
    // Another user is not locked with anna.
    EXPECT_EQ(loginReply(server.port(), "vic", "1234").status, 200);

    // 240 seconds on, a minute of the lock is left. 61 more make 301, just past its end, which
    // also shows that the attempts refused meanwhile did not prolong it.
    server.advance(std::chrono::seconds(4 * 60));
    EXPECT_EQ(loginReply(server.port(), "anna", "1234").status, 429);
    server.advance(std::chrono::seconds(61));
    EXPECT_EQ(loginReply(server.port(), "anna", "1234").status, 200);

    const std::vector<QJsonObject> lines = auditLines(server.auditFile());
    // Five wrong PINs (0 to 4), anna refused (5), vic (6), anna refused again (7) and let in (8).
    ASSERT_EQ(lines.size(), 9U);
    EXPECT_EQ(lines[4].value("detail").toString(), "wrong PIN; locked out");
    EXPECT_EQ(lines[5].value("detail").toString(), "locked out");
    EXPECT_EQ(lines[5].value("action").toString(), "login failed");
    EXPECT_EQ(lines[8].value("action").toString(), "login");

    const Reply metrics = roundTrip(server.port(), requestText("GET", "/metrics"));
    // Five wrong PINs and two attempts during the lock. The newline keeps 7 from matching the
    // start of a longer number.
    EXPECT_NE(metrics.body.find("mivo_login_failures_total 7\n"), std::string::npos)
        << metrics.body;
}

TEST_F(ServerLogin, TokensEndAfterTwelveHoursOrAtLogout) {
    const auto rooms = [&](const std::string& token) {
        return roundTrip(server.port(), requestText("GET", "/api/rooms", "", token));
    };
    const Reply none = rooms("");
    EXPECT_EQ(none.status, 401);
    EXPECT_EQ(none.headers.count("www-authenticate"), 1U);
    EXPECT_EQ(jsonOf(none).value("error").toString(), "not logged in");
    // As long as a real token but never issued.
    EXPECT_EQ(rooms(std::string(64, 'a')).status, 401);

    const std::string token = server.login("vic", "1234");
    EXPECT_EQ(rooms(token).status, 200);
    // Five seconds before the end, then five after it. The requests in between do not extend the
    // token.
    server.advance(std::chrono::hours(12) - std::chrono::seconds(5));
    EXPECT_EQ(rooms(token).status, 200);
    server.advance(std::chrono::seconds(10));
    EXPECT_EQ(rooms(token).status, 401);

    const std::string second = server.login("vic", "1234");
    EXPECT_EQ(roundTrip(server.port(), requestText("POST", "/api/logout", "", second)).status, 200);
    EXPECT_EQ(rooms(second).status, 401);
    // The first logout ended the token, so the second is refused like any unknown one.
    EXPECT_EQ(roundTrip(server.port(), requestText("POST", "/api/logout", "", second)).status, 401);
}

TEST_F(ServerLogin, MalformedLoginsAreRefusedAndNotAudited) {
    // In turn: JSON cut short, an array, no PIN, a PIN given as a number, an empty user, and no
    // body. None of them counts as a login attempt, hence the empty audit file at the end.
    const struct {
        std::string body;
        int status;
    } cases[] = {
        {"{\"user\": \"anna\", \"pin\": ", 400},
        {"[\"anna\", \"1234\"]", 400},
        {R"({"user": "anna"})", 400},
        {R"({"user": "anna", "pin": 1234})", 400},
        {R"({"user": "", "pin": "1234"})", 400},
        {"", 400},
    };
    for (const auto& c : cases) {
        const Reply reply = roundTrip(server.port(), requestText("POST", "/api/login", c.body));
        EXPECT_EQ(reply.status, c.status) << c.body;
        EXPECT_FALSE(jsonOf(reply).value("detail").toString().isEmpty()) << c.body;
    }
    // The path exists but takes no GET, so the answer is 405 and not 404.
    EXPECT_EQ(roundTrip(server.port(), requestText("GET", "/api/login")).status, 405);
    EXPECT_TRUE(auditLines(server.auditFile()).empty());
}

} // namespace
} // namespace mivo::test
