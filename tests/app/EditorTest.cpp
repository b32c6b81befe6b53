// The window as an editor: undo and redo through the edit rules, change marks and title, the
// menu items, asking before changes are lost, and the compare window.
#include "ConsoleFixture.h"
#include "PageTestKit.h"
#include "app/CompareWindow.h"
#include "app/EditHistory.h"
#include "app/FilePaths.h"
#include "app/HistoryWindow.h"
#include "app/Language.h"
#include "app/LocalTime.h"
#include "app/MainMenus.h"
#include "edit/ImageDifference.h"
#include "link/fakes/LinkFakes.h"
#include "model/FieldTable.h"
#include "pages/ChangeMarks.h"
#include "pages/FieldTitles.h"
#include "pages/PageControls.h"
#include "pages/ParameterPage.h"
#include "pages/ResponseGraph.h"
#include "presets/PresetFile.h"
#include "render/ResponseGraphPainter.h"
#include "sim/ProcessorSimulator.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace mivo {
namespace {

using namespace layout;
using fakes::FakeDialogs;
using fakes::FakePort;

// Dialog answers for the questions the editor asks.
class EditorDialogs : public FakeDialogs {
public:
    // Each question takes the answer at the front of its queue, so a test lists its answers in the
    // order in which the questions will come up.
    std::deque<Unsaved> unsavedAnswers;
    int unsavedAsked = 0;
    std::deque<bool> writeAnswers;
    int writeAsked = 0;

    // With no answer queued the reply is Cancel, so a question the test did not expect stops the
    // action instead of losing changes. The counter rises either way.
    Unsaved askUnsaved(bool) override {
        ++unsavedAsked;
        if (unsavedAnswers.empty()) {
            return Unsaved::Cancel;
        }
        const Unsaved answer = unsavedAnswers.front();
        unsavedAnswers.pop_front();
        return answer;
    }
    // An unexpected question is answered with no, so nothing is written unless the test has asked
    // for it.
    bool confirmWrite(const QString&) override {
        ++writeAsked;
        if (writeAnswers.empty()) {
            return false;
        }
        const bool answer = writeAnswers.front();
        writeAnswers.pop_front();
        return answer;
    }
};

// What a page shows: every box's text and state, every fader's position, every button's
// caption, by control id.
std::map<QString, QString> pageState(const QWidget* page) {
    // Keyed by object name, which is the control's id as text. Two maps can then be compared
    // whole, and a failure prints the control that differs.
    std::map<QString, QString> state;
    for (const auto* edit : page->findChildren<QLineEdit*>()) {
        // The enabled state becomes part of the text, so a box that is greyed or freed without a
        // change of text still makes the maps differ.
        state[edit->objectName()] = edit->text() + (edit->isEnabled() ? "" : " (off)");
    }
    for (const auto* slider : page->findChildren<QSlider*>()) {
        // Takes the handle's position as shown, which can differ from the slider's value while it
        // is being dragged without tracking.
        state[slider->objectName()] = QString::number(slider->sliderPosition());
    }
    for (const auto* button : page->findChildren<QPushButton*>()) {
        state[button->objectName()] = button->text() + (button->isEnabled() ? "" : " (off)");
    }
    return state;
}

// Runs the whole window over a recording port and a simulated processor. Frames the console sends
// stay in the port until deliver() hands them on, so a test can look at the traffic first and at
// its effect on the processor afterwards.
class EditorTest : public testkit::ConsoleFixture<EditorDialogs> {
public:
    // Test mode moves Qt's standard paths to a separate place, so settings and recent files of the
    // person running the tests stay untouched. It has to be switched on before the console is
    // built.
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        build(port, testkit::Framing::InWindow);
        frame->show();
        QApplication::processEvents();
    }

    // A linked console that has just read `image` from the processor.
    void readFromProcessor(const ParameterImage& image) {
        // Both sides get the same image, so any later difference comes from the test. The history
        // starts afresh after the image is in place, which makes that image the reference, and the
        // port is emptied last so that frames from the refresh are not counted as an edit's.
        console.image = image;
        console.linkReady = true;
        processor.setImage(image);
        view->RefreshAllPages();
        session->history().startAfresh();
        port.writes.clear();
    }
    // Hands what the console sent since the last call to the processor.
    std::vector<std::string> deliver() {
        // Takes the frames out before passing them on, so each is delivered once. The clear() is
        // needed because a moved-from vector is only promised to be valid, not empty.
        std::vector<std::string> frames = std::move(port.writes);
        port.writes.clear();
        for (const std::string& f : frames) {
            processor.receive(f);
        }
        return frames;
    }
    template <typename T> T* control(int page, int id) {
        // Gives null when the page has no control of that type with that id. The callers
        // dereference the result directly, so type and id must match.
        return view->page(page)->findChild<T*>(QString::number(id));
    }
    void pressArrow(int page, int id, int delta) {
        // Only the sign of the delta counts: a negative one clicks the upper button and any other
        // the lower, one step per call.
        auto* arrows = control<SpinArrows>(page, id);
        QTest::mouseClick(delta < 0 ? arrows->upButton() : arrows->downButton(), Qt::LeftButton);
    }
    QAction* action(const char* name) { return frame->findChild<QAction*>(name); }
    // The ids come in the order of the marked boxes. A test that compares more than one has to
    // sort them first.
    std::vector<std::string> markedIds(int page) {
        std::vector<std::string> ids;
        for (QWidget* box : view->page(page)->changeMarks().markedBoxes()) {
            ids.push_back(box->objectName().toStdString());
        }
        return ids;
    }

