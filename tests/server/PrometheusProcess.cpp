/*
 * Runs a real Prometheus server as a child process and reads back through its HTTP API what it has
 * scraped. The constructor picks a port, writes the configuration and starts the process without
 * waiting for it, so awaitReady() has to succeed before a query means anything; the destructor
 * stops the process. Waiting is done by polling with short sleeps, which blocks the calling
 * thread.
 */
#include "PrometheusProcess.h"

#include "ServerFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

namespace mivo::test {

bool PrometheusProcess::installed() {
    return !QStandardPaths::findExecutable("prometheus").isEmpty();
}

// Binds to port 0, for which the system picks a free port, and reads the choice back. The socket
// is closed again so that another process can bind the port; 0 comes back when binding fails.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// The folder must exist already. scrapeConfigs is pasted in below its key, so it has to be YAML
// list items with their own indentation.
PrometheusProcess::PrometheusProcess(const std::filesystem::path& folder,
                                     const std::string& scrapeConfigs)
    : port_(freeLoopbackPort()) {
    const std::filesystem::path config = folder / "prometheus.yml";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // process starts.
    std::ofstream(config) << "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
                          << "scrape_configs:\n"
                          << scrapeConfigs;
    std::filesystem::create_directories(folder / "data");
    // Merges standard error into standard output, so that readAll() in awaitReady() returns both.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start("prometheus",
                   {"--config.file=" + QString::fromStdString(config.string()),
                    "--storage.tsdb.path=" + QString::fromStdString((folder / "data").string()),
                    "--web.listen-address=127.0.0.1:" + QString::number(port_),
                    "--log.level=warn"});
}

PrometheusProcess::~PrometheusProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        // Gives the process 10 seconds to shut down by itself before it is killed.
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

bool PrometheusProcess::awaitReady(std::string& said) {
    // 300 tries with 100 ms between them allow at least 30 seconds, cut short when the process
    // ends; `said` is set only on failure.
    for (int i = 0; i < 300 && process_.state() != QProcess::NotRunning; ++i) {
        const Reply reply = roundTrip(static_cast<quint16>(port_), requestText("GET", "/-/ready"));
        if (reply.status == 200) {
            return true;
        }
        QThread::msleep(100);
    }
    process_.waitForFinished(100);
    said = process_.readAll().toStdString();
    return false;
}

QJsonArray PrometheusProcess::query(const std::string& promql) {
    // Braces, quotes and equals signs must be escaped: up{job="a"} becomes up%7Bjob%3D%22a%22%7D.
    const QString target =
        "/api/v1/query?query=" +
        QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(promql)));
    const Reply reply =
        roundTrip(static_cast<quint16>(port_), requestText("GET", target.toStdString()));
    const QJsonObject answer = jsonOf(reply);
    // A failed query looks the same to the caller as one that matches no series.
    if (answer.value("status").toString() != "success") {
        return {};
    }
    return answer.value("data").toObject().value("result").toArray();
}

// `count` is a minimum. On timeout the last, shorter result is returned, so the caller has to
// check the size.
QJsonArray PrometheusProcess::awaitSeries(const std::string& promql, int count,
                                          std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    QJsonArray result;
    while (std::chrono::steady_clock::now() < end) {
        result = query(promql);
        if (result.size() >= count) {
            break;
        }
        QThread::msleep(200);
    }
    return result;
}

} // namespace mivo::test
