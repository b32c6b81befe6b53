// The window on the desktop: inside the screen's available area, and the dialogs' folder.
#include "FakeDialogs.h"
#include "app/CMainFrame.h"
#include "app/CMivoView.h"
#include "app/LastFolder.h"
#include "link/fakes/LinkFakes.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mivo {
namespace {

using fakes::FakeDialogs;
using fakes::FakePort;

class WindowFitTest : public ::testing::Test {
protected:
    // The view is created inside the initializer of frame, which works because console, port,
    // dialogs and view are declared before it. Being last, frame is also destroyed first, while
    // the objects its view was given still exist. Keep this member order.
    WindowFitTest() : frame(view = new CMivoView(console, port, dialogs)) {
        frame.show();
        QApplication::processEvents();
    }

    ConsoleState console;
    FakePort port;
    FakeDialogs dialogs;
    CMivoView* view;
    CMainFrame frame;
};

TEST_F(WindowFitTest, StaysInsideTheAvailableAreaAndScrollsWhereItIsTooSmall) {
    const QSize client(CMainFrame::kClientWidth, CMainFrame::kClientHeight);
    const struct {
        QRect available;
        // The expected bars follow from the client size: 800 and 900 are too narrow for it and
        // 1280 is wide enough; 600 and 700 are too low and 1024 is high enough.
        bool scrollsAcross, scrollsDown;
    } cases[] = {
        {{0, 0, 1920, 1080}, false, false},
        {{100, 40, 1280, 1024}, false, false},
        {{0, 0, 800, 600}, true, true},
        {{0, 30, 1366, 700}, false, true}, // a laptop screen below a panel
        {{50, 0, 900, 1200}, true, false},
    };
    for (const auto& c : cases) {
        // One window goes through all the cases in turn, so 1366 x 700 straight after 800 x 600
        // also checks that it grows back to its full width.
        frame.fitInto(c.available);
        QApplication::processEvents();
        // Includes the title bar and borders, which must lie inside the area too.
        const QRect where = frame.frameGeometry();
        EXPECT_TRUE(c.available.contains(where))
            << c.available.width() << "x" << c.available.height() << ": window at " << where.x()
            << "," << where.y() << " " << where.width() << "x" << where.height();
        EXPECT_EQ(view->size(), client) << "the view keeps its size and scrolls";
        const QScrollArea* area = frame.scrollArea();
        // A maximum above 0 means there is something to scroll to, whether or not the bar is
        // drawn.
        EXPECT_EQ(area->horizontalScrollBar()->maximum() > 0, c.scrollsAcross)
            << c.available.width() << "x" << c.available.height();
        EXPECT_EQ(area->verticalScrollBar()->maximum() > 0, c.scrollsDown)
            << c.available.width() << "x" << c.available.height();
        if (!c.scrollsAcross && !c.scrollsDown) {
            EXPECT_EQ(area->size(), client) << "nothing around the view where it fits";
        }
    }
}

TEST(LastFolder, TheDialogsStartWhereAFileWasChosenLast) {
    // Points QStandardPaths at separate test locations, and so has to come before the folder is
    // remembered.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("presets"));
    const QString folder = QDir(dir.path()).filePath("presets");
    // venue.cfg is never created: the folder part of the name is what counts.
    rememberFolderOf(QDir(folder).filePath("venue.cfg"));
    EXPECT_EQ(lastFolder(), folder);
    // A folder removed since is not offered.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(lastFolder(), QString());
}

} // namespace
} // namespace mivo
