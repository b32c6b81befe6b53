#pragma once

#include <QJsonArray>
#include <QProcess>

#include <chrono>
#include <filesystem>
#include <string>

namespace mivo::test {

// The real Prometheus server on 127.0.0.1 and a free port, with its configuration and data in
// `folder`, scraping what the configuration's scrape_configs name every second.
class PrometheusProcess {
public:
    // Whether the prometheus executable is installed (Debian package prometheus).
    static bool installed();

    // `scrapeConfigs` is the YAML list under scrape_configs:, indented by two spaces.
    PrometheusProcess(const std::filesystem::path& folder, const std::string& scrapeConfigs);
    ~PrometheusProcess();

    // Waits (bounded) until it answers as ready; false, with its output in `said`, if it never
    // does.
    bool awaitReady(std::string& said);
    // The vector result of an instant query; empty when it has none or the query failed.
    QJsonArray query(const std::string& promql);
    // Queries until the result holds at least `count` series, within `timeout`.
    QJsonArray awaitSeries(const std::string& promql, int count, std::chrono::seconds timeout);

private:
    QProcess process_;
    int port_ = 0;
};

// A TCP port on 127.0.0.1 that nothing listened on a moment ago.
int freeLoopbackPort();

} // namespace mivo::test
