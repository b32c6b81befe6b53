#pragma once

// What the mivo-cli benchmarks share: one command timed as a script runs it, and its figures
// set against the protocol's fixed waits. Their main (CliBenchMain.cpp) gives the link its
// QCoreApplication.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace mivo::bench {

double median(std::vector<double> v);

// Runs `words` in-process and makes its time the iteration's, adding it to `totals`. False,
// with the benchmark skipped on what the command said, when it fails.
bool timeCommand(benchmark::State& state, const std::vector<std::string>& words,
                 std::vector<double>& totals);

// total_ms and fixed_waits_ms, and what is left beyond the waits as SHARE_ms (median) and
// SHARE_max_ms; nothing when no command was timed.
void countBeyondWaits(benchmark::State& state, const std::vector<double>& totals, int fixedMs,
                      const std::string& share);

} // namespace mivo::bench
