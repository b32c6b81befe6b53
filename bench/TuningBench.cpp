// Time to fit a seven-filter file into the seven-band room section, parsing included: what an
// import costs before its report can be shown.

#include "tuning/EqFit.h"

#include <benchmark/benchmark.h>

#include <string>

namespace mivo::tuning {
namespace {

// Off the grid, so that the refinement has work to do.
constexpr const char* kSevenFilters = "Filter 1: ON PK Fc 47 Hz Gain -7.3 dB Q 5.2\n"
                                      "Filter 2: ON PK Fc 98 Hz Gain 3.4 dB Q 2.2\n"
                                      "Filter 3: ON LS Fc 70 Hz Gain 2.5 dB\n"
                                      "Filter 4: ON PK Fc 410 Hz Gain -2.2 dB Q 1.1\n"
                                      "Filter 5: ON NO Fc 3100 Hz Q 5\n"
                                      "Filter 6: ON PK Fc 900 Hz Gain 2 dB BW Oct 1\n"
                                      "Filter 7: ON HS Fc 9000 Hz Gain -3 dB\n";

void BM_FitSevenFiltersIntoTheRoomSection(benchmark::State& state) {
    ParameterImage image;
    image.ResetToDefaults();
    const EqSection& section = *findEqSection("outRoomEq");
    double rms = 0.0;
    for (auto _ : state) {
        const FilterFileResult parsed = parseFilterFile(kSevenFilters);
        const EqFit fit = fitFilterFile(*parsed.file, section, image);
        rms = fit.error.rmsDb;
        if (!fit.ok()) {
            state.SkipWithError(fit.refusal.c_str());
            break;
        }
        benchmark::DoNotOptimize(rms);
    }
    // A label rather than a counter: counters print figures below 1 as 0.
    state.SetLabel("fitted RMS error " + std::to_string(rms) + " dB");
}
BENCHMARK(BM_FitSevenFiltersIntoTheRoomSection)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mivo::tuning

BENCHMARK_MAIN();
