/*
 * Drives the console's view with mouse clicks, and its link host with direct event calls, against
 * a fake port and scripted dialogs. A test first loads the port's and dialogs' answers, then
 * clicks, then reads the outcome from the console image, the frames written to the port and the
 * boxes recorded as shown. Those records grow through a test, so a later check counts on the
 * clicks before it. The last test builds the main window instead, to check the frame around the
 * same client area.
 */
#include "ConsoleFixture.h"
#include "link/fakes/LinkFakes.h"
#include "pages/ParameterPage.h"
#include "pages/ResponseGraph.h"
#include "widgets/CHoverButton.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>

#ifdef __unix__
#include "presets/NativeFile.h"

#include <csignal>
#include <sys/resource.h>
#endif

namespace mivo {
namespace {

using fakes::FakeDialogs;
using fakes::FakePort;

class ViewTest : public testkit::ConsoleFixture<> {
protected:
    // Built without a main window, the view has no frame to size it, so it is given the client
    // size by hand. The pending events are run before the test body starts.
    void SetUp() override {
        build(port, testkit::Framing::ViewAlone);
        view->resize(CMainFrame::kClientWidth, CMainFrame::kClientHeight);
        view->show();
        QApplication::processEvents();
    }

    QPushButton* button(int id) { return view->commandButton(id); }
    QString path(const char* name) { return dir.filePath(name); }
    // The QFile closes when the helper returns, so the bytes are on disk before a click opens the
    // preset. The ASSERT leaves only this helper: a failed open marks the test as failed, but the
    // caller goes on.
    void writeFile(const char* name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Tests set existing and openable before a click and read writes and calls after it.
    FakePort port;
    QTemporaryDir dir;
};

TEST_F(ViewTest, StartsOnTheEffectPageWithDefaults) {
    EXPECT_EQ(view->visiblePage(), CMivoView::EffectPage);
    // Yellow face and blue text mark the button of the page in front; grey marks one behind.
    EXPECT_EQ(view->pageButton(CMivoView::EffectPage)->faceColour(), QColor(192, 192, 0));
    EXPECT_EQ(view->pageButton(CMivoView::EffectPage)->textColour(), QColor(0, 0, 255));
    EXPECT_EQ(view->pageButton(CMivoView::MicPage)->faceColour(), QColor(100, 100, 100));
    for (int id : {1201, 1202, 1203, 1204, 1205}) {
        EXPECT_TRUE(button(id)->isEnabled()) << id;
    }
    EXPECT_FALSE(button(1206)->isEnabled());
    EXPECT_EQ(button(1205)->text(), "简易模式");
    EXPECT_EQ(button(1203)->geometry(), QRect(340, 10, 162, 30));
    EXPECT_EQ(view->pageButton(CMivoView::OutputPage)->geometry(), QRect(772, 50, 235, 30));
    ParameterImage defaults;
    defaults.ResetToDefaults();
    EXPECT_EQ(console.image, defaults);
    EXPECT_NE(view->findChild<QPushButton*>("1204"), nullptr);

    // Each page exists at its place and size, with its panel.
    const QSize panels[] = {{954, 264}, {612, 264}, {584, 264}, {516, 264}};
    // The index is both the page number and the position in the panel sizes, so that list must
    // follow the page order and have an entry for every page.
    for (int i = 0; i < CMivoView::kPageCount; ++i) {
        ParameterPage* page = view->page(i);
        EXPECT_EQ(page->pos(), QPoint(3, 90));
        EXPECT_EQ(page->width(), i == CMivoView::OutputPage ? 1010 : 1008);
        EXPECT_EQ(page->height(), 592);
        auto* graph = page->findChild<ResponseGraph*>("1000");
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->size(), panels[i]);
        EXPECT_FALSE(graph->backBuffer().isNull()) << "drawn by the refresh of all pages";
    }
}

TEST_F(ViewTest, PageButtonsSwitchPagesAndColours) {
    QTest::mouseClick(view->pageButton(CMivoView::MusicPage), Qt::LeftButton);
    EXPECT_EQ(view->visiblePage(), CMivoView::MusicPage);
    EXPECT_EQ(view->pageButton(CMivoView::MusicPage)->faceColour(), QColor(192, 192, 0));
    EXPECT_EQ(view->pageButton(CMivoView::EffectPage)->faceColour(), QColor(100, 100, 100));
    EXPECT_TRUE(view->page(CMivoView::EffectPage)->isHidden());

    // A page button is no toggle: pressing the one whose page is already in front leaves it there.
    QTest::mouseClick(view->pageButton(CMivoView::MusicPage), Qt::LeftButton);
    EXPECT_EQ(view->visiblePage(), CMivoView::MusicPage);
    view->SelectPage(CMivoView::OutputPage);
    EXPECT_EQ(view->visiblePage(), CMivoView::OutputPage);
}

TEST_F(ViewTest, ModeButtonTogglesCaptionAndSendsOnlyWhileLinked) {
    QTest::mouseClick(button(1205), Qt::LeftButton);
    EXPECT_EQ(console.image[1], 1);
    EXPECT_EQ(button(1205)->text(), "全功能模式");
    EXPECT_TRUE(port.writes.empty());

    // The flag is set by hand in place of a real link. The same click that was silent before now
    // takes the mode from 1 to 0 and sends one frame.
    console.linkReady = true;
    QTest::mouseClick(button(1205), Qt::LeftButton);
    EXPECT_EQ(console.image[1], 0);
    EXPECT_EQ(button(1205)->text(), "简易模式");
    ASSERT_EQ(port.writes.size(), 1u);
    EXPECT_EQ(port.writes[0], "(01O0)");

    // Only 0 and 1 are toggled. With 2 stored, the click changes neither the code nor the caption,
    // and the count of frames stays at one although the link is up.
    console.image.set(1, 2); // only a file or the device holds such a code
    QTest::mouseClick(button(1205), Qt::LeftButton);
    EXPECT_EQ(console.image[1], 2);
    EXPECT_EQ(button(1205)->text(), "简易模式");
    EXPECT_EQ(port.writes.size(), 1u);
}

// Restricted editing says what it locks and how to leave it: on the mode button, and on each
// locked field for as long as it is locked.
TEST_F(ViewTest, TooltipsExplainRestrictedEditing) {
    ASSERT_EQ(console.image[1], 0);
    const QString restrictedTip = button(1205)->toolTip();
    EXPECT_TRUE(restrictedTip.contains("全功能模式")) << "names the way out";
    ParameterPage* effect = view->page(CMivoView::EffectPage);
    std::vector<QWidget*> locked;
    // A control counts as locked here when it is disabled and has a tooltip; one that is disabled
    // without a tooltip is passed over.
    for (QWidget* w : effect->findChildren<QWidget*>()) {
        if (!w->isEnabled() && !w->toolTip().isEmpty()) {
            locked.push_back(w);
        }
    }
    // Without this an empty list would let the last loop pass having checked nothing.
    ASSERT_FALSE(locked.empty());
    // The converse: on this page a tooltip may appear only on a disabled control.
    for (QWidget* w : effect->findChildren<QWidget*>()) {
        if (!w->toolTip().isEmpty()) {
            EXPECT_FALSE(w->isEnabled()) << "an enabled control told it is locked";
        }
    }

    QTest::mouseClick(button(1205), Qt::LeftButton);
    EXPECT_NE(button(1205)->toolTip(), restrictedTip);
    EXPECT_FALSE(button(1205)->toolTip().isEmpty());
    // The widget pointers were collected before the mode changed, so this relies on the page
    // keeping its controls and only updating them.
    for (QWidget* w : locked) {
        EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
    }
}

TEST_F(ViewTest, OpenPresetLoadsRefusesAndCancels) {
    // Every code in its field's range (zeros are not: a band frequency starts at 1).
    ParameterImage start;
    start.ResetToDefaults();
    // This constructor copies the 204 bytes, so the edits below do not reach the start image.
    QByteArray bytes(reinterpret_cast<const char*>(start.bytes().data()), 204);
    bytes[1] = 1; // full-function mode
    bytes[59] = 12;
    writeFile("good.cfg", bytes);
    // 100 bytes where a preset has 204, so the open must refuse it.
    writeFile("bad.cfg", QByteArray(100, '\1'));

    // One answer is used up per click, in this order: a good file, a bad one, a cancelled dialog,
    // a missing file. Adding or moving a click means changing this list with it.
    dialogs.openAnswers = {path("good.cfg"), path("bad.cfg"), QString(), path("gone.cfg")};
    QTest::mouseClick(button(1201), Qt::LeftButton);
    EXPECT_EQ(console.image[59], 12);
    EXPECT_EQ(button(1205)->text(), "全功能模式") << "pages and mode refreshed";
    EXPECT_TRUE(dialogs.shown.empty());

    // Taken after the good load, so the refused and the cancelled open can be shown to leave the
    // image untouched.
    const ParameterImage loaded = console.image;
    QTest::mouseClick(button(1201), Qt::LeftButton);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Warning");
    EXPECT_EQ(dialogs.shown[0].text, "The File is invalid...!");
    EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Error);
    EXPECT_EQ(console.image, loaded);