    // These members are destroyed before those of the base class, so the console, which refers to
    // the port, must be gone by then. The base's TearDown() sees to that, and an override here
    // would have to call it.
    FakePort port;
    ProcessorSimulator processor;
    QTemporaryDir dir;
};

// One edit of each kind of control, from a setting that lets it show its ties.
struct UndoCase {
    // The start function alters an image of defaults before it is loaded, and the edit then works
    // the real control, so the change goes through the same rules as a user's.
    const char* kind;
    int page;
    std::function<void(ParameterImage&)> start;
    std::function<void(EditorTest&)> edit;
};

// The parameter is an index into undoCases() rather than the case itself, which holds functions
// and would print badly as a test parameter.
class UndoRedo : public EditorTest, public ::testing::WithParamInterface<int> {};

// A static inside a function, because the suite below asks for its size while globals are still
// being set up. It is built on the first call, whatever the order.
const std::vector<UndoCase>& undoCases() {
    static const std::vector<UndoCase> cases = {
        {"fader", CMivoView::MicPage, [](ParameterImage&) {},
         [](EditorTest& t) {
             // Moves the fader by one step as an arrow key would, which also emits the signals
             // that setting a value from code would leave out in part.
             t.control<QSlider>(CMivoView::MicPage, 1096)
                 ->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         }},
        {"spin value", CMivoView::MicPage, [](ParameterImage&) {},
         [](EditorTest& t) { t.pressArrow(CMivoView::MicPage, 1168, SpinArrows::kUp); }},
        {"band type button", CMivoView::MusicPage,
         [](ParameterImage& image) { image.set(layout::kHdrFullFunction, 1); },
         [](EditorTest& t) {
             // Clicks the first push button found on the page, so the page must have at least one.
             QTest::mouseClick(
                 t.view->page(CMivoView::MusicPage)->findChildren<QPushButton*>().front(),
                 Qt::LeftButton);
         }},
        {"two-state control", CMivoView::OutputPage, [](ParameterImage&) {},
         [](EditorTest& t) { t.pressArrow(CMivoView::OutputPage, 1080, SpinArrows::kUp); }},
        {"group-linked band", CMivoView::MicPage,
         [](ParameterImage& image) { image.set(kMicGroupLink, 1); },
         [](EditorTest& t) {
             t.control<QSlider>(CMivoView::MicPage, 1110)
                 ->triggerAction(QAbstractSlider::SliderSingleStepSub);
         }},
        {"maximum pulling the main level down", CMivoView::MicPage,
         [](ParameterImage& image) {
             // Both levels start at 40, so lowering the maximum has to take the main level with
             // it. One press changes two fields, and one undo must bring both back.
             image.set(kMicMaxLevel, 40);
             image.set(kMicMainLevel, 40);
         },
         [](EditorTest& t) { t.pressArrow(CMivoView::MicPage, 1164, SpinArrows::kDown); }},
        {"effect mode", CMivoView::EffectPage, [](ParameterImage&) {},
         [](EditorTest& t) { t.pressArrow(CMivoView::EffectPage, 1109, SpinArrows::kUp); }},
    };
    return cases;
}

// Follows one edit through three places: the console's image, the controls and graph on the page,
// and the processor. Each is recorded before and after the edit, and then undo must give the first
// record and redo the second.
TEST_P(UndoRedo, UndoRestoresImageControlsAndProcessorRedoRepeatsTheEdit) {
    const UndoCase& c = undoCases()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(c.kind);
    ParameterImage start;
    start.ResetToDefaults();
    c.start(start);
    readFromProcessor(start);
    view->SelectPage(c.page);
    QApplication::processEvents();
    // Taken once the page is selected and its events are handled, so later differences come from
    // the edit and not from the page being laid out.
    const auto shownBefore = pageState(view->page(c.page));
    const QImage graphBefore = view->page(c.page)->graph()->backBuffer();

    c.edit(*this);
    const ParameterImage edited = console.image;
    // An edit that did nothing would let all the comparisons below pass without testing anything.
    ASSERT_NE(edited, start) << "the edit changed nothing";
    const auto shownEdited = pageState(view->page(c.page));
    // Keeps the frames for the redo comparison and brings the processor up to date in the same
    // call.
    const std::vector<std::string> editFrames = deliver();
    const ParameterImage processorEdited = processor.image();
    ASSERT_TRUE(action("actionUndo")->isEnabled());

    action("actionUndo")->trigger();
    EXPECT_EQ(console.image, start);
    EXPECT_EQ(pageState(view->page(c.page)), shownBefore);
    // Compares the drawn pixels, so a curve left over from the edit shows even when the numbers in
    // the boxes are right again.
    EXPECT_EQ(view->page(c.page)->graph()->backBuffer(), graphBefore);
    // The processor only learns of the undo through the frames it sent. Without delivering them it
    // would still hold the edited setting.
    deliver();
    EXPECT_EQ(processor.image(), start) << "the processor holds the setting before the edit";
    // One undo leaves the stack at its start, so the edit was recorded as a single step, even
    // where it changed several fields.
    EXPECT_FALSE(action("actionUndo")->isEnabled());

    action("actionRedo")->trigger();
    EXPECT_EQ(console.image, edited);
    EXPECT_EQ(pageState(view->page(c.page)), shownEdited);
    // Redo must send the very frames of the edit, in the same order and number.
    EXPECT_EQ(deliver(), editFrames);
    EXPECT_EQ(processor.image(), processorEdited);
}

