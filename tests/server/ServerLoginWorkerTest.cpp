#include "ServerFixture.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

namespace mivo::test {
namespace {

using namespace std::chrono_literals;

std::string loginText(const std::string& user, const std::string& pin) {
    return requestText("POST", "/api/login",
                       R"({"user": ")" + user + R"(", "pin": ")" + pin + R"("})");
}

// Connections with a login sent on each and its answer not yet read.
std::vector<int> sendLogins(quint16 port, const std::vector<std::string>& users,
                            const std::string& pin) {
    std::vector<int> fds;
    for (const std::string& user : users) {
        const int fd = connectTo(port);
        EXPECT_GE(fd, 0);
        sendAll(fd, loginText(user, pin));
        fds.push_back(fd);
    }
    return fds;
}

int unanswered(const std::vector<int>& fds) {
    int count = 0;
    for (int fd : fds) {
        pollfd p{fd, POLLIN, 0};
        count += ::poll(&p, 1, 0) == 0 ? 1 : 0;
    }
    return count;
}

std::vector<int> statusesOf(const std::vector<int>& fds) {
    std::vector<int> statuses;
    for (int fd : fds) {
        statuses.push_back(parseReply(readUntilClosed(fd, 60s)).status);
        ::close(fd);
    }
    return statuses;
}

std::size_t auditLineCount(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    return lines;
}

class ServerLoginWorker : public testing::Test {
protected:
    TempFolder folder;
    ServerThread server{folder.path, {}};
};

// Each check costs a tenth of a second or more: ten of them under way leave the loop free.
TEST_F(ServerLoginWorker, LoginsBeingCheckedHoldUpNoOtherRequest) {
    std::vector<std::string> users;
    for (int i = 0; i < 10; ++i) {
        users.push_back("nobody" + std::to_string(i)); // no lockout among them
    }
    const std::vector<int> logins = sendLogins(server.port(), users, "1234");

    const Reply rooms = roundTrip(server.port(), requestText("GET", "/api/rooms"));
    EXPECT_EQ(rooms.status, 401) << rooms.raw;
    EXPECT_GE(unanswered(logins), 5) << "the rooms were answered only after the logins";

    for (int status : statusesOf(logins)) {
        EXPECT_EQ(status, 401);
    }
    // Audited before each answer went out.
    EXPECT_EQ(auditLineCount(server.auditFile()), users.size());
}

TEST_F(ServerLoginWorker, AnswersOnOneConnectionKeepTheOrderOfItsRequests) {
    const int fd = connectTo(server.port());
    std::string login = loginText("vic", "1234");
    login.replace(login.find("Connection: close"), 17, "Connection: keep-alive");
    sendAll(fd, login + requestText("GET", "/nowhere"));
    const std::string raw = readUntilClosed(fd, 60s);
    ::close(fd);
    const std::size_t second = raw.find("HTTP/1.1 ", 1);
    ASSERT_NE(second, std::string::npos) << raw;
    EXPECT_EQ(parseReply(raw.substr(0, second)).status, 200) << raw;
    EXPECT_EQ(parseReply(raw.substr(second)).status, 404) << raw;
}

// Checks begun before the fifth failure landed end after it: the lockout holds for them, the
// right PIN included, so that logins sent at once buy no more guesses than logins one by one.
TEST_F(ServerLoginWorker, ALockoutHoldsForChecksAlreadyUnderWay) {
    const std::vector<int> wrong =
        sendLogins(server.port(), std::vector<std::string>(5, "anna"), "0000");
    // Sent after the wrong ones are read, while they are still being checked (five checks take
    // half a second or more).
    std::this_thread::sleep_for(200ms);
    const std::vector<int> right = sendLogins(server.port(), {"anna"}, "1234");

    for (int status : statusesOf(wrong)) {
        EXPECT_EQ(status, 401);
    }
    EXPECT_EQ(statusesOf(right), std::vector<int>{429});
    EXPECT_EQ(auditLineCount(server.auditFile()), 6U);
}

} // namespace
} // namespace mivo::test
