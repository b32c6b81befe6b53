// Tuning in the window: a measurement on a page's graph with its predicted result, a filter file
// previewed, applied as one undoable step and sent, and a section exported; in both languages.
#include "ConsoleFixture.h"
#include "FakeDialogs.h"
#include "PageTestKit.h"
#include "app/EditHistory.h"
#include "app/EqImportDialog.h"
#include "app/MainMenus.h"
#include "app/TuningActions.h"
#include "graph/CurveComputation.h"
#include "graph/ResponseCurveSet.h"
#include "graph/ResponseMath.h"
#include "link/fakes/LinkFakes.h"
#include "pages/ParameterPage.h"
#include "pages/ResponseGraph.h"
#include "sim/ProcessorSimulator.h"
#include "tuning/EqExport.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cmath>
#include <deque>
#include <numeric>
#include <tuple>

namespace mivo {
namespace {

using namespace layout;

// Stands in for the file and preview dialogs. Each path request takes the next queued answer
// whatever kind of file is asked for, so a test queues its paths in the order they are used; an
// empty queue also answers "cancelled".
struct FakeTuningDialogs : TuningDialogs {
    std::deque<QString> paths; // a null QString answers "cancelled"
    std::function<bool(EqImportDialog&)> onPreview = [](EqImportDialog&) { return true; };
    int previews = 0;
    std::optional<QString> path(File) override {
        if (paths.empty()) {
            return std::nullopt;
        }
        // Copied before pop_front, which destroys the element front() refers to.
        const QString p = paths.front();
        paths.pop_front();
        return p.isNull() ? std::nullopt : std::optional<QString>(p);
    }
    bool preview(QDialog& dialog) override {
        ++previews;
        // The cast is unchecked: only an EqImportDialog may be passed to preview.
        return onPreview(static_cast<EqImportDialog&>(dialog));
    }
};

// What a measurement tool exports: comments, then frequency, SPL and phase, 1/24 octave apart.
// The room sits around 80 dB with a 6 dB hump an octave either side of 100 Hz.
std::string measurementText() {
    std::string text = "* Measurement data measured by a measurement tool\n* Freq(Hz) SPL(dB) "
                       "Phase(degrees)\n";
    // Multiplying by the 24th root of two spaces the rows evenly on a logarithmic axis: 15 Hz to
    // 22 kHz is about 10.5 octaves, so 253 rows.
    for (double hz = 15.0; hz < 22000.0; hz *= std::pow(2.0, 1.0 / 24)) {
        const double octaves = std::log2(hz / 100.0);
        // 86 dB at 100 Hz, about 82.2 dB at 50 and 200 Hz, and back to 80.1 dB by 400 Hz.
        const double spl = 80.0 + 6.0 * std::exp(-octaves * octaves);
        text += std::to_string(hz) + " " + std::to_string(spl) + " 0.0\n";
    }
    return text;
}

// The measurement's colour, solid and dashed alike.
bool pink(QRgb c) {
    // The upper limit on green keeps out white and light grey, the lower limit on blue keeps out
    // plain red.
    return qRed(c) > 190 && qGreen(c) > 50 && qGreen(c) < 160 && qBlue(c) > 120;
}
// The rows of column x between top and bottom where the measurement's colour stands.
std::vector<int> pinkRows(const QImage& image, int x, int top, int bottom) {
    // Rows come out in ascending order with both ends included. Image rows count downwards, so a
    // smaller row is a higher level.
    std::vector<int> rows;
    for (int y = top; y <= bottom; ++y) {
        if (pink(image.pixel(x, y))) {
            rows.push_back(y);
        }
    }
    return rows;
}
double mean(const std::vector<int>& rows) {
    // No rows gives NaN rather than 0: EXPECT_NEAR fails on it, and the dash count below uses it
    // to recognise an empty column.
    return rows.empty()
               ? std::nan("")
               : std::accumulate(rows.begin(), rows.end(), 0.0) / static_cast<double>(rows.size());
}

// Runs the real window against a recording port and a simulated processor; frames reach the
// simulator only when a test calls deliver(). The members' order matters: actions works through
// tuningDialogs, so it is declared later and destroyed first.
class TuningWindowTest : private pagetest::TestLanguage,
                         public testkit::ConsoleFixture<>,
                         public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        build(port, testkit::Framing::InWindow);
        frame->show();
        console.image.set(kHdrFullFunction, 1);
        console.linkReady = true;
        // The simulator starts from the same image as the console, so after deliver() the two can
        // be compared whole.
        processor.setImage(console.image);
        view->RefreshAllPages();
        session->history().startAfresh();
        view->SelectPage(CMivoView::MusicPage);
        QApplication::processEvents();
        // Cleared after the events have run, so that what a test finds in port.writes was caused
        // by the test and not by the set-up.
        port.writes.clear();
        actions = std::make_unique<TuningActions>(*view, tuningDialogs);
    }
    QString file(const char* name, const std::string& text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // Opened without text translation, so line endings such as the CRLF in kFilters reach the
        // parser as written. The file is closed when f goes out of scope, before the caller uses
        // the path.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }
    // Hands the recorded frames to the simulator in the order they were written, then forgets them
    // so that a second call does not deliver them again.
    void deliver() {
        for (const std::string& f : port.writes) {
            processor.receive(f);
        }
        port.writes.clear();
    }
    ResponseGraph* graph() { return view->page(CMivoView::MusicPage)->graph(); }
    bool english() const { return GetParam() == Language::English; }

    fakes::FakePort port;
    FakeTuningDialogs tuningDialogs;
    ProcessorSimulator processor;
    std::unique_ptr<TuningActions> actions;
    QTemporaryDir dir;
};

TEST_P(TuningWindowTest, MeasurementAndItsDashedPredictionFollowAnEdit) {
    // A deep copy, since the graph repaints its buffer; the end of the test compares against it
    // pixel for pixel.
    const QImage plain = graph()->backBuffer().copy();
    tuningDialogs.paths = {file("room.txt", measurementText())};
    actions->loadMeasurement();
    ASSERT_TRUE(graph()->measurement());
    // The hump adds about 6 x sqrt(pi) = 10.6 dB-octaves over the file's 10.5 octaves, so the
    // average is near 81 dB and the offset near -81.
    EXPECT_NEAR(graph()->measurement()->offsetDb, -81.0, 1.0) << "its average brought to 0 dB";
    EXPECT_TRUE(actions->shownPageHasMeasurement());
    EXPECT_TRUE(dialogs.shown.empty());

    const PanelGeometry& g = graph()->geometry();
    // Under the legend, from 30 Hz to 15 kHz.
    const QRect area(static_cast<int>(g.x(30.0)), g.plotTop + 45,
                     static_cast<int>(g.x(15000.0) - g.x(30.0)), g.plotBottom - g.plotTop - 45);
    // With the page's equaliser flat the prediction lies on the measurement: one solid line.
    const QImage before = graph()->backBuffer().copy();
    // Counts columns holding at least one pixel of the colour. Dashes alone would leave gaps, so
    // nine tenths of the width needs the solid line.
    int drawn = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
        drawn += pinkRows(before, x, area.top(), area.bottom()).empty() ? 0 : 1;
    }
    EXPECT_GT(drawn, area.width() * 9 / 10);

