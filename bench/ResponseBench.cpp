// Cost of recomputing the response curves, as every repaint does, and proof that it allocates
// nothing: this binary counts every global operator new.

#include "graph/CurveComputation.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> allocations{0};
} // namespace

// Out of line, so that the compiler does not pair an inlined malloc with a free it cannot see.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete[](void* p) noexcept {
    ::operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    ::operator delete(p);
}

namespace mivo {
namespace {

// Defaults with every band at work (no flat shortcut anywhere), as a busy preset would be.
ParameterImage busyImage() {
    ParameterImage image;
    image.ResetToDefaults();
    const auto boost = [&](std::size_t first, std::size_t count) {
        for (std::size_t b = 0; b < count; ++b) {
            const auto n = static_cast<std::uint8_t>(b);
            image.setBandAt(first + 4 * b, EqBand{static_cast<std::uint8_t>(1 + n % 5),
                                                  static_cast<std::uint8_t>(20 + 13 * n), 36, 30});
        }
    };
    boost(layout::band(layout::kFxRecordBase + layout::fx::kEq, 0), 2);
    boost(layout::kMicEq, 7);
    boost(layout::kMusEq, 5);
    boost(layout::kOutRoomEq, 7);
    boost(layout::kOutCenterEq, 2);
    boost(layout::kOutBassEq, 2);
    image.setBandAt(layout::band(layout::kMicTone, 1), EqBand{4, 37, 34, 46});
    image.setBandAt(layout::band(layout::kMicTone, 2), EqBand{3, 101, 14, 46});
    image.set(layout::kOutBassHighPass, 10);
    image.set(layout::kOutBassLowPass, 40);
    return image;
}

PanelGeometry geometryOf(GraphPage page) {
    const PanelSize size = panelSize(page);
    return panelGeometry(size.width, size.height);
}

// Runs `body` per iteration and reports the heap allocations made inside the timed loop.
template <typename Body> void timed(benchmark::State& state, Body body) {
    const long long before = allocations.load();
    for (auto _ : state) {
        body();
    }
    const long long made = allocations.load() - before;
    state.counters["allocs_per_iter"] =
        static_cast<double>(made) / static_cast<double>(state.iterations());
}

void BM_PageCurves(benchmark::State& state, GraphPage page) {
    const ParameterImage image = busyImage();
    const PanelGeometry geometry = geometryOf(page);
    timed(state, [&] {
        for (const CurveId id : pageCurves(page)) {
            if (id == CurveId::Crossover) {
                benchmark::DoNotOptimize(computeCrossoverPixels(image, geometry));
            } else {
                benchmark::DoNotOptimize(computeCurvePixels(id, image, geometry));
            }
        }
    });
}

void BM_PanelGrid(benchmark::State& state) {
    const PanelGeometry geometry = geometryOf(GraphPage::Effect);
    timed(state, [&] { benchmark::DoNotOptimize(panelGrid(geometry)); });
}

void BM_MicCurveDb(benchmark::State& state) {
    const ParameterImage image = busyImage();
    timed(state, [&] { benchmark::DoNotOptimize(curveDb(CurveId::Mic, image)); });
}

// Medians over repetitions: a single run on a shared two-core machine is noisy.
constexpr int kRepetitions = 9;

BENCHMARK_CAPTURE(BM_PageCurves, mic_page, GraphPage::Mic)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_PageCurves, effect_page, GraphPage::Effect)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_PageCurves, music_page, GraphPage::Music)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_PageCurves, output_page, GraphPage::Output)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MicCurveDb)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PanelGrid)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace mivo

BENCHMARK_MAIN();
