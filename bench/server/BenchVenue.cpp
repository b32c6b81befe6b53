/*
 * Builds a throwaway venue in a temporary folder and measures the server process that serves it.
 * start() writes the preset, users, certificate and venue files, starts one simulator per room,
 * then launches the server and reads the port it got from its output. Each simulator logs into its
 * own FrameClock, which stamps live frames under a mutex so that a benchmark can wait for one with
 * firstSince(). start() has to succeed before the port, the certificate and the clocks can be
 * used. Memory and CPU time come from /proc, by process id.
 */
#include "BenchVenue.h"

#include "access/Secrets.h"
#include "access/UsersFile.h"
#include "presets/PresetFile.h"

#include <QFile>
#include <QThread>

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace mivo::bench {

void FrameClock::received(std::string_view line) {
    if (line.rfind("rx (01$", 0) != 0) {
        return;
    }
    // Taken before the lock, so that a wait for the mutex does not count as frame latency.
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex_);
    times_.push_back(now);
    // Leaves out the three characters of "rx ", which stand before the frame in the log line.
    lastBytes_ = line.size() - 3;
}

std::optional<Clock::time_point> FrameClock::firstSince(Clock::time_point since,
                                                        std::chrono::milliseconds timeout) {
    const Clock::time_point end = Clock::now() + timeout;
    while (Clock::now() < end) {
        {
            std::lock_guard lock(mutex_);
            // Walks back from the newest stamp to the one whose predecessor is older than `since`.
            // With stamps 5, 12 and 18 and `since` 10, 18 is passed over because 12 also
            // qualifies, and 12 is returned because 5 does not.
            for (auto it = times_.rbegin(); it != times_.rend() && *it >= since; ++it) {
                if (it + 1 == times_.rend() || *(it + 1) < since) {
                    return *it;
                }
            }
        }
        // The lock is released by now, so received() can get in. The caller gets the stamp, not
        // the time of this poll, so the step does not blur the figure.
        QThread::usleep(100);
    }
    return std::nullopt;
}

std::size_t FrameClock::lastFrameBytes() {
    std::lock_guard lock(mutex_);
    return lastBytes_;
}

bool BenchVenue::start(int rooms, const std::string& serverPath, std::string& error) {
    if (!dir_.isValid()) {
        error = "no temporary folder";
        return false;
    }
    const std::filesystem::path root(dir_.path().toStdString());
    ParameterImage preset;
    preset.ResetToDefaults();
    if (!savePreset(root / "room.cfg", preset).ok()) {
        error = "cannot save the preset";
        return false;
    }
    UsersFile users;
    users.users.push_back({"ian", Role::Installer, {}, hashSecret("installer-secret").value()});
    users.users.push_back({"anna", Role::Staff, {}, hashSecret("1234").value()});
    users.users.push_back({"vic", Role::Viewer, {}, hashSecret("1234").value()});
    if (!saveUsersFile(root / "users.toml", users, error)) {
        return false;
    }
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                              "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                              "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                              QString::fromStdString((root / "key.pem").string()), "-out",
                              QString::fromStdString((root / "cert.pem").string())});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        error = "openssl req failed";
        return false;
    }
    QFile cert(QString::fromStdString((root / "cert.pem").string()));
    cert.open(QIODevice::ReadOnly);
    certificate_ = QSslCertificate(cert.readAll(), QSsl::Pem);

    std::ostringstream venue;
    venue << "name = \"Bench KTV\"\nhistory = \"history\"\n\n[server]\n"
          << "certificate = \"cert.pem\"\nkey = \"key.pem\"\nusers = \"users.toml\"\n\n"
          << "[roles.staff]\nfields = { micMainLevel = [0, 40] }\n";
    for (int i = 0; i < rooms; ++i) {
        // The log callback keeps a raw pointer to the clock. The unique_ptr holds its address
        // steady while the vector grows, and clocks_ is declared before sims_ so that it outlives
        // them.
        clocks_.push_back(std::make_unique<FrameClock>());
        PtySimulator::Options options;
        options.image = preset;
        options.log = [clock = clocks_.back().get()](std::string_view line) {
            clock->received(line);
        };
        sims_.push_back(std::make_unique<PtySimulator>(options));
        if (!sims_.back()->start(&error)) {
            return false;
        }
        venue << "\n[rooms." << roomName(i) << "]\nport = \"" << sims_.back()->devicePath()
              << "\"\npreset = \"room.cfg\"\n";
    }
    std::ofstream(root / "venue.toml") << venue.str();

    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start(
        QString::fromStdString(serverPath),
        {QString::fromStdString((root / "venue.toml").string()), "--listen", "127.0.0.1:0"});
    const std::string prefix = "listening on https://127.0.0.1:";
    std::string said;
    for (int i = 0; i < 300 && port_ == 0; ++i) {
        server_.waitForReadyRead(100);
        said += server_.readAllStandardOutput().toStdString();
        const std::size_t at = said.find(prefix);
        // Waits for the line's end, since a read may stop inside the port number and "54" would
        // pass for 54321.
        if (at != std::string::npos && said.find('\n', at) != std::string::npos) {
            port_ = static_cast<quint16>(std::stoi(said.substr(at + prefix.size())));
        }
        if (server_.state() == QProcess::NotRunning) {
            break;
        }
    }
    if (port_ == 0) {
        error = "mivo-server did not start: " + said + server_.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

BenchVenue::~BenchVenue() {
    // The server goes first, while its pseudo-terminals and files still exist; the folder is
    // removed later, with dir_.
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }
    sims_.clear();
}

Resident residentOf(qint64 pid) {
    Resident out;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // stol skips the blanks and stops at the unit, so "VmRSS:   2048 kB" gives 2048. An
            // unreadable file leaves both figures 0.
            out.kib = std::stol(line.substr(6));
        } else if (line.rfind("VmHWM:", 0) == 0) {
            out.peakKib = std::stol(line.substr(6));
        }
    }
    return out;
}

double cpuSecondsOf(qint64 pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    // Counted from the state field; 150 user and 50 system ticks at 100 a second make 2.0 s.
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i >= 12) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

} // namespace mivo::bench