    // +6 dB at 2 kHz on the music page's third band: the prediction rises by what the band adds,
    // the measurement stays.
    const std::size_t band3 = band(kMusEq, 2);
    // Type, frequency and Q are set before the flat picture is taken, so that gain is the only
    // thing that differs between flat and after.
    console.image.set(band3 + kBandType, 1);
    console.image.set(band3 + kBandFreq, 81);
    console.image.set(band3 + kBandQ, 20);
    view->RefreshAllPages();
    const QImage flat = graph()->backBuffer().copy();
    constexpr int kBeside = 84; // clear of the band points
    const double flatDb = curveDb(CurveId::Music, console.image)[kBeside];
    auto* slider = view->page(CMivoView::MusicPage)->findChild<QSlider*>("1133");
    for (int i = 0; i < 6; ++i) {
        // Stepping the slider down raises the gain; six steps end at code 36.
        slider->triggerAction(QAbstractSlider::SliderSingleStepSub);
    }
    ASSERT_EQ(console.image[band3 + kBandGain], 36);
    const QImage after = graph()->backBuffer().copy();
    // The expected shift comes from the curve computation, turned into pixels. The check that
    // follows wants more than 2 dB of it, so that the two lines stand far enough apart to be told
    // apart.
    const double rise = (curveDb(CurveId::Music, console.image)[kBeside] - flatDb) * g.pixelsPerDb;
    ASSERT_GT(rise, 2 * g.pixelsPerDb);

    const auto columnOf = [&](int index) {
        return static_cast<int>(g.x(gridFrequency(index)) + kPageXShift);
    };
    // Sorts a column's pixels after the edit by where the measurement lay before it: more than 4
    // rows higher is the prediction, the rest the measurement. With the measurement at row 200,
    // row 195 is high and row 196 is low.
    const auto split = [&](int x) {
        const double measured = mean(pinkRows(flat, x, area.top(), area.bottom()));
        const std::vector<int> rows = pinkRows(after, x, area.top(), area.bottom());
        std::vector<int> low, high;
        for (const int y : rows) {
            (y < measured - 4 ? high : low).push_back(y);
        }
        return std::tuple{measured, mean(low), mean(high)};
    };
    const auto [measured, stays, predicted] = split(columnOf(kBeside));
    EXPECT_NEAR(stays, measured, 1.5) << "the measurement stays";
    EXPECT_NEAR(measured - predicted, rise, 2.0) << "the prediction follows the edit";

