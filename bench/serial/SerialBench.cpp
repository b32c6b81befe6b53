// Figures for the serial link: how long a frame takes from Write to the far end of a
// pseudo-terminal, and how many bytes per second the per-byte hand-over from the monitor
// thread to the owner's thread carries. At 38400 baud the line itself moves 3840 bytes/s.
#include "serial/ByteHandover.h"
#include "serial/CSerialPort.h"
#include "serial/CallTarget.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <atomic>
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

// Write of a 14-character live frame until its last byte has been read at the far end.
void WriteToPeerLatency(benchmark::State& state) {
    int master = -1;
    int slave = -1;
    char name[128] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    mivo::CSerialPort port;
    if (!port.OpenDevice(name, 1, mivo::PortSettings{}) || !port.StartMonitor()) {
        state.SkipWithError("port does not open");
        return;
    }
    while (!port.isMonitoring()) {
        QThread::usleep(100);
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
    ::close(master);
    ::close(slave);
    if (!micros.empty()) {
        state.counters["median_us"] = percentile(micros, 0.5);
        state.counters["p99_us"] = percentile(micros, 0.99);
        state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
    }
}
BENCHMARK(WriteToPeerLatency)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The monitor thread's side of the hand-over against a consumer thread running its own event
// loop, as the user-interface thread does.
void ByteHandoverThroughput(benchmark::State& state) {
    QThread consumer;
    consumer.start();
    mivo::CallTarget context;
    context.moveToThread(&consumer);
    std::atomic<std::uint64_t> taken{0};
    {
        mivo::ByteHandover handover(
            &context, [&](std::uint8_t) { taken.fetch_add(1, std::memory_order_relaxed); });
        const auto bytes = static_cast<std::uint64_t>(state.range(0));
        for (auto _ : state) {
            for (std::uint64_t i = 0; i < bytes; ++i) {
                handover.handOver(static_cast<std::uint8_t>(i));
            }
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    }
    QMetaObject::invokeMethod(
        &context, [&context] { context.moveToThread(nullptr); }, Qt::BlockingQueuedConnection);
    consumer.quit();
    consumer.wait();
    if (taken.load() == 0) {
        state.SkipWithError("nothing taken");
    }
}
BENCHMARK(ByteHandoverThroughput)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