    QTest::mouseClick(button(1201), Qt::LeftButton); // cancelled
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(console.image, loaded);

    QTest::mouseClick(button(1201), Qt::LeftButton); // missing file: the system's reason
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_TRUE(dialogs.shown[1].text.contains("No such file"))
        << dialogs.shown[1].text.toStdString();
}

// Not linked, a write asks naming the processor it will replace: the one port there is, or the
// ports in the order the link tries them.
TEST_F(ViewTest, WriteAsksNamingThePortsItWillTry) {
    // Port numbers start at 1 and device names at 0: port 2 becomes /dev/ttyUSB1. Numbers above 3
    // have no name.
    session->setPortNames([](int n) -> std::optional<std::string> {
        return n <= 3 ? std::optional<std::string>("/dev/ttyUSB" + std::to_string(n - 1))
                      : std::nullopt;
    });
    // Each question is answered with no, so no case starts a link that could disturb the next one.
    dialogs.confirmWrites = false;
    const struct {
        std::set<int> existing;
        const char* named;
    } cases[] = {
        {{2}, "替换端口 /dev/ttyUSB1 上处理器"},
        {{1, 3}, "第一个应答的处理器的全部设置：/dev/ttyUSB0、/dev/ttyUSB2"},
        {{}, "所找到处理器"},
    };
    for (const auto& c : cases) {
        // One port is named alone, two are listed in ascending order, and with none the question
        // speaks only of whichever processor is found.
        port.existing = c.existing;
        dialogs.writeQuestions.clear();
        QTest::mouseClick(button(1204), Qt::LeftButton);
        ASSERT_EQ(dialogs.writeQuestions.size(), 1u);
        EXPECT_TRUE(dialogs.writeQuestions[0].contains(QString::fromUtf8(c.named)))
            << dialogs.writeQuestions[0].toStdString();
    }
    EXPECT_TRUE(port.calls.empty()) << "declined: no port is opened";
}

// A stray file loads as it stands, with a warning naming the fields; a write of it asks first.
TEST_F(ViewTest, CodesOutOfRangeAreNamedAfterLoadingAndAskedAboutBeforeWriting) {
    QByteArray bytes(204, '\0');
    for (int i = 0; i < 204; ++i) {
        // Gives mixed codes from 0 to 23 that repeat every 24 bytes: 11, 0, 13 and so on. Many
        // fields thus get a value unrelated to their range, and byte 1 gets 0.
        bytes[i] = char((i * 37 + 11) % 24);
    }
    bytes[4] = char(7);    // fxMode: 0 to 2
    // Where char is signed this is stored as -3; the image must still give it back as 253, so the
    // load has to treat bytes as unsigned.
    bytes[59] = char(253); // micMainLevel: 0 to 50
    writeFile("stray.cfg", bytes);
    dialogs.openAnswers = {path("stray.cfg")};
    QTest::mouseClick(button(1201), Qt::LeftButton);
    EXPECT_EQ(console.image[59], 253) << "loaded as stored";
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Warning);
    const QString text = dialogs.shown[0].text;
    EXPECT_TRUE(text.contains("fxMode 7 (0 to 2)")) << text.toStdString();
    // Byte 59 is out of range too, but it comes too late in the image to be among the fields
    // named.
    EXPECT_FALSE(text.contains("micMainLevel")) << "the first few named, the rest counted";
    EXPECT_TRUE(text.contains("另有")) << text.toStdString();

