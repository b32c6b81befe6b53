/*
 * Runs whole commands in-process and splits their median time into the protocol's fixed waits and
 * the rest. Each successful run gives its time to the benchmark and adds its milliseconds to the
 * caller's vector, which is summarised after the loop.
 */
#include "CliBench.h"

#include "cli/Cli.h"

#include <algorithm>
#include <chrono>
#include <sstream>

namespace mivo::bench {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // With an even count this takes the upper middle value: four samples give v[2]. The vector
    // must hold at least one sample.
    return v[v.size() / 2];
}

bool timeCommand(benchmark::State& state, const std::vector<std::string>& words,
                 std::vector<double>& totals) {
    std::ostringstream out;
    std::ostringstream err;
    const auto start = std::chrono::steady_clock::now();
    const int exit = cli::runCli(words, out, err);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (exit != 0) {
        state.SkipWithError(err.str().c_str());
        return false;
    }
    // The benchmark takes seconds, so 250 ms goes in as 0.25.
    state.SetIterationTime(took.count() / 1e3);
    totals.push_back(took.count());
    return true;
}

void countBeyondWaits(benchmark::State& state, const std::vector<double>& totals, int fixedMs,
                      const std::string& share) {
    if (totals.empty()) {
        return;
    }
    state.counters["total_ms"] = median(totals);
    state.counters["fixed_waits_ms"] = fixedMs;
    state.counters[share + "_ms"] = median(totals) - fixedMs;
    state.counters[share + "_max_ms"] = *std::max_element(totals.begin(), totals.end()) - fixedMs;
}

} // namespace mivo::bench
