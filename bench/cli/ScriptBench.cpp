// Figures for `mivo-cli set` against the processor simulator on a pseudo-terminal: the time of
// one whole command, and how much of it the protocol's fixed reply waits take. What is left is
// the tool's own share (opening the port, starting the monitor, building and handing
// over the frames, closing), which should stay within 10 ms.
#include "CliBench.h"
#include "link/LinkSequencer.h"
#include "serial/CSerialPort.h"
#include "sim/PtySimulator.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using mivo::bench::median;

// The waits a read goes through: greeting, main block, extension block.
constexpr int kReadWaitsMs = mivo::linktimer::kGreeting.ms + mivo::linktimer::kReadMain.ms +
                             mivo::linktimer::kReadExtension.ms;
constexpr int kGoodbyeWaitMs = mivo::linktimer::kDisconnect.ms;

void SetOneField(benchmark::State& state) {
    const bool verify = state.range(0) != 0;
    mivo::PtySimulator sim;
    std::string error;
    if (!sim.start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // A read, the frame, the read again unless told not to, the goodbye.
    const int fixedMs = kReadWaitsMs * (verify ? 2 : 1) + kGoodbyeWaitMs;
    std::vector<double> totals;
    int value = 30;
    for (auto _ : state) {
        std::vector<std::string> words = {"set", "--port", sim.devicePath(), "micMainLevel",
                                          std::to_string(value)};
        if (!verify) {
            words.insert(words.begin() + 1, "--no-verify");
        }
        value = value == 30 ? 31 : 30; // a real change every time
        if (!mivo::bench::timeCommand(state, words, totals)) {
            break;
        }
    }
    mivo::bench::countBeyondWaits(state, totals, fixedMs, "tool");
}
BENCHMARK(SetOneField)
    ->ArgName("verify")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The part of the tool's share that one opening of the port takes: Qt takes its lock file on
// the device and sets the line, the driver starts listening; then it all closes again. A
// `set` opens the port once, twice with the read-back.
void OpenAndClosePort(benchmark::State& state) {
    mivo::PtySimulator sim;
    std::string error;
    if (!sim.start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    mivo::CSerialPort port;
    std::vector<double> took;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!port.OpenDevice(sim.devicePath(), 1, mivo::PortSettings{}) || !port.StartMonitor()) {
            state.SkipWithError("the port does not open");
            break;
        }
        port.ClosePort();
        const std::chrono::duration<double, std::milli> ms = Clock::now() - start;
        state.SetIterationTime(ms.count() / 1e3);
        took.push_back(ms.count());
    }
    if (!took.empty()) {
        state.counters["median_ms"] = median(took);
        state.counters["max_ms"] = *std::max_element(took.begin(), took.end());
    }
}
BENCHMARK(OpenAndClosePort)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