    // The port can be found and opened, so an empty write list after the first click is due to the
    // refusal alone.
    port.existing = {1};
    port.openable = {1};
    dialogs.confirmAnswers = {false, true};
    QTest::mouseClick(button(1204), Qt::LeftButton);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_TRUE(dialogs.asked[0].text.contains("fxMode 7 (0 to 2)"));
    EXPECT_TRUE(port.writes.empty()) << "declined: nothing goes out";

    QTest::mouseClick(button(1204), Qt::LeftButton);
    ASSERT_EQ(dialogs.asked.size(), 2u);
    ASSERT_FALSE(port.writes.empty());
    // An accepted write starts with the same greeting as a read; the fake gives no reply, so the
    // test stops there.
    EXPECT_EQ(port.writes.front(), "(01hello)");
}

TEST_F(ViewTest, SavePresetWritesTheMirroredImage) {
    console.image.set(12, 33);
    dialogs.saveAnswers = {path("out.cfg"), QString(), path("no/such/dir/out.cfg")};
    QTest::mouseClick(button(1202), Qt::LeftButton);
    QFile f(path("out.cfg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    ASSERT_EQ(saved.size(), 204);
    // The test set only code 12, yet byte 48 of the file holds the 33: the save copies send
    // settings to their mirror before it writes.
    EXPECT_EQ(saved[48], 33) << "sends mirrored before saving";
    EXPECT_TRUE(dialogs.shown.empty());

    QTest::mouseClick(button(1202), Qt::LeftButton); // cancelled: nothing
    EXPECT_TRUE(dialogs.shown.empty());
    // The parent directory does not exist, so the file cannot be created and a box must appear.
    QTest::mouseClick(button(1202), Qt::LeftButton);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Warnning");
}

#ifdef __unix__
// A file-size limit makes the save come up short, as a full disk does: the box says the
// described text, then the system's reason.
TEST_F(ViewTest, ASaveThatComesUpShortSaysWhy) {
    dialogs.saveAnswers = {path("out.cfg")};
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
    // error the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 100 is below the 204 bytes of a preset, so the save is cut off partway. Only the soft limit
    // is lowered, which lets the process raise it again afterwards.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QTest::mouseClick(button(1202), Qt::LeftButton);
    // Limit and handler are put back before the first check, because a failing ASSERT returns at
    // once and would leave them in force for the rest of the test run.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              "File Save Failed...!\n" + QString::fromStdString(native::reasonText(
                                             std::make_error_code(std::errc::file_too_large))));
}
#endif

