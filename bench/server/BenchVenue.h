#pragma once

// A venue of simulated processors on pseudo-terminals, served by the real mivo-server over
// HTTPS on 127.0.0.1, for the server's figures. POSIX only.
#include "sim/PtySimulator.h"

#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mivo::bench {

using Clock = std::chrono::steady_clock;

// When each live frame (a value sent as it changes) reached one simulated processor.
class FrameClock {
public:
    void received(std::string_view line);
    // The time of the first live frame received at or after `since`; none within `timeout`.
    std::optional<Clock::time_point> firstSince(Clock::time_point since,
                                                std::chrono::milliseconds timeout);
    // The length of the last live frame, in bytes.
    std::size_t lastFrameBytes();

private:
    std::mutex mutex_;
    std::vector<Clock::time_point> times_;
    std::size_t lastBytes_ = 0;
};

class BenchVenue {
public:
    // Users: ian (installer, "installer-secret"), anna (staff of every room, "1234"), vic
    // (viewer, "1234"); staff may set micMainLevel 0..40.
    bool start(int rooms, const std::string& serverPath, std::string& error);
    ~BenchVenue();

    quint16 port() const { return port_; }
    qint64 serverPid() const { return server_.processId(); }
    const QSslCertificate& certificate() const { return certificate_; }
    FrameClock& frames(int room) { return *clocks_[static_cast<std::size_t>(room)]; }
    static std::string roomName(int room) { return "R" + std::to_string(room); }

private:
    QTemporaryDir dir_;
    std::vector<std::unique_ptr<FrameClock>> clocks_;
    std::vector<std::unique_ptr<PtySimulator>> sims_;
    QProcess server_;
    QSslCertificate certificate_;
    quint16 port_ = 0;
};

// Resident memory (VmRSS) and its peak (VmHWM) of a process, in KiB.
struct Resident {
    long kib = 0;
    long peakKib = 0;
};
Resident residentOf(qint64 pid);
// User and system CPU time a process has used, in seconds.
double cpuSecondsOf(qint64 pid);

} // namespace mivo::bench
