// Tuning on the graph: band points dragged with the mouse, the wheel, a double-click and the
// keyboard, through the page's own rules; a drag paced on the line and undone as one step.
#include "ConsoleFixture.h"
#include "FakeDialogs.h"
#include "PageTestKit.h"
#include "app/EditHistory.h"
#include "graph/ResponseMath.h"
#include "link/CommandFrame.h"
#include "link/fakes/LinkFakes.h"
#include "pages/CMusicPage.h"
#include "pages/ResponseGraph.h"
#include "sim/ProcessorSimulator.h"

#include <QElapsedTimer>
#include <QSlider>
#include <QToolTip>
#include <QUndoStack>
#include <QWheelEvent>

#include <algorithm>

namespace mivo {
namespace {

using namespace layout;

constexpr std::size_t kBand1 = band(kMusEq, 1); // Peaking at index 49, 0 dB by default
constexpr std::size_t kPoint1 = 1;              // its point: the music curve's second
// Its controls: type button, gain slider and box, frequency box, Q box.
constexpr int kType = 1131, kGainSlider = 1126, kGainEdit = 1125, kFreqEdit = 1129, kQEdit = 1130;

// Where a band point stands and where it would stand at another index and gain, in the graph.
struct PointPlace {
    const ResponseGraph& graph;
    std::size_t point;
    QPoint centre() const { return graph.bandPoints().at(point).box.center(); }
    // The pointer offset that takes the point from (index, dB) to (index + steps, dB + db).
    QPoint offset(int index, int steps, double db) const {
        const PanelGeometry& g = graph.geometry();
        const double dx = g.x(gridFrequency(index + steps)) - g.x(gridFrequency(index));
        return {static_cast<int>(std::lround(dx)),
                static_cast<int>(std::lround(-db * g.pixelsPerDb))};
    }
};

// Presses on a point, moves the pointer in `steps` equal moves by `by`, and releases there.
void drag(ResponseGraph* graph, QPoint from, QPoint by, int steps = 8, int pauseMs = 0) {
    QTest::mousePress(graph, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(graph, from + by * i / steps);
        if (pauseMs > 0) {
            QTest::qWait(pauseMs);
        }
    }
    QTest::mouseRelease(graph, Qt::LeftButton, {}, from + by);
}

class GraphDragTest : public pagetest::PageFixture<CMusicPage> {
protected:
    GraphDragTest() {
        page->PageRefresh();
        page->redrawGraph();
        sink.frames.clear();
    }
    ResponseGraph* graph() { return page->graph(); }
    PointPlace place() { return {*graph(), kPoint1}; }
    std::string bandFrame() { return *liveFrame(console.image, kBand1); }
};

TEST_F(GraphDragTest, DraggingMovesFrequencyAndGainAndTheBoxesCurveAndLineFollow) {
    const QImage before = graph()->backBuffer().copy();
    drag(graph(), place().centre(), place().offset(49, 6, 5.0));

    EXPECT_EQ(console.image[kBand1 + kBandFreq], 55);
    EXPECT_EQ(console.image[kBand1 + kBandGain], 34) << "+5 dB";
    EXPECT_EQ(console.image[kBand1 + kBandType], 1) << "a drag does not touch the type";
    EXPECT_EQ(text(kFreqEdit), "450.00Hz");
    EXPECT_EQ(text(kGainEdit), "5");
    EXPECT_EQ(control<QSlider>(kGainSlider)->sliderPosition(), 7);
    EXPECT_NE(graph()->backBuffer(), before);
    ASSERT_FALSE(sink.frames.empty());
    EXPECT_EQ(sink.frames.back(), bandFrame());

    // The point stands where the band now is: dragging it back from there returns the band.
    drag(graph(), place().centre(), place().offset(55, -6, -5.0));
    EXPECT_EQ(console.image[kBand1 + kBandFreq], 49);
    EXPECT_EQ(console.image[kBand1 + kBandGain], 24);
}

TEST_F(GraphDragTest, TheGridAndTheGainRangeBoundADrag) {
    drag(graph(), place().centre(), {-2000, -2000});
    EXPECT_EQ(console.image[kBand1 + kBandFreq], 1);
    EXPECT_EQ(console.image[kBand1 + kBandGain], 48);
    drag(graph(), place().centre(), {4000, 4000});
    EXPECT_EQ(console.image[kBand1 + kBandFreq], 121);
    EXPECT_EQ(console.image[kBand1 + kBandGain], 0);
    // A small shake moves nothing and sends nothing.
    sink.frames.clear();
    drag(graph(), place().centre(), {1, 1});
    EXPECT_EQ(console.image[kBand1 + kBandFreq], 121);
    EXPECT_TRUE(sink.frames.empty());
}

TEST_F(GraphDragTest, RestrictedEditingKeepsFrequencyAndTypeAndAFixedGainStays) {
    load({{kHdrFullFunction, 0}});
    page->EditRestriction();
    drag(graph(), place().centre(), place().offset(49, 6, 3.0));
    EXPECT_EQ(console.image[kBand1 + kBandFreq], 49);
    EXPECT_EQ(console.image[kBand1 + kBandGain], 30) << "the gain stays free";
    QTest::mouseDClick(graph(), Qt::LeftButton, {}, place().centre());
    EXPECT_EQ(console.image[kBand1 + kBandType], 1);

    // Full-function editing, but a notch: its gain fader is off, so the point only moves sideways.
    load({{kHdrFullFunction, 1}, {kBand1 + kBandType, 5}});
    page->EditRestriction();
    page->redrawGraph();
    drag(graph(), place().centre(), place().offset(49, 6, 6.0));
    EXPECT_EQ(console.image[kBand1 + kBandFreq], 55);
    EXPECT_EQ(console.image[kBand1 + kBandGain], 30);
}

TEST_F(GraphDragTest, WheelAndDoubleClickChangeQAndTypeAsTheirControlsDo) {
    const QPoint at = place().centre();
    const auto wheel = [&](int angle) {
        QWheelEvent event(at, graph()->mapToGlobal(at), {}, {0, angle}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(graph(), &event);
    };
    wheel(120);
    EXPECT_EQ(console.image[kBand1 + kBandQ], 47);
    wheel(-240);
    EXPECT_EQ(console.image[kBand1 + kBandQ], 45);
    wheel(60); // half a notch: nothing yet
    EXPECT_EQ(console.image[kBand1 + kBandQ], 45);
    wheel(60);
    EXPECT_EQ(console.image[kBand1 + kBandQ], 46);
    EXPECT_EQ(text(kQEdit), "4.33");

    QTest::mouseDClick(graph(), Qt::LeftButton, {}, at);
    EXPECT_EQ(console.image[kBand1 + kBandType], 3);
    EXPECT_EQ(control<QPushButton>(kType)->text(), "Hi-shelf");
    EXPECT_EQ(sink.frames.back(), bandFrame());
    // A shelf's Q box is off, and so is its wheel.
    wheel(120);
    EXPECT_EQ(console.image[kBand1 + kBandQ], 46);
}

TEST_F(GraphDragTest, HoverHighlightsThePointAndItsTooltipReadsAsTheBoxes) {
    const QImage before = graph()->backBuffer().copy();
    QTest::mouseMove(graph(), place().centre());
    EXPECT_EQ(graph()->hoveredPoint(), kPoint1);
    EXPECT_NE(graph()->backBuffer(), before) << "the point under the mouse is ringed";
    const QString tip = graph()->pointText(kPoint1);
    for (const int id : {kFreqEdit, kGainEdit, kQEdit}) {
        EXPECT_TRUE(tip.contains(text(id))) << tip.toStdString();
    }
    EXPECT_TRUE(tip.contains("315.00Hz")) << tip.toStdString();
    EXPECT_EQ(QToolTip::text(), tip);
    QTest::mouseMove(graph(), {2, 2});
    EXPECT_FALSE(graph()->hoveredPoint());
    EXPECT_EQ(graph()->backBuffer(), before);
}

TEST_F(GraphDragTest, KeyboardPicksAndMovesTheSelectedPoint) {
    graph()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(graph()->selectedPoint(), 0u) << "the first point is picked on entry";
    QTest::keyClick(graph(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(graph()->selectedPoint(), kPoint1);
    QTest::keyClick(graph(), Qt::Key_Right);
    QTest::keyClick(graph(), Qt::Key_Up);
    QTest::keyClick(graph(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(console.image[kBand1 + kBandFreq], 50);
    EXPECT_EQ(console.image[kBand1 + kBandGain], 26);
    EXPECT_EQ(console.image[kBand1 + kBandQ], 47);
    EXPECT_EQ(text(kGainEdit), "1");
    EXPECT_EQ(sink.frames.size(), 3u);
    EXPECT_EQ(sink.frames.back(), bandFrame());
    // Back past the first point to the last one.
    QTest::keyClick(graph(), Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(graph(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(graph()->selectedPoint(), graph()->bandPoints().size() - 1);
}

// The frames a drag sends, with when each went out.
struct TimedSink : FrameSink {
    QElapsedTimer clock;
    std::vector<std::pair<qint64, std::string>> frames; // nanoseconds since the start
    TimedSink() { clock.start(); }
    void Write(std::string_view frame) override {
        frames.emplace_back(clock.nsecsElapsed(), std::string(frame));
    }
};

TEST(GraphDragPacing, FramesLeaveAtMostEvery50MsAndTheLastPositionAlways) {
    ConsoleState console;
    console.image.ResetToDefaults();
    console.image.set(kHdrFullFunction, 1);
    console.linkReady = true;
    TimedSink sink;
    QWidget view;
    auto* page = new CMusicPage(console, sink, &view);
    view.resize(page->size());
    view.show();
    page->PageRefresh();
    page->redrawGraph();
    ResponseGraph* graph = page->graph();
    const PointPlace place{*graph, kPoint1};

    // 40 moves, each one grid step, about 5 ms apart: 40 edits in some 200 ms.
    QTest::mousePress(graph, Qt::LeftButton, {}, place.centre());
    const QPoint from = place.centre();
    qint64 released = 0;
    for (int i = 1; i <= 40; ++i) {
        QTest::mouseMove(graph, from + place.offset(49, i, 0.0));
        QTest::qWait(5);
    }
    EXPECT_EQ(console.image[kBand1 + kBandFreq], 89);
    released = sink.clock.nsecsElapsed();
    QTest::mouseRelease(graph, Qt::LeftButton, {}, from + place.offset(49, 40, 0.0));

    ASSERT_GE(sink.frames.size(), 2u);
    // One frame per 50 ms the moves took (more on a loaded machine), and the one at release.
    const auto paced = static_cast<std::size_t>(released / 50'000'000) + 2;
    EXPECT_LE(sink.frames.size(), std::min<std::size_t>(paced, 39)) << "paced, not one a move";
    for (std::size_t i = 1; i < sink.frames.size(); ++i) {
        if (sink.frames[i].first >= released) {
            break; // the release sends what was held at once
        }
        EXPECT_GE(sink.frames[i].first - sink.frames[i - 1].first, 50'000'000)
            << "frame " << i << " " << sink.frames[i].second;
    }
    EXPECT_EQ(sink.frames.back().second, *liveFrame(console.image, kBand1));
    // Nothing is still held back after the release.
    const std::size_t sent = sink.frames.size();
    QTest::qWait(80);
    EXPECT_EQ(sink.frames.size(), sent);
}

// The whole window with a processor behind it: a drag is one undo step, and the processor
// follows the drag and the undo.
class GraphDragWindowTest : public testkit::ConsoleFixture<> {
protected:
    void SetUp() override {
        build(port, testkit::Framing::InWindow);
        frame->show();
        ParameterImage start = console.image;
        start.set(kHdrFullFunction, 1);
        console.image = start;
        console.linkReady = true;
        processor.setImage(start);
        view->RefreshAllPages();
        session->history().startAfresh();
        view->SelectPage(CMivoView::MusicPage);
        QApplication::processEvents();
        port.writes.clear();
    }
    void deliver() {
        for (const std::string& f : port.writes) {
            processor.receive(f);
        }
        port.writes.clear();
    }
    static std::array<int, 4> codes(const EqBand& b) { return {b.type, b.freq, b.gain, b.q}; }
    std::array<int, 4> processorBand() const { return codes(processor.image().bandAt(kBand1)); }
    std::array<int, 4> consoleBand() const { return codes(console.image.bandAt(kBand1)); }

    fakes::FakePort port;
    ProcessorSimulator processor;
};

TEST_F(GraphDragWindowTest, ADragIsOneUndoStepAndTheProcessorGoesBack) {
    ResponseGraph* graph = view->page(CMivoView::MusicPage)->graph();
    const PointPlace place{*graph, kPoint1};
    const std::array<int, 4> before = consoleBand();
    QUndoStack& stack = session->history().stack();
    const int steps = stack.count();

    drag(graph, place.centre(), place.offset(49, 10, -4.0), 12);
    deliver();
    EXPECT_EQ(console.image[kBand1 + kBandFreq], 59);
    EXPECT_EQ(console.image[kBand1 + kBandGain], 16);
    EXPECT_EQ(processorBand(), consoleBand());
    EXPECT_EQ(stack.count(), steps + 1);

    stack.undo();
    deliver();
    EXPECT_EQ(consoleBand(), before);
    EXPECT_EQ(processorBand(), before);
    EXPECT_EQ(view->page(CMivoView::MusicPage)->findChild<QLineEdit*>("1129")->text(), "315.00Hz");

    stack.redo();
    deliver();
    EXPECT_EQ(processor.image()[kBand1 + kBandFreq], 59);
    EXPECT_EQ(processor.image()[kBand1 + kBandGain], 16);
}

} // namespace
} // namespace mivo