TEST_F(ViewTest, ReadButtonRunsTheSequencerOnTheViewsTimers) {
    port.existing = {1};
    port.openable = {1};
    QTest::mouseClick(button(1203), Qt::LeftButton);
    // Checked straight after the click: the button is already locked and the greeting already
    // sent, with no wait for a timer.
    EXPECT_FALSE(button(1203)->isEnabled());
    ASSERT_FALSE(port.writes.empty());
    EXPECT_EQ(port.writes.back(), "(01hello)");
    // The greeting wait runs on a precise timer: a coarse one may end it 5 % early.
    std::vector<const QTimer*> timers;
    for (const LinkTimer& t :
         {linktimer::kGreeting, linktimer::kReadMain, linktimer::kWriteMain,
          linktimer::kWriteExtension, linktimer::kReadExtension, linktimer::kDisconnect}) {
        // The host may have no timer for an id, so null results are skipped.
        if (const QTimer* timer = session->linkHost().sequencerTimer(t.id)) {
            timers.push_back(timer);
        }
    }
    // The greeting wait is recognised by its state, not its id: running, single-shot and 280 ms
    // long. At 5 % early a coarse timer could end it after 266 ms.
    const auto greetingWait = std::find_if(timers.begin(), timers.end(), [](const QTimer* t) {
        return t->isActive() && t->isSingleShot() && t->interval() == 280;
    });
    ASSERT_NE(greetingWait, timers.end());
    EXPECT_EQ((*greetingWait)->timerType(), Qt::PreciseTimer);
    // No reply: after the greeting wait the view shows the sequencer's message.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.shown.size(), std::size_t(1), 3000);
    EXPECT_FALSE(dialogs.shown[0].detached) << "belongs to the main window";
    EXPECT_EQ(dialogs.shown[0].caption, "Message");
    EXPECT_EQ(dialogs.shown[0].text, "Device Not Found!....");
    EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Information);
    // The failed attempt must release the button, or the user could not try again.
    EXPECT_TRUE(button(1203)->isEnabled());
}

