/*
 * Checks what /metrics serves and to whom. On loopback it is open and its text must pass promtool,
 * which has to be installed; beyond loopback it asks for a token of its own, and a user's login
 * does not serve instead.
 */
#include "ServerFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace mivo::test {
namespace {

TEST(ServerMetrics, LoopbackServesMetricsThatPromtoolAccepts) {
    TempFolder folder;
    ServerThread server{folder.path, {}};
    // These two requests are made for the counters: one 401 and one 404 must then show as exactly
    // 1.
    EXPECT_EQ(roundTrip(server.port(), requestText("GET", "/api/rooms")).status, 401);
    EXPECT_EQ(roundTrip(server.port(), requestText("GET", "/nowhere")).status, 404);

    Reply reply = roundTrip(server.port(), requestText("GET", "/metrics"));
    ASSERT_EQ(reply.status, 200) << reply.raw;
    EXPECT_EQ(reply.headers["content-type"], "text/plain; version=0.0.4; charset=utf-8");
    // The setup is empty, so no room has a line and the gauges are 0. The newline ends each value,
    // so that 1 does not match 10.
    for (const char* sample :
         {"mivo_room_up{room=\"A01\"} 0\n", "mivo_room_linked{room=\"VIP/1\"} 0\n",
          "mivo_login_failures_total 0\n", "mivo_http_requests_total{code=\"401\"} 1\n",
          "mivo_http_requests_total{code=\"404\"} 1\n"}) {
        EXPECT_NE(reply.body.find(sample), std::string::npos) << sample << "\n" << reply.body;
    }

    const std::filesystem::path file = folder.path / "metrics.txt";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // promtool reads it.
    std::ofstream(file) << reply.body;
    // popen passes on standard output alone; 2>&1 brings promtool's complaints into the failure
    // message too.
    const std::string command = "promtool check metrics < " + file.string() + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[1024];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
        said.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
}

TEST(ServerMetrics, BeyondLoopbackMetricsNeedTheirOwnToken) {
    TempFolder folder;
    ServerThread server{folder.path, {{false, "metrics-token-0123456789"}, {}, std::nullopt}};
    const std::string userToken = server.login("ian", "installer-secret");
    ASSERT_FALSE(userToken.empty());
    const struct {
        std::string token;
        int status;
    } cases[] = {
        {"", 401},
        {userToken, 401},
        {"metrics-token-012345678", 401},
        {"metrics-token-0123456789", 200},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundTrip(server.port(), requestText("GET", "/metrics", "", c.token)).status,
                  c.status)
            << c.token;
    }

    TempFolder other;
    // With no metrics token set, nothing a client sends can match, and the answer names the
    // setting to fill in.
    ServerThread tokenless{other.path, {{false, ""}, {}, std::nullopt}};
    const Reply reply = roundTrip(tokenless.port(), requestText("GET", "/metrics", "", "x"));
    EXPECT_EQ(reply.status, 401);
    EXPECT_NE(reply.body.find("metrics_token_file"), std::string::npos) << reply.body;
}

} // namespace
} // namespace mivo::test