    // Where the prediction stands clear of the measurement, its dashes leave columns empty.
    int on = 0, off = 0;
    for (int x = columnOf(76); x <= columnOf(86); ++x) {
        // Columns under a band point, widened by 2 pixels, are left out, since the marker there
        // would disturb the count of dashes and gaps.
        const bool nearPoint =
            std::any_of(graph()->bandPoints().begin(), graph()->bandPoints().end(),
                        [&](const ResponseGraph::BandPoint& p) {
                            return x >= p.box.left() - 2 && x <= p.box.right() + 2;
                        });
        if (!nearPoint) {
            ++(std::isnan(std::get<2>(split(x))) ? off : on);
        }
    }
    // Integer arithmetic: with 6 empty columns, at least 5 must be drawn.
    EXPECT_GT(on, 2 * off / 3) << "drawn";
    EXPECT_GT(off, 3) << "not dashed";

    // One measurement a page: another page has none, and clearing takes this one away.
    view->SelectPage(CMivoView::OutputPage);
    EXPECT_FALSE(actions->shownPageHasMeasurement());
    view->SelectPage(CMivoView::MusicPage);
    actions->clearMeasurement();
    EXPECT_FALSE(graph()->measurement());
    // deliver() was never called here, so the simulator still holds the starting image; copying it
    // back undoes the band edits, and only a leftover measurement could make the picture differ.
    console.image = processor.image();
    view->RefreshAllPages();
    EXPECT_EQ(graph()->backBuffer(), plain);
}

TEST_P(TuningWindowTest, AFileThatIsNoMeasurementIsRefusedNamingItsLine) {
    // The bad row is third counting the comment line, so the reported number must be that of the
    // file and not of the data rows.
    tuningDialogs.paths = {file("notes.txt", "* header\n20 80\nhello 3\n")};
    actions->loadMeasurement();
    EXPECT_FALSE(graph()->measurement());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains("notes.txt"));
    EXPECT_TRUE(dialogs.shown[0].text.contains("line 3")) << dialogs.shown[0].text.toStdString();
}

// Two filters on, one off and a preamp, with CRLF line ends.
constexpr const char* kFilters = "Preamp: -3.5 dB\r\n"
                                 "Filter 1: ON PK Fc 125 Hz Gain -3.5 dB Q 4.00\r\n"
                                 "Filter 2: ON PK Fc 1000 Hz Gain 6.0 dB Q 1.41\r\n"
                                 "Filter 3: OFF PK Fc 3000 Hz Gain 2.0 dB Q 1.00\r\n";

TEST_P(TuningWindowTest, ImportPreviewsAppliesAsOneStepAndUndoTakesTheProcessorBack) {
    const ParameterImage start = console.image;
    // These checks run inside importEqualiser, while the dialog exists; the count of previews
    // afterwards proves that they ran at all.
    tuningDialogs.onPreview = [&](EqImportDialog& preview) {
        EXPECT_EQ(preview.sectionBox()->currentText(), "musEq") << "the shown page's section";
        EXPECT_TRUE(preview.fit().ok());
        EXPECT_TRUE(preview.applyButton()->isEnabled());
        EXPECT_EQ(preview.bandTable()->rowCount(), 5);
        EXPECT_TRUE(preview.bandTable()->item(0, 1)->text().contains("125 Hz"));
        EXPECT_TRUE(preview.bandTable()->item(1, 1)->text().contains("1000 Hz"));
        // Index 1 is the second filter, and the table's fifth column must show the very codes the
        // fit holds.
        const tuning::BandCodes held = preview.fit().bands[1].codes;
        EXPECT_EQ(
            preview.bandTable()->item(1, 4)->text(),
            QStringLiteral("%1 %2 %3 %4").arg(held.type).arg(held.freq).arg(held.gain).arg(held.q));
        const QString figures = preview.figures()->text();
        EXPECT_TRUE(figures.contains(QString::number(preview.fit().error.maxDb, 'f', 2)));
        EXPECT_TRUE(figures.contains(QString::number(preview.fit().error.rmsDb, 'f', 2)));
        EXPECT_TRUE(figures.contains("-3.5")) << "the preamp is reported";
        EXPECT_TRUE(figures.startsWith(english() ? "Error" : "误差")) << figures.toStdString();
        EXPECT_TRUE(pagetest::hasColour(preview.graphImage(), qRgb(0, 230, 230)))
            << "the fitted curve";
        EXPECT_EQ(console.image, start) << "nothing changes before Apply";
        EXPECT_TRUE(port.writes.empty());
        return true;
    };
    tuningDialogs.paths = {file("room.txt", kFilters)};
    actions->importEqualiser();
    ASSERT_EQ(tuningDialogs.previews, 1);
    EXPECT_TRUE(dialogs.shown.empty());

    const std::size_t band2 = band(kMusEq, 1);
    EXPECT_EQ(console.image[band2 + kBandType], 1);
    EXPECT_EQ(console.image[band2 + kBandGain], 36) << "+6 dB";
    EXPECT_EQ(view->page(CMivoView::MusicPage)->findChild<QLineEdit*>("1125")->text(), "6");
    deliver();
    EXPECT_EQ(processor.image(), console.image) << "sent live";

    QUndoStack& stack = session->history().stack();
    // The stack's index points past the last command applied, so one less is the import itself.
    EXPECT_EQ(stack.text(stack.index() - 1),
              english() ? "Import equaliser into musEq" : "导入均衡到 musEq");
    // A single undo must restore the whole image, which shows that all bands went in as one
    // command. Undo and redo also write frames, hence the deliver() after each.
    stack.undo();
    deliver();
    EXPECT_EQ(console.image, start);
    EXPECT_EQ(processor.image(), start);
    stack.redo();
    deliver();
    EXPECT_EQ(processor.image()[band2 + kBandGain], 36);
}

