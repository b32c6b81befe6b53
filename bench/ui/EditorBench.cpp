// Figures for the editor: one undo (and its redo) of a page edit, with the refresh of the pages
// and the redraw of the response panels it brings, on each page; and opening the compare window
// against a preset, from its construction to its first paint.
#include "FakeDialogs.h"
#include "app/CMainFrame.h"
#include "app/CMivoView.h"
#include "app/CompareWindow.h"
#include "app/Console.h"
#include "app/ConsoleSession.h"
#include "app/EditHistory.h"
#include "link/fakes/LinkFakes.h"
#include "pages/PageControls.h"
#include "pages/ParameterPage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

using namespace mivo;

struct Window {
    Window()
        : window(buildConsole({console, port, dialogs})), view(&window->view()),
          frame(*window->frame()) {
        frame.show();
        QApplication::processEvents();
    }
    ConsoleState console;
    fakes::FakePort port;
    fakes::FakeDialogs dialogs;
    std::unique_ptr<Console> window;
    CMivoView* view;
    CMainFrame& frame;
};

// A band gain fader of each page: its undo redraws the page's panel.
constexpr std::array<int, CMivoView::kPageCount> kBandGainSliders = {1081, 1119, 1119, 1013};

void BM_UndoRedoOneStep(benchmark::State& state) {
    const int page = static_cast<int>(state.range(0));
    Window w;
    w.console.linkReady = true; // undo sends its frame, as it would on a processor
    w.view->SelectPage(page);
    auto* slider = w.view->page(page)->findChild<QSlider*>(QString::number(kBandGainSliders[page]));
    if (slider == nullptr) {
        state.SkipWithError("no such fader");
        return;
    }
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QUndoStack& stack = w.window->session().history().stack();
    if (!stack.canUndo()) {
        state.SkipWithError("the edit made no step");
        return;
    }
    bool undo = true;
    for (auto _ : state) {
        if (undo) {
            stack.undo();
        } else {
            stack.redo();
        }
        undo = !undo;
    }
    w.port.writes.clear();
}
BENCHMARK(BM_UndoRedoOneStep)
    ->ArgName("page")
    ->DenseRange(0, CMivoView::kPageCount - 1)
    ->Unit(benchmark::kMillisecond);

void BM_OpenCompareAgainstAPreset(benchmark::State& state) {
    Window w;
    QTemporaryDir dir;
    ParameterImage other;
    other.ResetToDefaults();
    for (std::size_t i = 0; i < layout::kImageSize; i += 7) {
        other.set(i, static_cast<std::uint8_t>(other[i] == 0 ? 1 : other[i] - 1));
    }
    const QString path = dir.filePath("other.cfg");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(other.bytes().data()), layout::kImageSize);
    file.close();
    for (auto _ : state) {
        CompareWindow compare(w.window->session(), &w.frame);
        compare.comparePresetFile(path);
        compare.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(compare.table()->rowCount());
    }
}
BENCHMARK(BM_OpenCompareAgainstAPreset)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