INSTANTIATE_TEST_SUITE_P(Controls, UndoRedo,
                         ::testing::Range(0, static_cast<int>(undoCases().size())));

// Five fader steps follow each other quickly and merge into one step. The press on another control
// cannot join them, so the stack counts 2 and not 6.
TEST_F(EditorTest, StepsOfOneControlWithinThePauseMergeOthersDoNot) {
    ParameterImage start;
    start.ResetToDefaults();
    readFromProcessor(start);
    view->SelectPage(CMivoView::MicPage);
    auto* fader = control<QSlider>(CMivoView::MicPage, 1096);
    for (int i = 0; i < 5; ++i) {
        fader->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    pressArrow(CMivoView::MicPage, 1168, SpinArrows::kUp);
    QUndoStack& stack = session->history().stack();
    EXPECT_EQ(stack.count(), 2) << "a drag is one step, the other control another";

    stack.undo();
    stack.undo();
    EXPECT_EQ(console.image, start);

    // Past the pause, the same control starts a new step.
    session->history().setMergePauseMs(0);
    // Both earlier steps have been undone, and pushing a new one discards them. The count of 2
    // below is therefore made up of the two new steps alone.
    fader->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // With the pause set to 0, a few milliseconds are enough to put the next step past it.
    QTest::qWait(5);
    fader->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(stack.count(), 2);
}

// Goes from an edit to a loaded file, back by undo, and then through a new read, checking after
// each what can still be undone and what the title compares against.
TEST_F(EditorTest, LoadingAPresetIsOneStepAndAReadStartsANewHistory) {
    ParameterImage start;
    start.ResetToDefaults();
    readFromProcessor(start);
    console.linkReady = false;
    pressArrow(CMivoView::MicPage, 1168, SpinArrows::kUp);
    const ParameterImage edited = console.image;

    // A preset file is the image's 204 bytes as they stand, so writing at a field's offset sets
    // that field. All others are zero here.
    QByteArray bytes(204, '\0');
    bytes[kMicMainLevel] = 12;
    QFile file(dir.filePath("p.cfg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // The arrow press left an unsaved change, so opening a file asks first. Discard lets the load
    // go on, and the file dialog then takes its own answer.
    dialogs.unsavedAnswers = {Dialogs::Unsaved::Discard};
    dialogs.openAnswers = {dir.filePath("p.cfg")};
    action("actionOpenPreset")->trigger();
    EXPECT_EQ(dialogs.unsavedAsked, 1) << "the edit was neither saved nor written";
    EXPECT_EQ(console.image[kMicMainLevel], 12);
    EXPECT_TRUE(port.writes.empty()) << "loading sends nothing";
    EXPECT_EQ(session->presetFile(), dir.filePath("p.cfg"));

    action("actionUndo")->trigger();
    // The load was one step on top of the edit, so a single undo returns to the edited image and
    // not to the defaults.
    EXPECT_EQ(console.image, edited);
    EXPECT_TRUE(port.writes.empty());
    // Undo moves the image but not the reference. The image now differs from the file just loaded,
    // and that is what the star shows.
    EXPECT_TRUE(frame->windowTitle().endsWith("*")) << "the file is the reference now";

    readFromProcessor(start);
    // The steps from before the read describe changes to an image that is gone, so they must not
    // be reachable any more.
    EXPECT_FALSE(session->history().stack().canUndo());
    EXPECT_FALSE(action("actionUndo")->isEnabled());
}

// Marks, page button and title star all come from comparing the image with its reference. Undo
// clears them by bringing the image back, and saving clears them by moving the reference to the
// image.
TEST_F(EditorTest, MarksAndTitleFollowTheReference) {
    ParameterImage start;
    start.ResetToDefaults();
    // Both at 40, so that lowering the maximum also lowers the main level and two boxes are marked
    // by one press.
    start.set(kMicMaxLevel, 40);
    start.set(kMicMainLevel, 40);
    readFromProcessor(start);
    const QString title = frame->windowTitle();
    EXPECT_FALSE(title.endsWith("*"));
    for (int p = 0; p < CMivoView::kPageCount; ++p) {
        EXPECT_TRUE(markedIds(p).empty()) << p;
        EXPECT_FALSE(view->pageButtonMarked(p)) << p;
    }

    view->SelectPage(CMivoView::MicPage);
    pressArrow(CMivoView::MicPage, 1164, SpinArrows::kDown); // the maximum, below the main level
    start.set(kMicMainLevel, start[kMicMaxLevel]);
    std::vector<std::string> marked = markedIds(CMivoView::MicPage);
    // The order of the marked boxes is not part of the check. As text, "1093" sorts before "1162".
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, (std::vector<std::string>{"1093", "1162"}))
        << "the maximum and the main level it pulled";
    EXPECT_TRUE(view->pageButtonMarked(CMivoView::MicPage));
    EXPECT_FALSE(view->pageButtonMarked(CMivoView::EffectPage));
    EXPECT_EQ(frame->windowTitle(), title + "*");
    // The mark is a widget of its own on the page, so its presence and its visibility are checked
    // apart from the list of boxes.
    const auto* mark = view->page(CMivoView::MicPage)->findChild<ChangeMark*>();
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());

    action("actionUndo")->trigger();
    EXPECT_TRUE(markedIds(CMivoView::MicPage).empty());
    EXPECT_FALSE(view->pageButtonMarked(CMivoView::MicPage));
    EXPECT_EQ(frame->windowTitle(), title);

    action("actionRedo")->trigger();
    EXPECT_EQ(markedIds(CMivoView::MicPage).size(), 2u);
    // No preset is open yet, so saving asks for a name and takes this answer.
    dialogs.saveAnswers = {dir.filePath("saved.cfg")};
    action("actionSavePreset")->trigger();
    EXPECT_TRUE(markedIds(CMivoView::MicPage).empty());
    EXPECT_FALSE(view->pageButtonMarked(CMivoView::MicPage));
    // The title loses its star but does not take up the file's name, which goes to the status bar.
    EXPECT_EQ(frame->windowTitle(), title);
    EXPECT_EQ(frame->findChild<QLabel*>("statusPreset")->text().contains("saved.cfg"), true);
}

// A refused file leaves the open preset, the status bar and the recent list as they were, and
// the refusal says which file and why.
TEST_F(EditorTest, ARefusedFileBecomesNeitherTheOpenPresetNorARecentOne) {
    ParameterImage good;
    good.ResetToDefaults();
    QFile file(dir.filePath("good.cfg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Writes the 204 bytes of the image unchanged, which is all that a valid preset file contains.
    file.write(reinterpret_cast<const char*>(good.bytes().data()), 204);
    file.close();
    dialogs.openAnswers = {dir.filePath("good.cfg")};
    action("actionOpenPreset")->trigger();
    ASSERT_EQ(session->presetFile(), dir.filePath("good.cfg"));
    // Refused files must add no step to this count, since undoing such a step would change
    // nothing.
    const int steps = session->history().stack().count();

    // It is the size that rules these out, not the extension: "renamed.cfg" is one byte longer
    // than the 204 of a preset, and the empty file has none.
    const struct {
        const char* name;
        int size;
    } refused[] = {{"notes.txt", 1234}, {"renamed.cfg", 205}, {"empty.cfg", 0}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        QFile bad(dir.filePath(r.name));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray(r.size, 'x'));
        bad.close();
        // Emptied for each file, so that the single message counted below belongs to this refusal.
        dialogs.shown.clear();
        dialogs.openAnswers = {bad.fileName()};
        action("actionOpenPreset")->trigger();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, "The File is invalid...!");
        const QString why = dialogs.shown[0].informative;
        EXPECT_TRUE(why.contains(r.name)) << why.toStdString();
        // The message gives the real size in bytes, for example "205 字节", in the Chinese texts the
        // console uses here.
        EXPECT_TRUE(why.contains(QString::number(r.size) + " 字节")) << why.toStdString();
        EXPECT_EQ(session->presetFile().toStdString(), dir.filePath("good.cfg").toStdString());
        EXPECT_TRUE(frame->findChild<QLabel*>("statusPreset")->text().contains("good.cfg"));
        EXPECT_FALSE(frame->menus()->recent().contains(bad.fileName()));
        EXPECT_EQ(session->history().stack().count(), steps) << "nothing was loaded to take back";
        EXPECT_FALSE(frame->windowTitle().endsWith("*"));
    }
}

// Menu items are found by object name, so these names are relied on by the tests and have to
// survive a change of caption or language.
TEST_F(EditorTest, MenuItemsFollowTheButtonsAndCarryTheirNames) {
    for (const char* name : {"actionOpenPreset", "actionSavePreset", "actionQuit", "actionUndo",
                             "actionRedo", "actionRead", "actionWrite", "actionDisconnect",
                             "actionHistory", "actionCompare", "actionAbout"}) {
        const QAction* a = action(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->text().contains('&')) << name << ": a mnemonic";
    }
    // Compared with Qt's standard keys, which differ between platforms, and not with fixed ones.
    EXPECT_EQ(action("actionUndo")->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(action("actionOpenPreset")->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_FALSE(action("actionDisconnect")->isEnabled());
    EXPECT_TRUE(action("actionRead")->isEnabled());
    EXPECT_FALSE(action("actionUndo")->isEnabled());
    // Menu bar and status bar are added to the window's height and must not take anything away
    // from the area the pages are laid out in.
    EXPECT_EQ(frame->height() - frame->menuBar()->height() - frame->statusBar()->height(),
              CMainFrame::kClientHeight);

    // A read that finds no port comes back at once; the menu followed the buttons meanwhile.
    port.existing = {1};
    // The port can be opened, but nothing answers on it, so the read stays under way long enough
    // for the disabled items to be seen.
    port.openable = {1};
    action("actionRead")->trigger();
    EXPECT_FALSE(action("actionRead")->isEnabled());
    EXPECT_FALSE(action("actionOpenPreset")->isEnabled());
    // Runs the event loop until the read has given up and the items come back, for three seconds
    // at the most.
    QTRY_VERIFY_WITH_TIMEOUT(action("actionRead")->isEnabled(), 3000);
}

TEST_F(EditorTest, WriteWhileNotLinkedAsksFirst) {
    port.existing = {1};
    port.openable = {1};
    // The user declines. The fake port records its calls, so an empty list shows that the question
    // came before anything was opened.
    dialogs.writeAnswers = {false};
    action("actionWrite")->trigger();
    EXPECT_EQ(dialogs.writeAsked, 1);
    EXPECT_TRUE(port.calls.empty()) << "declined: no port is touched";
}

TEST_F(EditorTest, ClosingWithChangesAsksAndCancelKeepsTheWindow) {
    pressArrow(CMivoView::MicPage, 1168, SpinArrows::kUp);
    // Two answers for two attempts to close: the first keeps the window, the second saves and lets
    // it go.
    dialogs.unsavedAnswers = {Dialogs::Unsaved::Cancel, Dialogs::Unsaved::Save};
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    // No preset is open, so choosing Save leads to the file dialog, which takes this name.
    dialogs.saveAnswers = {dir.filePath("kept.cfg")};
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(QFile::exists(dir.filePath("kept.cfg")));
    EXPECT_EQ(dialogs.unsavedAsked, 2);
}

// Lists a file's differences from the console, takes them all over, and undoes that. The table is
// filled from the comparison each time, so it empties and fills again without being told to.
TEST_F(EditorTest, CompareListsTheDifferencesAndTakesThemAsOneStep) {
    ParameterImage start;
    start.ResetToDefaults();
    readFromProcessor(start);

    ParameterImage other = start;
    // Three fields on different pages, one of them inside an equaliser band, whose offset is the
    // band's start plus that of its gain.
    other.set(kMicLimiter, 20);
    other.set(band(kMusEq, 2) + kBandGain, 4);
    other.set(kOutBassPhase, 1);
    QByteArray bytes(reinterpret_cast<const char*>(other.bytes().data()), 204);
    QFile file(dir.filePath("other.cfg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    CompareWindow compare(*session, frame);
    ASSERT_TRUE(compare.comparePresetFile(dir.filePath("other.cfg")));
    QTableWidget* table = compare.findChild<QTableWidget*>("compareTable");
    ASSERT_NE(table, nullptr);
    std::set<std::string> names;
    for (int row = 0; row < table->rowCount(); ++row) {
        // Column 1 holds the field's name. A set is enough, as the order of the rows is not
        // checked here.
        names.insert(table->item(row, 1)->text().toStdString());
    }
    EXPECT_EQ(names, (std::set<std::string>{fieldAt(kMicLimiter).name,
                                            fieldAt(band(kMusEq, 2) + kBandGain).name,
                                            fieldAt(kOutBassPhase).name}));
    // Values as the pages show them.
    const auto row =
        std::find(compare.listedOffsets().begin(), compare.listedOffsets().end(), kOutBassPhase) -
        compare.listedOffsets().begin();
    // Column 2 shows the console's value and column 3 the file's. A phase of 1 reads as "Reverse"
    // and not as a number.
    EXPECT_EQ(table->item(static_cast<int>(row), 2)->text(), "Normal");
    EXPECT_EQ(table->item(static_cast<int>(row), 3)->text(), "Reverse");

    table->selectAll();
    compare.takeSelected();
    // With every row taken, the console equals the file in all fields, also those that were not
    // listed because they agreed already.
    EXPECT_EQ(console.image, other);
    EXPECT_EQ(table->rowCount(), 0) << "the table follows the console";
    deliver();
    // Names each field the processor did not get, which says more than two whole images found
    // unequal.
    for (const std::size_t at : differingFields(processor.image(), other)) {
        ADD_FAILURE() << fieldAt(at).name << " was not sent";
    }
    // Three fields were changed, but they were taken together and are undone together.
    EXPECT_EQ(session->history().stack().count(), 1);

    action("actionUndo")->trigger();
    EXPECT_EQ(console.image, start);
    EXPECT_EQ(table->rowCount(), 3);
    deliver();
    EXPECT_EQ(processor.image(), start);
}

// Two snapshots differ in one field, kMusLimiter. The older one is opened into the console and the
// newer one compared with it, so that field alone must be listed at the end.
TEST_F(EditorTest, HistoryListsTheSnapshotsOpensOneAsAPresetAndComparesAnother) {
    const SnapshotStore store(dir.filePath("history").toStdString());
    ParameterImage read;
    read.ResetToDefaults();
    read.set(kMicLimiter, 20);
    ParameterImage written = read;
    written.set(kMusLimiter, 20);
    // One fixed moment for all saves, so the distances between them are exact and the order of the
    // rows does not hang on how fast the test runs.
    const auto now = std::chrono::system_clock::now();
    ASSERT_TRUE(
        store.save("/dev/ttyUSB0", SnapshotKind::Read, read, now - std::chrono::hours(1)).ok);
    ASSERT_TRUE(store.save("/dev/ttyUSB0", SnapshotKind::Write, written, now).ok);
    // The same image under another port. It must not count as a repeat of the one above, nor show
    // in the first port's list.
    ASSERT_TRUE(store.save("/dev/ttyUSB1", SnapshotKind::Read, written, now).ok);
    // Found again as written: listed once, with when it was found.
    const SnapshotSaved seen =
        store.save("/dev/ttyUSB0", SnapshotKind::Read, written, now + std::chrono::minutes(15));
    ASSERT_TRUE(seen.repeated);

    HistoryWindow history(*session, store, "/dev/ttyUSB0", frame);
    ASSERT_EQ(history.table()->rowCount(), 2) << "the other port's snapshot is not listed";
    // Column 0 has the time of saving, column 1 the kind and column 2 the time last seen. Finding
    // the image again by a read leaves the kind as it was first recorded, a write.
    EXPECT_EQ(history.table()->item(0, 1)->text(), "写入设备") << "newest first";
    EXPECT_EQ(history.table()->item(1, 1)->text(), "从设备读取");
    EXPECT_EQ(history.table()->item(0, 2)->text(),
              localTimeText(store.list("/dev/ttyUSB0")[0].lastSeen));
    // The image was saved at one time and found again fifteen minutes later, so the two columns
    // must differ.
    EXPECT_NE(history.table()->item(0, 2)->text(), history.table()->item(0, 0)->text());

    // The newest comes first, so row 1 is the read from an hour earlier.
    history.table()->selectRow(1);
    history.openSelected();
    EXPECT_EQ(console.image, read);
    EXPECT_FALSE(frame->windowTitle().endsWith("*")) << "opened as a preset: the new reference";
    EXPECT_EQ(session->history().stack().count(), 1);

    // The history window only asks for a comparison and hands over the snapshot's path in the
    // signal. The test then opens the compare window with it.
    QSignalSpy compare(&history, &HistoryWindow::compareRequested);
    history.table()->selectRow(0);
    history.findChild<QPushButton*>("historyCompare")->click();
    ASSERT_EQ(compare.count(), 1);
    CompareWindow window(*session, frame);
    ASSERT_TRUE(window.comparePresetFile(compare.at(0).at(0).toString(), "snapshot"));
    EXPECT_EQ(window.listedOffsets(), (std::vector<std::size_t>{kMusLimiter}));
}

// The store keeps its times in UTC as text, while the window shows them converted, so neither cell
// nor heading may speak of UTC.
TEST_F(EditorTest, HistoryShowsLocalTimesAndOpensARowOnDoubleClick) {
    const SnapshotStore store(dir.filePath("history").toStdString());
    ParameterImage read;
    read.ResetToDefaults();
    read.set(kMicLimiter, 20);
    ASSERT_TRUE(store.save("/dev/ttyUSB0", SnapshotKind::Read, read).ok);
    HistoryWindow history(*session, store, "/dev/ttyUSB0", frame);
    const std::string utc = store.list("/dev/ttyUSB0").at(0).time;
    EXPECT_EQ(history.table()->item(0, 0)->text(), localTimeText(utc));
    EXPECT_FALSE(history.table()->horizontalHeaderItem(0)->text().contains("UTC"));
    history.show();
    // The window has to be on screen before the row's rectangle is read, since the table is laid
    // out by then and the clicks land where the row is.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&history));
    // Item rectangles are given in the viewport's coordinates, so the mouse events go to the
    // viewport and not to the table around it.
    QWidget* cells = history.table()->viewport();
    const QRect row = history.table()->visualItemRect(history.table()->item(0, 1));
    // No row was selected by the test, yet the button can already be used.
    ASSERT_TRUE(history.findChild<QPushButton*>("historyOpen")->isEnabled());
    // As a user does it: the first click's press, then the double-click.
    QTest::mouseClick(cells, Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(cells, Qt::LeftButton, {}, row.center());
    EXPECT_EQ(console.image, read);
}

// Save goes to the preset that is open; Save As and the page's button always ask.
TEST_F(EditorTest, SaveWritesTheOpenPresetSaveAsAsks) {
    // The preset is written and opened first, because Save without a dialog needs a file that was
    // opened as a preset.
    const QString opened = dir.filePath("opened.cfg");
    ParameterImage image;
    image.ResetToDefaults();
    ASSERT_TRUE(savePreset(filePath(opened), image).ok());
    dialogs.openAnswers = {opened};
    session->OpenPreset();
    ASSERT_EQ(session->presetFile(), opened);
    EXPECT_EQ(action("actionSavePreset")->shortcut(), QKeySequence(QKeySequence::Save));
    EXPECT_EQ(action("actionSavePresetAs")->shortcut(), QKeySequence("Ctrl+Shift+S"));

    pressArrow(CMivoView::MicPage, 1167, SpinArrows::kUp);
    const ParameterImage edited = console.image;
    action("actionSavePreset")->trigger();
    EXPECT_TRUE(dialogs.saveAnswers.empty());
    // Read back from the disk, so the check is on what the file holds and not on what the session
    // believes it saved.
    ParameterImage onDisk;
    ASSERT_TRUE(loadPreset(filePath(opened), onDisk).ok());
    EXPECT_EQ(onDisk, edited) << "saved over the open preset, without asking";
    EXPECT_FALSE(frame->windowTitle().endsWith("*"));

    const QString other = dir.filePath("other.cfg");
    dialogs.saveAnswers = {other};
    action("actionSavePresetAs")->trigger();
    // The answer was used up, which is how these tests see that a file dialog was shown.
    EXPECT_TRUE(dialogs.saveAnswers.empty()) << "Save As asked for the name";
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_EQ(session->presetFile(), other) << "the new name is the open preset now";

    // An empty name stands for a cancelled dialog. The click must use it up even though a preset
    // is open that Save could write to.
    dialogs.saveAnswers = {QString()}; // cancelled
    view->commandButton(button::kSavePreset)->click();
    EXPECT_TRUE(dialogs.saveAnswers.empty()) << "the page's button keeps its dialog";
}

// A snapshot opened from the history, or a file refused as a preset, is never saved over.
TEST_F(EditorTest, SaveAsksWhenTheOpenFileIsNoPresetToSaveOver) {
    const QString text = dir.filePath("notes.cfg");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Far short of 204 bytes, so it is refused as a preset despite its .cfg name.
    file.write("not a preset\n");
    file.close();
    dialogs.openAnswers = {text};
    session->OpenPreset();
    // A cancelled answer is queued. That it is gone afterwards shows the question was asked, and
    // cancelling leaves the disk as it was.
    dialogs.saveAnswers = {QString()};
    action("actionSavePreset")->trigger();
    EXPECT_TRUE(dialogs.saveAnswers.empty()) << "asked for a name";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The refused file still has its own text, so saving did not take it for the open preset.
    EXPECT_EQ(file.readAll(), QByteArray("not a preset\n"));
    file.close();

    ParameterImage snapshot;
    snapshot.ResetToDefaults();
    const QString kept = dir.filePath("snapshot.cfg");
    ASSERT_TRUE(savePreset(filePath(kept), snapshot).ok());
    // Loaded with its path but not through OpenPreset(), which is the difference that matters: the
    // path is a label here and not a place to save to.
    session->loadImage(snapshot, kept);
    pressArrow(CMivoView::MicPage, 1167, SpinArrows::kUp);
    dialogs.saveAnswers = {QString()};
    dialogs.unsavedAnswers = {};
    action("actionSavePreset")->trigger();
    EXPECT_TRUE(dialogs.saveAnswers.empty()) << "asked for a name";
    ParameterImage onDisk;
    ASSERT_TRUE(loadPreset(filePath(kept), onDisk).ok());
    // The arrow press changed the console's image, so a save over the snapshot would show as a
    // difference.
    EXPECT_EQ(onDisk, snapshot);
}

TEST_F(EditorTest, CompareDrawsBothSettingsOnTheChosenPage) {
    ParameterImage other;
    other.ResetToDefaults();
    CompareWindow compare(*session, frame);
    compare.compareWith(other, "same");
    compare.selectPage(GraphPage::Music);
    // A copy of the picture. QImage detaches when it is painted on, so the copy keeps the first
    // curves while the graph draws the next.
    const QImage same = compare.graph()->backBuffer();
    other.set(band(kMusEq, 2) + kBandGain, 0); // -12 dB: the dashed curve dips
    compare.compareWith(other, "other");
    // New settings must not turn the graph back to another page, or the two pictures would not be
    // of the same curves.
    EXPECT_EQ(compare.graph()->page(), GraphPage::Music);
    EXPECT_NE(compare.graph()->backBuffer(), same);
}

// Covers the blocks from the CJK radicals to the unified ideographs and the full-width forms, so
// "话" (U+8BDD) counts and so does a full-width comma (U+FF0C). Characters outside the basic plane
// come as surrogates and are not recognised.
bool hasCjk(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF);
    });
}

class EditorTexts : public ::testing::TestWithParam<Language> {};

// Menus, status bar and the compare window in either language: every text translated (no
// Chinese left in English, Chinese kept in Chinese), every menu item with its mnemonic, and
// every caption fitting its button.
TEST_P(EditorTexts, MenusStatusAndCompareReadInTheLanguage) {
    // The language is set before the window is built, because captions are made while it is being
    // put together.
    const LanguageScope scope(GetParam());
    const bool english = GetParam() == Language::English;
    ConsoleState console;
    FakePort port;
    FakeDialogs dialogs;
    // Built by hand and not by the fixture, whose SetUp() would build the window before the
    // language is set. The window is declared last and so goes first, before the port and state it
    // refers to.
    const auto window = testkit::buildOn(console, port, dialogs, testkit::Framing::InWindow);
    CMivoView* view = &window->view();
    ConsoleSession* session = &window->session();
    CMainFrame& frame = *window->frame();
    frame.show();
    view->page(CMivoView::MicPage)
        ->findChild<QSlider*>("1096")
        ->triggerAction(QAbstractSlider::SliderSingleStepAdd); // the change texts too
    CompareWindow compare(*session, &frame);
    ParameterImage other;
    other.ResetToDefaults();
    // Takes whichever of the modes 0 and 1 the console does not have, so the field always differs
    // and gets a row.
    other.set(kFxMode, console.image[kFxMode] == 0 ? 1 : 0); // the mode's values are names
    compare.compareWith(other, "other.cfg");
    compare.show();
    QApplication::processEvents();

    // Each text is kept with the place it came from, so a failure in the loop at the end can say
    // where to look.
    std::vector<std::pair<std::string, QString>> texts;
    for (QAction* menu : frame.menuBar()->actions()) {
        texts.emplace_back("menu", menu->text());
        EXPECT_TRUE(menu->text().contains('&')) << menu->text().toStdString();
        for (QAction* item : menu->menu()->actions()) {
            // Separators are actions too, but have neither text nor mnemonic.
            if (!item->isSeparator()) {
                texts.emplace_back(item->objectName().toStdString(), item->text());
                EXPECT_TRUE(item->text().contains('&')) << item->text().toStdString();
            }
        }
    }
    for (const QLabel* label : frame.statusBar()->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) { // no port and no file yet
            texts.emplace_back(label->objectName().toStdString(), label->text());
        }
    }
    texts.emplace_back("title", frame.windowTitle());
    texts.emplace_back("compare", compare.windowTitle());
    const QTableWidget* table = compare.table();
    for (int c = 0; c < table->columnCount(); ++c) {
        texts.emplace_back("column", table->horizontalHeaderItem(c)->text());
    }
    texts.emplace_back("page", table->item(0, 0)->text());
    const auto& rows = compare.listedOffsets();
    const auto mode = std::find(rows.begin(), rows.end(), kFxMode);
    // The row number below is counted from this position, so the field has to be in the list.
    ASSERT_NE(mode, rows.end());
    // Both value columns, since a mode is shown by its name and each name needs a translation.
    for (const int column : {2, 3}) {
        texts.emplace_back("effect mode", table->item(int(mode - rows.begin()), column)->text());
    }
    for (const QLabel* label : compare.findChildren<QLabel*>()) {
        texts.emplace_back("label", label->text());
    }
    for (const QComboBox* box : compare.findChildren<QComboBox*>()) {
        for (int i = 0; i < box->count(); ++i) {
            texts.emplace_back("curve page", box->itemText(i));
        }
    }
    for (const QPushButton* b : compare.findChildren<QPushButton*>()) {
        texts.emplace_back("button", b->text());
        QString caption = b->text();
        // The mark for the mnemonic is not drawn as a character, so measuring it would make the
        // caption seem wider than it is.
        caption.remove('&');
        EXPECT_LE(b->fontMetrics().horizontalAdvance(caption), b->width()) << caption.toStdString();
    }
    bool anyChinese = false;
    for (const auto& [where, text] : texts) {
        EXPECT_FALSE(text.trimmed().isEmpty()) << where;
        if (english) {
            EXPECT_FALSE(hasCjk(text)) << where << ": '" << text.toStdString() << "'";
        }
        anyChinese = anyChinese || hasCjk(text);
    }
    // In English no text may contain Chinese. In Chinese one is enough for this check, as some
    // texts, such as file names, are the same in both.
    EXPECT_EQ(anyChinese, !english);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, EditorTexts,
                         ::testing::Values(Language::Chinese, Language::English));

class UndoNames : public ::testing::TestWithParam<Language> {};

// The Edit menu names the step it would undo or redo, and Ctrl+Y redoes on every platform.
TEST_P(UndoNames, UndoAndRedoNameTheStepCtrlYRedoes) {
    const LanguageScope scope(GetParam());
    const bool english = GetParam() == Language::English;
    ConsoleState console;
    FakePort port;
    FakeDialogs dialogs;
    const auto window = testkit::buildOn(console, port, dialogs, testkit::Framing::InWindow);
    CMivoView* view = &window->view();
    CMainFrame& frame = *window->frame();
    frame.show();
    frame.activateWindow();
    // Key presses reach a shortcut only in the active window, so the Ctrl+Y below needs this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    auto* undo = frame.findChild<QAction*>("actionUndo");
    auto* redo = frame.findChild<QAction*>("actionRedo");
    // Remembered while there is nothing to undo. After the undo the caption must return to exactly
    // this.
    const QString plainUndo = undo->text();

    view->page(CMivoView::MicPage)
        ->findChild<QSlider*>("1094")
        ->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const ParameterImage edited = console.image;
    // The step's name is the field's title, set between the verb and the mnemonic. In Chinese the
    // mnemonic follows in brackets at the end.
    EXPECT_EQ(undo->text(), english ? "&Undo Mic main level" : "撤销 话筒主音量(&U)");

    undo->trigger();
    EXPECT_EQ(undo->text(), plainUndo) << "nothing left to undo";
    EXPECT_EQ(redo->text(), english ? "&Redo Mic main level" : "重做 话筒主音量(&R)");
    // If the undo had left the image alone, the comparison after Ctrl+Y would hold without any
    // redo.
    ASSERT_NE(console.image, edited);
    // Sent as a key and not through the action, because the shortcut is what is tested. The
    // platform's own redo key may be another one.
    QTest::keyClick(&frame, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(console.image, edited) << "Ctrl+Y redid the step";
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, UndoNames,
                         ::testing::Values(Language::Chinese, Language::English));

// How the steps read: each field by its words, bands counted from 1, effect records unnumbered.
TEST(FieldTitles, NameFieldsInTheLanguage) {
    // An index in brackets is raised by one, so "micEq[2]" reads as EQ 3, while a digit in the
    // name itself, as in "musToAux2", stays 2. The index of "fxRecord[1]" is left out.
    const struct {
        const char* field;
        const char* english;
        const char* chinese;
    } cases[] = {
        {"micMainLevel", "Mic main level", "话筒主音量"},
        {"micEq[2].gain", "Mic EQ 3 gain", "话筒均衡 3 增益"},
        {"fxRecord[1].toLeftRight", "Effect to left/right", "效果到左右"},
        {"outRoomEq[6].q", "Output room EQ 7 Q", "输出房间均衡 7 Q"},
        {"musToAux2", "Music to aux 2", "音乐到辅助 2"},
    };
    for (const auto& c : cases) {
        {
            // The inner block ends the English scope before the Chinese one begins, so the two
            // never overlap.
            const LanguageScope scope(Language::English);
            EXPECT_EQ(fieldTitle(c.field), QString::fromUtf8(c.english)) << c.field;
        }
        const LanguageScope scope(Language::Chinese);
        EXPECT_EQ(fieldTitle(c.field), QString::fromUtf8(c.chinese)) << c.field;
    }
    // Every field reads as words, never as its code.
    const LanguageScope scope(Language::English);
    for (const FieldInfo& f : FieldTable()) {
        const QString title = fieldTitle(f.name);
        EXPECT_FALSE(title.isEmpty()) << f.name;
        // A field without words of its own would fall through here if its code came back as the
        // title, so a new field needs a title too.
        EXPECT_NE(title.toStdString(), f.name);
    }
}

} // namespace
} // namespace mivo