TEST_P(TuningWindowTest, ACancelledOrRefusedImportChangesAndSendsNothing) {
    const ParameterImage start = console.image;
    tuningDialogs.onPreview = [](EqImportDialog&) { return false; };
    tuningDialogs.paths = {file("a.txt", kFilters)};
    actions->importEqualiser();

    // Three filters on, and the centre equaliser has two bands: refused, Apply off.
    std::string three = "Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1\n"
                        "Filter 2: ON PK Fc 200 Hz Gain 1 dB Q 1\n"
                        "Filter 3: ON PK Fc 400 Hz Gain 1 dB Q 1\n";
    tuningDialogs.onPreview = [](EqImportDialog& preview) {
        preview.sectionBox()->setCurrentText("outCenterEq");
        EXPECT_FALSE(preview.fit().ok());
        EXPECT_FALSE(preview.applyButton()->isEnabled());
        EXPECT_TRUE(preview.figures()->text().contains("Filter 3"))
            << preview.figures()->text().toStdString();
        // Answers as if Apply had been pressed, so the import itself must refuse a fit that is not
        // ok.
        return true;
    };
    tuningDialogs.paths = {file("b.txt", three)};
    actions->importEqualiser();

    // A line that is no filter: said, with its line, before any preview.
    tuningDialogs.paths = {file("c.txt", "Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1\nbogus\n")};
    actions->importEqualiser();
    // The cancelled and the refused import each opened a preview, the unreadable file none. The
    // one message is for that file; the refused fit was explained inside the dialog.
    EXPECT_EQ(tuningDialogs.previews, 2);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains("line 2")) << dialogs.shown[0].text.toStdString();

    EXPECT_EQ(console.image, start);
    EXPECT_TRUE(port.writes.empty());
    // count() includes undone commands, so zero means nothing was ever pushed.
    EXPECT_EQ(session->history().stack().count(), 0);
}

TEST_P(TuningWindowTest, ExportWritesTheSectionAndTheMenusOfferTheItems) {
    const QString path = dir.filePath("music.txt");
    tuningDialogs.paths = {path};
    actions->exportEqualiser(*tuning::findEqSection("musEq"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The expected text comes from the same exporter, so this checks the section chosen and the
    // bytes written, not the format.
    EXPECT_EQ(f.readAll().toStdString(),
              tuning::exportEqualizerApo(*tuning::findEqSection("musEq"), console.image));

    // Written to a folder that is not there: said, and nothing else happens.
    tuningDialogs.paths = {dir.filePath("missing/music.txt")};
    actions->exportEqualiser(*tuning::findEqSection("musEq"));
    // One message in total also shows that the first export raised none.
    EXPECT_EQ(dialogs.shown.size(), 1u);

    auto* menus = frame->findChild<MainMenus*>();
    ASSERT_NE(menus, nullptr);
    EXPECT_NE(menus->action("actionImportEq"), nullptr);
    EXPECT_NE(menus->action("actionMeasurement"), nullptr);
    EXPECT_NE(menus->action("actionClearMeasurement"), nullptr);
    auto* exportMenu = frame->findChild<QMenu*>("menuExportEq");
    ASSERT_NE(exportMenu, nullptr);
    EXPECT_EQ(exportMenu->actions().size(), 8);
    EXPECT_EQ(exportMenu->title(), english() ? "E&xport equaliser" : "导出均衡(&X)");
}

// Every TEST_P above runs once for each language, which english() reads back through GetParam().
INSTANTIATE_TEST_SUITE_P(BothLanguages, TuningWindowTest, pagetest::bothLanguages(),
                         pagetest::languageName);

} // namespace
} // namespace mivo
