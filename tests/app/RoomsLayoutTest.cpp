// The rooms panel beside the pages on common laptop screens: shown and hidden from the View menu,
// narrowed by the window's width, its columns cut short with their texts in the tooltips.
#include "ConsoleFixture.h"
#include "FakeDialogs.h"
#include "app/PortRouting.h"
#include "app/RoomsPanel.h"
#include "app/RoomsWiring.h"
#include "serial/CSerialPort.h"
#include "widgets/ElidingColumns.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace mivo {
namespace {

using fakes::FakeDialogs;

// The same window as the application builds, with a venue of four rooms whose processors are
// not there: nothing here talks to them.
struct RoomsWindow {
    // The members are built in the order they are declared, not as listed here: console, dialogs,
    // port and routing stand before the window, so they exist when it is built on them and outlive
    // it. The view, the frame and the panel are only borrowed and are taken once the window is
    // there.
    explicit RoomsWindow(const QString& venue)
        : window(testkit::buildOn(console, port, dialogs, testkit::Framing::InWindow)),
          view(&window->view()), frame(*window->frame()),
          panel(attachRooms(frame, window->session(), routing)) {
        // The frame is shown before the venue opens, and the pending events are run, so a test
        // measures a window whose first layout has been done.
        frame.show();
        panel->openVenue(venue);
        QApplication::processEvents();
    }
    QDockWidget* dock() const { return frame.roomsDock(); }
    // Looks the menu item up by object name and gives null if there is none, so a test must check
    // it before the first use.
    QAction* roomsItem() const { return frame.findChild<QAction*>("actionRooms"); }

    ConsoleState console;
    FakeDialogs dialogs;
    CSerialPort port;
    PortRouting routing{port, {}};
    std::unique_ptr<Console> window;
    CMivoView* view;
    CMainFrame& frame;
    RoomsPanel* panel;
};

class RoomsLayoutTest : public ::testing::Test {
protected:
    // Settings left by an earlier test would decide whether the panel starts shown and how wide it
    // is. Clearing them means that whatever a second window finds was put there by the same test.
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        ASSERT_TRUE(dir.isValid());
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a window reads it. The first room has the long device path on purpose: the
        // tooltip test reads row 0 and needs a text that a narrow column cuts.
        std::ofstream(dir.filePath("venue.toml").toStdString())
            << "name = \"Test KTV\"\n"
               "[rooms.\"A01\"]\nport = "
               "\"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9XK3L-if00\"\n"
               "[rooms.\"贵宾包厢 12 号\"]\nport = \"tcp://192.168.100.201:40001\"\n"
               "[rooms.\"B02\"]\nport = \"/dev/ttyUSB1\"\n"
               "[rooms.\"C03\"]\nport = \"rfc2217://10.0.0.7:7001\"\n";
    }
    QString venue() const { return dir.filePath("venue.toml"); }

    QTemporaryDir dir;
};

// Every command of the window's own rows in view: nothing scrolls sideways.
void expectCommandsInView(RoomsWindow& w, const QRect& available, const char* screen) {
    // The frame geometry counts the window's title bar and borders too, so the decorated window
    // has to fit, not just its contents.
    const QRect where = w.frame.frameGeometry();
    EXPECT_TRUE(available.contains(where))
        << screen << ": window " << where.width() << "x" << where.height();
    // A scroll bar whose maximum is 0 has nowhere to go: the view is no wider than the space it is
    // given.
    EXPECT_EQ(w.frame.scrollArea()->horizontalScrollBar()->maximum(), 0)
        << screen << ": the command row scrolls sideways";
    const QPushButton* disconnect = w.view->commandButton(button::kDisconnect);
    const QRect onScreen(disconnect->mapTo(&w.frame, QPoint(0, 0)), disconnect->size());
    EXPECT_TRUE(w.frame.rect().contains(onScreen)) << screen << ": Disconnect out of view";
    EXPECT_FALSE(w.dock()->geometry().intersects(w.frame.scrollArea()->geometry())) << screen;
    for (const QPushButton* b : w.panel->findChildren<QPushButton*>()) {
        const QRect r(b->mapTo(&w.frame, QPoint(0, 0)), b->size());
        EXPECT_TRUE(w.frame.rect().contains(r)) << screen << ": " << b->text().toStdString();
        // A button squeezed below its minimum size hint would cut its caption, even while it still
        // lies inside the window.
        EXPECT_GE(b->width(), b->minimumSizeHint().width()) << b->text().toStdString();
    }
}

TEST_F(RoomsLayoutTest, WithThePanelShownTheWindowFitsLaptopScreens) {
    RoomsWindow w(venue());
    ASSERT_TRUE(w.dock()->isVisible());
    const struct {
        const char* name;
        QRect available;
    } screens[] = {
        {"1366x768", {0, 0, 1366, 768}},
        {"1366x768 below a panel", {0, 32, 1366, 736}},
        {"1280x800", {0, 0, 1280, 800}},
    };
    // One window goes through all the screens, so each fit starts from the size the last one left.
    // The second screen starts 32 pixels down and is 768 - 32 = 736 high, which catches a fit that
    // ignores the top offset.
    for (const auto& s : screens) {
        w.frame.fitInto(s.available);
        QApplication::processEvents();
        expectCommandsInView(w, s.available, s.name);
        EXPECT_GE(w.dock()->width(), CMainFrame::kRoomsMinimumWidth) << s.name;
    }
    // Where there is room the panel keeps its usual width.
    w.frame.fitInto({0, 0, 1920, 1080});
    QApplication::processEvents();
    EXPECT_EQ(w.dock()->width(), CMainFrame::kRoomsDefaultWidth);
    expectCommandsInView(w, {0, 0, 1920, 1080}, "1920x1080");
}