TEST_F(ViewTest, SerialEventsReachRxLineAndBoxes) {
    // Fed one character at a time, as a driver delivers them. The leading x belongs to no frame
    // and must be dropped, so the line begins at the opening bracket.
    for (const char c : std::string("x(01hello13)")) {
        session->linkHost().serialChar(static_cast<std::uint8_t>(c), 1);
    }
    EXPECT_EQ(console.rxLine.text(), "(01hello13)");
    session->linkHost().serialError(
        "WARNING:  ReadFile() Failed with the following error: \nbroken\nPort: 1\n");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Application Error");
    EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Error);
    EXPECT_TRUE(dialogs.shown[0].detached) << "the driver's box stands alone";

    // Sets up by hand the state of a running link, which portLost must undo. Button 1204 was not
    // disabled here, so its check only shows that it stays enabled.
    console.linkReady = true;
    button(1203)->setEnabled(false);
    button(1201)->setEnabled(false);
    session->linkHost().portLost();
    EXPECT_FALSE(console.linkReady);
    EXPECT_TRUE(button(1203)->isEnabled());
    EXPECT_TRUE(button(1201)->isEnabled());
    EXPECT_TRUE(button(1204)->isEnabled());
}

TEST_F(ViewTest, ClosingWhileLinkedSaysGoodbyeOnce) {
    console.linkReady = true;
    destroy();
    // The port belongs to the fixture and outlives the window, so its record can still be read
    // after destroy().
    ASSERT_EQ(port.writes.size(), 1u);
    EXPECT_EQ(port.writes[0], "(01bye)");
}

TEST(MainFrame, FixedSizeWithTitleMenuAndStatusBar) {
    ConsoleState console;
    FakePort port;
    FakeDialogs dialogs;
    // Declared after the console, port and dialogs, so it is destroyed before them and never
    // outlives what it was built on.
    const auto window = testkit::buildOn(console, port, dialogs, testkit::Framing::InWindow);
    CMainFrame& frame = *window->frame();
    frame.show();
    EXPECT_EQ(frame.windowTitle(), "卡拉OK前级控制台[V5270]");
    // Equal minimum and maximum sizes are what stops the user from resizing the window.
    EXPECT_EQ(frame.minimumSize(), frame.maximumSize());
    EXPECT_FALSE(frame.windowFlags() & Qt::WindowMaximizeButtonHint);
    // The console's client area between a menu bar above and a status bar below.
    ASSERT_NE(frame.menuWidget(), nullptr);
    EXPECT_TRUE(frame.menuWidget()->isVisible());
    // The bars must add to the window's height and not take from the client area, which keeps the
    // size ViewTest gives the bare view.
    EXPECT_EQ(frame.centralWidget()->size(),
              QSize(CMainFrame::kClientWidth, CMainFrame::kClientHeight));
}

} // namespace
} // namespace mivo
