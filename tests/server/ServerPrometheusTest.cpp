#include "FakeRoomLine.h"
#include "PrometheusProcess.h"
#include "ServerFixture.h"

#include "model/ParameterImage.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

namespace mivo::test {
namespace {

using namespace std::chrono_literals;

std::string scrapeJob(const std::string& name, quint16 port, const std::string& tokenFile) {
    std::string job = "  - job_name: " + name + "\n";
    if (!tokenFile.empty()) {
        job += "    authorization:\n      credentials_file: " + tokenFile + "\n";
    }
    return job + "    static_configs:\n      - targets: ['127.0.0.1:" + std::to_string(port) +
           "']\n";
}

double sampleValue(const QJsonValue& series) {
    return series.toObject().value("value").toArray().at(1).toString().toDouble();
}

// Every room's preset differs from what its processor holds in one field.
ServerThread::Setup driftingVenue(const std::filesystem::path& folder, const std::string& token) {
    ServerThread::Setup setup;
    setup.options = {false, token};
    setup.venue = testVenue(folder);
    for (VenueRoom& room : setup.venue->rooms) {
        ParameterImage preset;
        preset.ResetToDefaults();
        preset.set(layout::kMusMainLevel, 20);
        room.presetImage = preset;
        room.preset = folder / "preset.mivo";
    }
    setup.line = [](const VenueRoom&) { return std::make_unique<FakeRoomLine>(); };
    setup.checkEvery = std::chrono::milliseconds(300);
    return setup;
}

// A server beyond loopback, watched as a venue would watch it: Prometheus scrapes it with the
// metrics token and sees the drift watch's findings; a job without the token finds it down.
TEST(ServerPrometheus, PrometheusScrapesTheServerWithItsMetricsToken) {
    if (!PrometheusProcess::installed()) {
        GTEST_SKIP() << "prometheus is not installed (Debian package prometheus)";
    }
    TempFolder folder;
    const std::string token = "metrics-token-0123456789";
    ServerThread server{folder.path, driftingVenue(folder.path, token)};
    const std::filesystem::path tokenFile = folder.path / "metrics.token";
    std::ofstream(tokenFile) << token << "\n";

    PrometheusProcess prometheus(folder.path, scrapeJob("mivo", server.port(), tokenFile.string()) +
                                                  scrapeJob("tokenless", server.port(), ""));
    std::string said;
    ASSERT_TRUE(prometheus.awaitReady(said)) << said;

    const QJsonArray drift =
        prometheus.awaitSeries(R"(mivo_room_drift_fields{job="mivo"} == 1)", 3, 30s);
    std::set<QString> names;
    for (const QJsonValue& series : drift) {
        names.insert(series.toObject().value("metric").toObject().value("room").toString());
    }
    EXPECT_EQ(names, (std::set<QString>{"A01", "A02", "VIP/1"}));

    // A change behind the server's back reaches Prometheus with the next check and scrape.
    server.inThread([&] {
        static_cast<FakeRoomLine*>(server.line("A01"))->setDeviceByte(layout::kMicMainLevel, 3);
    });
    EXPECT_EQ(
        prometheus.awaitSeries(R"(mivo_room_drift_fields{job="mivo", room="A01"} == 2)", 1, 30s)
            .size(),
        1);

    // The text with every family filled in passes promtool's lint as well.
    const Reply metrics = roundTrip(server.port(), requestText("GET", "/metrics", "", token));
    ASSERT_NE(metrics.body.find("mivo_room_last_check_timestamp_seconds{"), std::string::npos);
    const std::filesystem::path file = folder.path / "metrics.txt";
    std::ofstream(file) << metrics.body;
    const std::string command = "promtool check metrics < " + file.string() + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << metrics.body;

    const QJsonArray up = prometheus.awaitSeries("up", 2, 30s);
    ASSERT_EQ(up.size(), 2);
    for (const QJsonValue& series : up) {
        const QString job = series.toObject().value("metric").toObject().value("job").toString();
        EXPECT_EQ(sampleValue(series), job == "mivo" ? 1.0 : 0.0) << job.toStdString();
    }
}

} // namespace
} // namespace mivo::test
