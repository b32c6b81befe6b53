// The window on the desktop: inside the screen's available area, and the dialogs' folder.
#include "ConsoleFixture.h"
#include "FakeDialogs.h"
#include "app/LastFolder.h"
#include "link/fakes/LinkFakes.h"
#include "pages/ParameterPage.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace mivo {
namespace {

using fakes::FakeDialogs;
using fakes::FakePort;

// Checks how the main window fits a given screen area, what the mouse wheel moves on a page too
// tall for it, and which folder the file dialogs start in. Before each window case the fixture
// builds the console inside its frame on a fake port and shows it, so a case only calls fitInto
// and then reads geometry and scroll bars. Layout settles in the event loop, hence the
// processEvents calls between a change and its checks. The folder case needs no window and runs
// without the fixture.
class WindowFitTest : public testkit::ConsoleFixture<> {
protected:
    void SetUp() override {
        build(port, testkit::Framing::InWindow);
        frame->show();
        QApplication::processEvents();
    }

    FakePort port;
};

TEST_F(WindowFitTest, StaysInsideTheAvailableAreaAndScrollsWhereItIsTooSmall) {
    const QSize client(CMainFrame::kClientWidth, CMainFrame::kClientHeight);
    const struct {
        QRect available;
        bool scrollsAcross, scrollsDown;
    } cases[] = {
        {{0, 0, 1920, 1080}, false, false},
        {{100, 40, 1280, 1024}, false, false},
        {{0, 0, 800, 600}, true, true},
        {{0, 30, 1366, 700}, false, true}, // a laptop screen below a panel
        {{50, 0, 900, 1200}, true, false},
    };
    for (const auto& c : cases) {
        // One frame goes through all the areas in turn, so fitting has to grow it again too: after
        // 800 by 600, the area 1366 wide must show the full width without scrolling.
        frame->fitInto(c.available);
        QApplication::processEvents();
        // frameGeometry includes the window's frame, which geometry() leaves out, so a title bar
        // off the screen would count as outside.
        const QRect where = frame->frameGeometry();
        EXPECT_TRUE(c.available.contains(where))
            << c.available.width() << "x" << c.available.height() << ": window at " << where.x()
            << "," << where.y() << " " << where.width() << "x" << where.height();
        EXPECT_EQ(view->size(), client) << "the view keeps its size and scrolls";
        const QScrollArea* area = frame->scrollArea();
        // The maximum is the length out of sight, so above 0 means that this direction scrolls.
        EXPECT_EQ(area->horizontalScrollBar()->maximum() > 0, c.scrollsAcross)
            << c.available.width() << "x" << c.available.height();
        EXPECT_EQ(area->verticalScrollBar()->maximum() > 0, c.scrollsDown)
            << c.available.width() << "x" << c.available.height();
        if (!c.scrollsAcross && !c.scrollsDown) {
            EXPECT_EQ(area->size(), client) << "nothing around the view where it fits";
        }
    }
}

// Scrolling a page that does not fit over a fader scrolls the page; the fader takes the wheel
// once it has the keyboard focus.
TEST_F(WindowFitTest, TheWheelScrollsThePageUnlessTheFaderHasTheFocus) {
    frame->fitInto({0, 0, 1024, 600});
    frame->activateWindow();
    // A widget gets the keyboard focus only in the active window, and both halves of this test
    // depend on who has it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    view->SelectPage(CMivoView::MicPage);
    QApplication::processEvents();
    auto* fader = view->page(CMivoView::MicPage)->findChild<QSlider*>("1094");
    ASSERT_NE(fader, nullptr);
    const QScrollBar* down = frame->scrollArea()->verticalScrollBar();
    ASSERT_GT(down->maximum(), 0);
    const auto wheel = [&] {
        const QPointF at(fader->width() / 2.0, fader->height() / 2.0);
        // An angle delta of -120 is one notch towards the user, which scrolls down. sendEvent
        // delivers at once and offers the event to the parents if the fader ignores it.
        QWheelEvent event(at, fader->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(fader, &event);
    };
    view->commandButton(button::kOpenPreset)->setFocus();
    const ParameterImage before = console.image;
    const int position = fader->sliderPosition();
    wheel();
    EXPECT_EQ(fader->sliderPosition(), position);
    EXPECT_EQ(console.image, before) << "no value changed";
    EXPECT_GT(down->value(), 0) << "the page scrolled";

    fader->setFocus(Qt::TabFocusReason);
    // Read again because the first notch has moved the page; the second must leave it there.
    const int scrolled = down->value();
    wheel();
    EXPECT_NE(fader->sliderPosition(), position) << "focused, the fader takes the wheel";
    EXPECT_NE(console.image, before);
    EXPECT_EQ(down->value(), scrolled);
}

TEST(LastFolder, TheDialogsStartWhereAFileWasChosenLast) {
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("presets"));
    const QString folder = QDir(dir.path()).filePath("presets");
    // The test never creates venue.cfg: its path is enough, and only the folder exists.
    rememberFolderOf(QDir(folder).filePath("venue.cfg"));
    EXPECT_EQ(lastFolder(), folder);
    // A folder removed since is not offered.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(lastFolder(), QString());
}

} // namespace
} // namespace mivo
