// Figures for the window: one full repaint of each page's response panel into its back buffer,
// bare and with a measurement and its predicted result over it, and the start-up of the console to
// a shown window with its resident memory.
#include "FakeDialogs.h"
#include "app/CMainFrame.h"
#include "app/CMivoView.h"
#include "app/Console.h"
#include "graph/ResponseCurveSet.h"
#include "link/fakes/LinkFakes.h"
#include "pages/ResponseGraph.h"
#include "tuning/Measurement.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point processStart = Clock::now();

mivo::ParameterImage shapedImage() {
    mivo::ParameterImage image;
    image.ResetToDefaults();
    // Some shape on every band so that no curve is trivially flat.
    image.set(116, 40);
    image.set(83, 10);
    image.set(136, 36);
    image.set(165, 14);
    return image;
}

// A room measured from 15 Hz to 22 kHz at 1/48 octave, as a measurement tool exports it.
mivo::tuning::Measurement roomMeasurement() {
    std::string text = "* Freq(Hz) SPL(dB) Phase(degrees)\n";
    for (double hz = 15.0; hz < 22000.0; hz *= std::pow(2.0, 1.0 / 48)) {
        const double spl = 80.0 + 5.0 * std::sin(std::log2(hz)) + 3.0 * std::cos(3 * std::log2(hz));
        text += std::to_string(hz) + " " + std::to_string(spl) + " 0\n";
    }
    return *mivo::tuning::parseMeasurement(text).measurement;
}

// The gain of the page's first band, which every edit of that band moves: its curve is drawn
// first, so the whole panel has to be drawn again.
std::size_t firstBandGain(mivo::GraphPage page, const mivo::ParameterImage& image) {
    const mivo::CurveDefinition& curve = mivo::curveDefinition(mivo::pageCurves(page).front());
    const std::size_t base = curve.inEffectRecord ? image.currentFxRecord() : 0;
    return base + curve.bands.front().offset + mivo::layout::kBandGain;
}

void redrawLoop(benchmark::State& state, bool withMeasurement, bool edit = false) {
    const auto page = static_cast<mivo::GraphPage>(state.range(0));
    mivo::ParameterImage image = shapedImage();
    mivo::ResponseGraph graph(page, image, nullptr);
    if (withMeasurement) {
        graph.setMeasurement(roomMeasurement());
    }
    const std::size_t gain = firstBandGain(page, image);
    const std::uint8_t gains[2] = {image[gain], static_cast<std::uint8_t>(image[gain] ^ 2)};
    std::size_t n = 0;
    for (auto _ : state) {
        if (edit) {
            image.set(gain, gains[++n % 2]);
        }
        graph.redraw();
        benchmark::DoNotOptimize(graph.backBuffer().constBits());
    }
}

void BM_RedrawGraph(benchmark::State& state) {
    redrawLoop(state, false);
}
// The prediction is recomputed and drawn on every redraw, as an edit makes it follow; with no
// edit between redraws (a hover, the focus) the curves drawn last time are kept.
void BM_RedrawGraphWithMeasurement(benchmark::State& state) {
    redrawLoop(state, true);
}
// A gain edit before every redraw, as a drag makes them: nothing of the curves can be kept.
void BM_RedrawGraphAfterEdit(benchmark::State& state) {
    redrawLoop(state, false, true);
}
void BM_RedrawGraphWithMeasurementAfterEdit(benchmark::State& state) {
    redrawLoop(state, true, true);
}

// Each page's panel, nine times over, reporting the aggregates.
void onEveryPage(benchmark::internal::Benchmark* b) {
    for (const mivo::GraphPage page : {mivo::GraphPage::Effect, mivo::GraphPage::Mic,
                                       mivo::GraphPage::Music, mivo::GraphPage::Output}) {
        b->Arg(static_cast<int>(page));
    }
    b->ArgName("page(0=effect,1=mic,2=music,3=output)")
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_RedrawGraph)->Apply(onEveryPage);
BENCHMARK(BM_RedrawGraphWithMeasurement)->Apply(onEveryPage);
BENCHMARK(BM_RedrawGraphAfterEdit)->Apply(onEveryPage);
BENCHMARK(BM_RedrawGraphWithMeasurementAfterEdit)->Apply(onEveryPage);

long residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);

    // Start-up: from the start of this process to the window shown with every page refreshed.
    {
        mivo::ConsoleState console;
        mivo::fakes::FakePort port;
        mivo::fakes::FakeDialogs dialogs;
        const auto window = mivo::buildConsole({console, port, dialogs});
        window->frame()->show();
        QApplication::processEvents();
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - processStart).count();
        std::printf("startup_to_shown_window_ms %.1f\nresident_memory_mb %.1f\n", ms,
                    static_cast<double>(residentKiB()) / 1024.0);
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