TEST_F(RoomsLayoutTest, TheWindowsWidthNarrowsThePanelAndIsKept) {
    const QRect screen(0, 0, 1920, 1080);
    int narrowed = 0;
    {
        RoomsWindow w(venue());
        w.frame.fitInto(screen);
        QApplication::processEvents();
        // The fitted width is the base for the later sizes: before - 150 has to take the whole 150
        // from the panel and nothing from the view.
        const int before = w.frame.width();
        EXPECT_LT(w.frame.minimumWidth(), before) << "the window's width may change";
        EXPECT_EQ(w.frame.minimumHeight(), w.frame.maximumHeight()) << "its height may not";
        w.frame.resize(before - 150, w.frame.height());
        QApplication::processEvents();
        narrowed = w.dock()->width();
        EXPECT_EQ(narrowed, CMainFrame::kRoomsDefaultWidth - 150);
        EXPECT_EQ(w.frame.scrollArea()->width(), CMainFrame::kClientWidth) << "the view keeps its";
        // No narrower than the panel's commands allow.
        w.frame.resize(w.frame.minimumWidth() - 100, w.frame.height());
        // Qt holds a resize to the minimum width, so asking for 100 less ends at the minimum,
        // where the panel must still have its least width.
        QApplication::processEvents();
        EXPECT_GE(w.dock()->width(), CMainFrame::kRoomsMinimumWidth);
        // Goes back to the width measured above before the window is destroyed. Otherwise the
        // width kept for the next start would be that of the narrowest window, and the comparison
        // with narrowed would fail.
        w.frame.resize(before - 150, w.frame.height());
        QApplication::processEvents();
    }
    RoomsWindow again(venue());
    again.frame.fitInto(screen);
    QApplication::processEvents();
    EXPECT_EQ(again.dock()->width(), narrowed) << "the next start keeps the width";
}

// Three windows in turn share the settings: the first hides the panel, the second finds it hidden
// and shows it, the third finds it shown. The inner blocks destroy each window before the next one
// is built.
TEST_F(RoomsLayoutTest, ViewRoomsHidesAndShowsThePanelAndTheNextStartKeepsIt) {
    const QRect screen(0, 0, 1920, 1080);
    {
        RoomsWindow w(venue());
        ASSERT_NE(w.roomsItem(), nullptr);
        EXPECT_TRUE(w.roomsItem()->isChecked());
        EXPECT_TRUE(w.roomsItem()->text().contains('&'));
        w.roomsItem()->trigger();
        // The width is polled for up to two seconds, as the window may shrink only after some
        // turns of the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(w.frame.width(), CMainFrame::kClientWidth, 2000);
        EXPECT_FALSE(w.dock()->isVisible());
        EXPECT_EQ(w.frame.minimumSize(), w.frame.maximumSize()) << "fixed again without it";
    }
    {
        RoomsWindow w(venue()); // the venue opened at start, as the last one is
        EXPECT_FALSE(w.dock()->isVisible()) << "hidden, as it was left";
        EXPECT_FALSE(w.roomsItem()->isChecked());
        w.roomsItem()->trigger();
        w.frame.fitInto(screen);
        QApplication::processEvents();
        EXPECT_TRUE(w.dock()->isVisible());
        // The window's width must be the view, the panel and the draggable strip between them,
        // with no gap left over. The strip's width comes from the style, as it differs between
        // desktops.
        EXPECT_EQ(w.frame.width(),
                  CMainFrame::kClientWidth + w.dock()->width() +
                      w.frame.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr,
                                                   &w.frame));
    }
    RoomsWindow w(venue());
    EXPECT_TRUE(w.dock()->isVisible()) << "shown again, as it was left";
}

TEST_F(RoomsLayoutTest, NarrowColumnsAreCutShortWithTheirTextsInTheTooltips) {
    RoomsWindow w(venue());
    QTableWidget* table = w.panel->table();
    auto* columns = table->findChild<ElidingColumns*>();
    ASSERT_NE(columns, nullptr);
    // The item holds the whole text however the column is painted, so it can be compared with the
    // tooltip later.
    const QString port = table->item(0, RoomsPanel::PortColumn)->text();

    w.frame.fitInto({0, 0, 1920, 1080});
    // The widest window allowed gives the columns the most room, so the port's text should need no
    // cutting.
    w.frame.resize(w.frame.maximumWidth(), w.frame.height());
    QApplication::processEvents();
    const QModelIndex cell = table->model()->index(0, RoomsPanel::PortColumn);
    EXPECT_TRUE(columns->toolTip(cell).isEmpty()) << "whole in a wide panel: no tooltip";

    w.frame.fitInto({0, 0, 1366, 768});
    QApplication::processEvents();
    EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width())
        << "the columns share the width; nothing scrolls sideways";
    // The same cell that had no tooltip in the wide window now gives its whole text, so the
    // tooltip follows the column's width at the time.
    EXPECT_EQ(columns->toolTip(cell), port);
    // A cell's own tooltip stays beneath its text.
    table->item(0, RoomsPanel::StateColumn)->setText(QString(60, QLatin1Char('x')));
    table->item(0, RoomsPanel::StateColumn)->setToolTip("no answer from the processor");
    // Sixty letters are too long for the state column at this width, so the tooltip is the full
    // text, a line break and then the item's own tooltip.
    EXPECT_EQ(columns->toolTip(table->model()->index(0, RoomsPanel::StateColumn)),
              QString(60, QLatin1Char('x')) + "\nno answer from the processor");
}

} // namespace
} // namespace mivo
