/*
 * Renders a fixed VenueMetrics value as Prometheus text and checks it in two ways. One test looks
 * for exact lines and for the absence of others; the second, left out on Windows, pipes the same
 * text through promtool and is skipped when that is not installed.
 */
#include "venue/VenueMetrics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace mivo {
namespace {

// The first room has every value and the second lacks all three optional ones. The second name
// holds quotes and a backslash, which must be escaped inside a label.
VenueMetrics twoRooms() {
    VenueMetrics m;
    m.rooms.push_back({"包厢 1", true, true, 3, 1798761600.5, 1798761700.0});
    m.rooms.push_back({"VIP \"2\"\\", false, false, std::nullopt, std::nullopt, std::nullopt});
    m.loginFailures = 7;
    m.httpRequests = {{200, 12}, {403, 1}};
    return m;
}

TEST(VenueMetrics, OneSamplePerRoomWithEscapedLabelsAndNoneForWhatNeverHappened) {
    const std::string text = prometheusText(twoRooms());
    for (const char* line : {
             "# TYPE mivo_room_up gauge\n",
             "mivo_room_up{room=\"包厢 1\"} 1\n",
             "mivo_room_up{room=\"VIP \\\"2\\\"\\\\\"} 0\n",
             "mivo_room_linked{room=\"包厢 1\"} 1\n",
             "mivo_room_drift_fields{room=\"包厢 1\"} 3\n",
             "mivo_room_last_check_timestamp_seconds{room=\"包厢 1\"} 1798761600.500\n",
             "mivo_room_last_change_timestamp_seconds{room=\"包厢 1\"} 1798761700.000\n",
             "# TYPE mivo_login_failures_total counter\nmivo_login_failures_total 7\n",
             "mivo_http_requests_total{code=\"200\"} 12\n",
             "mivo_http_requests_total{code=\"403\"} 1\n",
         }) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
    }
    // A value that was never measured must have no sample at all, since a 0 would read as "no
    // drift" or as a check in 1970.
    EXPECT_EQ(text.find("mivo_room_drift_fields{room=\"VIP"), std::string::npos);
    EXPECT_EQ(text.find("mivo_room_last_check_timestamp_seconds{room=\"VIP"), std::string::npos);
}

#ifndef _WIN32
// Prometheus's own checker of the exposition format and its naming rules.
TEST(VenueMetrics, PromtoolAcceptsTheText) {
    if (std::system("command -v promtool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "promtool is not installed (Debian prometheus; scripts/deps installs it)";
    }
    const auto file = std::filesystem::temp_directory_path() /
                      ("mivo-metrics-" + std::to_string(std::rand()) + ".prom");
    std::ofstream(file) << prometheusText(twoRooms());
    // Joining stderr to stdout brings promtool's complaints into the text read below.
    const std::string command = "promtool check metrics < '" + file.string() + "' 2>&1";
    std::FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    char buffer[256];
    // Reads to the end of the output before pclose, so promtool can finish writing and its exit
    // status is its own.
    while (std::fgets(buffer, sizeof buffer, p) != nullptr) {
        said += buffer;
    }
    const int status = ::pclose(p);
    // Removed only after pclose has waited for the command, which reads this file as its input.
    std::filesystem::remove(file);
    EXPECT_EQ(status, 0) << said;
    // Empty output is required as well as status 0, so any remark printed by promtool fails the
    // test and is shown.
    EXPECT_EQ(said, "") << said;
}
#endif

} // namespace
} // namespace mivo
