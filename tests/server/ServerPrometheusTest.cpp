#include "PrometheusProcess.h"
#include "ServerFixture.h"

#include <QJsonObject>

#include <gtest/gtest.h>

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

// A server beyond loopback, watched as a venue would watch it: Prometheus scrapes it with the
// metrics token, and a job without the token finds the target down.
TEST(ServerPrometheus, PrometheusScrapesTheServerWithItsMetricsToken) {
    if (!PrometheusProcess::installed()) {
        GTEST_SKIP() << "prometheus is not installed (Debian package prometheus)";
    }
    TempFolder folder;
    const std::string token = "metrics-token-0123456789";
    ServerThread server{folder.path, {{false, token}, {}, std::nullopt}};
    const std::filesystem::path tokenFile = folder.path / "metrics.token";
    std::ofstream(tokenFile) << token << "\n";

    PrometheusProcess prometheus(folder.path, scrapeJob("mivo", server.port(), tokenFile.string()) +
                                                  scrapeJob("tokenless", server.port(), ""));
    std::string said;
    ASSERT_TRUE(prometheus.awaitReady(said)) << said;

    const QJsonArray rooms = prometheus.awaitSeries(R"(mivo_room_up{job="mivo"})", 3, 30s);
    std::set<QString> names;
    for (const QJsonValue& series : rooms) {
        names.insert(series.toObject().value("metric").toObject().value("room").toString());
        EXPECT_EQ(sampleValue(series), 0.0);
    }
    EXPECT_EQ(names, (std::set<QString>{"A01", "A02", "VIP/1"}));

    const QJsonArray up = prometheus.awaitSeries("up", 2, 30s);
    ASSERT_EQ(up.size(), 2);
    for (const QJsonValue& series : up) {
        const QString job = series.toObject().value("metric").toObject().value("job").toString();
        EXPECT_EQ(sampleValue(series), job == "mivo" ? 1.0 : 0.0) << job.toStdString();
    }
}

} // namespace
} // namespace mivo::test
