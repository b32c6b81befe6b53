// Figures for the serial link: how long a frame takes from Write to the far end of a
// pseudo-terminal, and how many bytes per second reach the owner one call each. At 38400 baud
// the line itself moves 3840 bytes/s.
#include "serial/CSerialPort.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[index];
}

// A raw pseudo-terminal for the port to open; `master` is the far end.
struct RawPty {
    RawPty() {
        termios raw{};
        ::cfmakeraw(&raw);
        ok = ::openpty(&master, &slave, name, &raw, nullptr) == 0;
    }
    ~RawPty() {
        if (ok) {
            ::close(master);
            ::close(slave);
        }
    }
    RawPty(const RawPty&) = delete;
    RawPty& operator=(const RawPty&) = delete;

    int master = -1;
    int slave = -1;
    char name[128] = {};
    bool ok = false;
};

// Write of a 14-character live frame until its last byte has been read at the far end.
void WriteToPeerLatency(benchmark::State& state) {
    RawPty pty;
    if (!pty.ok) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const int master = pty.master;
    mivo::CSerialPort port;
    if (!port.OpenDevice(pty.name, 1, mivo::PortSettings{}) || !port.StartMonitor()) {
        state.SkipWithError("port does not open");
        return;
    }
    const std::string frame = "(01$005000039)";
    std::vector<double> micros;
    char buf[64];
    for (auto _ : state) {
        const auto start = Clock::now();
        port.Write(frame);
        std::size_t got = 0;
        while (got < frame.size()) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) {
                state.SkipWithError("frame never arrived");
                break;
            }
            const ssize_t n = ::read(master, buf, sizeof buf);
            got += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        const std::chrono::duration<double, std::micro> took = Clock::now() - start;
        state.SetIterationTime(took.count() / 1e6);
        micros.push_back(took.count());
    }
    port.ClosePort();
    if (!micros.empty()) {
        state.counters["median_us"] = percentile(micros, 0.5);
        state.counters["p99_us"] = percentile(micros, 0.99);
        state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
    }
}
BENCHMARK(WriteToPeerLatency)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Bytes from the far end of a pseudo-terminal to the owner, one serialChar call each, through
// the owner thread's event loop.
struct CountingOwner : mivo::SerialOwner {
    void serialChar(std::uint8_t, int) override { ++taken; }
    void serialError(const std::string&) override {}
    void portLost() override {}
    std::uint64_t taken = 0;
};

void ReceiveThroughput(benchmark::State& state) {
    RawPty pty;
    if (!pty.ok) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const int master = pty.master;
    // Never blocks: a full line waits for the owner's loop to read it.
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    CountingOwner owner;
    mivo::CSerialPort port(&owner);
    if (!port.OpenDevice(pty.name, 1, mivo::PortSettings{}) || !port.StartMonitor()) {
        state.SkipWithError("port does not open");
        return;
    }
    const auto bytes = static_cast<std::uint64_t>(state.range(0));
    const std::vector<char> chunk(256, 'A');
    for (auto _ : state) {
        const std::uint64_t target = owner.taken + bytes;
        std::uint64_t sent = 0;
        while (owner.taken < target) {
            while (sent < bytes) {
                const auto n = std::min<std::uint64_t>(chunk.size(), bytes - sent);
                const ssize_t w = ::write(master, chunk.data(), n);
                if (w <= 0) {
                    break; // the line's buffer is full: let the owner read
                }
                sent += static_cast<std::uint64_t>(w);
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    port.ClosePort();
}
BENCHMARK(ReceiveThroughput)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
