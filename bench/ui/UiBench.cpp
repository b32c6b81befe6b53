// Figures for the window: one full repaint of each page's response panel into its back buffer,
// and the start-up of the console to a shown window with its resident memory.
#include "FakeDialogs.h"
#include "app/CMainFrame.h"
#include "app/CMivoView.h"
#include "link/fakes/LinkFakes.h"
#include "pages/ResponseGraph.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point processStart = Clock::now();

void BM_RedrawGraph(benchmark::State& state) {
    const auto page = static_cast<mivo::GraphPage>(state.range(0));
    mivo::ParameterImage image;
    image.ResetToDefaults();
    // Some shape on every band so that no curve is trivially flat.
    image.set(116, 40);
    image.set(83, 10);
    image.set(136, 36);
    image.set(165, 14);
    mivo::ResponseGraph graph(page, image, nullptr);
    for (auto _ : state) {
        graph.redraw();
        benchmark::DoNotOptimize(graph.backBuffer().constBits());
    }
}
BENCHMARK(BM_RedrawGraph)
    ->Arg(static_cast<int>(mivo::GraphPage::Effect))
    ->Arg(static_cast<int>(mivo::GraphPage::Mic))
    ->Arg(static_cast<int>(mivo::GraphPage::Music))
    ->Arg(static_cast<int>(mivo::GraphPage::Output))
    ->ArgName("page(0=effect,1=mic,2=music,3=output)")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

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
        auto frame =
            std::make_unique<mivo::CMainFrame>(new mivo::CMivoView(console, port, dialogs));
        frame->show();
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
