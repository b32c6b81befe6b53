#include "app/CMainFrame.h"

#include "app/CMivoView.h"
#include "app/CompareWindow.h"
#include "app/EditHistory.h"
#include "app/HistoryWindow.h"
#include "app/MainMenus.h"
#include "app/StatusLine.h"
#include "app/WindowHistory.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace mivo {

namespace {
// Karaoke pre-amplifier console.
constexpr const char* kTitle = QT_TRANSLATE_NOOP("mivo::CMainFrame", "卡拉OK前级控制台[V5270]");
constexpr const char* kModifiedMark = "*";
constexpr const char* kRoomSeparator = " - ";
constexpr const char* kRoomsDock = QT_TRANSLATE_NOOP("mivo::CMainFrame", "房间");
constexpr const char* kRoomsItem = QT_TRANSLATE_NOOP("mivo::CMainFrame", "房间(&R)");
constexpr const char* kRoomsWidthKey = "roomsPanelWidth";
} // namespace

CMainFrame::CMainFrame(QWidget* view)
    : view_(qobject_cast<CMivoView*>(view)), scroll_(new QScrollArea(this)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(view);
    setCentralWidget(scroll_);
    if (view_ != nullptr) {
        menus_ = new MainMenus(*this, *view_);
        new StatusLine(*statusBar(), view_->session()); // owned by the status bar
        connect(menus_, &MainMenus::compareRequested, this, [this] { openCompare(); });
        connect(menus_, &MainMenus::historyRequested, this, &CMainFrame::openHistory);
        connect(&view_->session(), &ConsoleSession::editorStateChanged, this,
                &CMainFrame::syncTitle);
        connect(&view_->session(), &ConsoleSession::presetFileUsed, menus_, &MainMenus::addRecent);
    }
    // The view keeps the console's client area; the bars add their own height to the window.
    // The window's size is set here, not by its layout: the rooms panel beside the view takes
    // whatever width the window has beyond it.
    view->setFixedSize(kClientWidth, kClientHeight);
    scroll_->setFixedSize(view->size());
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    fitInto(QRect(QPoint(0, 0), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)), false);
    syncTitle();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::syncTitle() {
    const bool modified = view_ != nullptr && view_->session().showsChanges();
    const QString room = room_.isEmpty() ? QString() : QString::fromLatin1(kRoomSeparator) + room_;
    setWindowTitle(tr(kTitle) + room + (modified ? QString::fromLatin1(kModifiedMark) : QString()));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A close during a write waits for the write to end (about a second): a processor left with
    // half of it would hold a mix of two settings. A second close does not wait for it.
    if (!closeWaited_ && view_ != nullptr && view_->session().closeAfterWrite()) {
        closeWaited_ = true;
        event->ignore();
        return;
    }
    // Changes are saved, written or given up first; a write chosen here closes once it is done.
    if (view_ != nullptr && !view_->session().settleChanges([this] { close(); })) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::openCompare(const QString& file, const QString& label) {
    auto* window = new CompareWindow(view_->session(), this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!file.isEmpty()) {
        window->comparePresetFile(file, label);
    }
    window->show();
}

void CMainFrame::addRoomsPanel(QWidget* panel) {
    auto* dock = new QDockWidget(tr(kRoomsDock), this);
    roomsDock_ = dock;
    dock->setObjectName(QStringLiteral("roomsDock"));
    // Shown and hidden from the View menu; it may float off a small screen's window.
    dock->setFeatures(QDockWidget::DockWidgetFloatable);
    dock->setWidget(panel);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->hide();
    QAction* toggle = dock->toggleViewAction();
    toggle->setObjectName(QStringLiteral("actionRooms"));
    toggle->setText(tr(kRoomsItem));
    if (menus_ != nullptr) {
        menus_->addViewItem(toggle);
    }
    // After the dock's own layout: the window takes the panel in or lets it go.
    const auto refitLater = [this] { QTimer::singleShot(0, this, &CMainFrame::refit); };
    connect(dock, &QDockWidget::visibilityChanged, this, refitLater);
    connect(dock, &QDockWidget::topLevelChanged, this, refitLater);
}

bool CMainFrame::roomsBeside() const {
    return roomsDock_ != nullptr && !roomsDock_->isHidden() && !roomsDock_->isFloating();
}

int CMainFrame::barsHeight() const {
    return menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
}

void CMainFrame::applySize(int width) {
    const int area = scroll_->width();
    const int height = scroll_->height() + barsHeight();
    const bool beside = roomsBeside();
    const int narrowest = area + (beside ? sideMinimum_ : 0);
    const int widest = beside ? std::max(area + side_, widest_) : area;
    setMinimumSize(narrowest, height);
    setMaximumSize(widest, height);
    resize(std::clamp(width, narrowest, widest), height);
}

bool CMainFrame::event(QEvent* event) {
    // The bars settle their heights once they are polished and filled: the window follows.
    if (event->type() == QEvent::LayoutRequest && !fitting_) {
        fitting_ = true;
        applySize(width());
        fitting_ = false;
    }
    return QMainWindow::event(event);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!fitting_ && roomsBeside() && isVisible()) {
        const int separator =
            style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
        QSettings().setValue(kRoomsWidthKey, width() - scroll_->width() - separator);
    }
}

void CMainFrame::setRoomName(const QString& room) {
    room_ = room;
    syncTitle();
}

void CMainFrame::setWindowHistory(WindowHistory* history) {
    history_ = history;
    connect(&view_->session(), &ConsoleSession::transferCompleted, this,
            [history](bool written, const QString& device) {
                history->keep(written, device.toStdString());
            });
    menus_->setHistoryAvailable([this] { return history_->lastPlace().has_value(); });
}

void CMainFrame::openHistory() {
    if (history_ == nullptr || !history_->lastPlace()) {
        return;
    }
    const HistoryPlace& place = *history_->lastPlace();
    auto* window = new HistoryWindow(view_->session(), place.store,
                                     QString::fromStdString(place.device), this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &HistoryWindow::compareRequested, this,
            [this](const QString& file, const QString& label) { openCompare(file, label); });
    window->show();
}

QRect CMainFrame::availableArea() const {
    const QScreen* screen = this->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

void CMainFrame::centreOnScreen() {
    if (const QRect area = availableArea(); area.isValid()) {
        fitInto(area);
    }
}

void CMainFrame::refit() {
    if (const QRect area = availableArea(); area.isValid()) {
        fitInto(area, false);
    }
}

void CMainFrame::fitInto(const QRect& available, bool centre) {
    fitting_ = true;
    const QSize client(kClientWidth, kClientHeight);
    const bool beside = roomsBeside();
    const int separator =
        beside ? style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this) : 0;
    const int roomsMinimum =
        beside ? std::max(kRoomsMinimumWidth, roomsDock_->minimumSizeHint().width()) : 0;
    const int roomsWanted =
        beside ? std::clamp(QSettings().value(kRoomsWidthKey, kRoomsDefaultWidth).toInt(),
                            roomsMinimum, std::max(roomsMinimum, kRoomsMaximumWidth))
               : 0;
    // The window manager's frame, and the menu and status bars above and below the view.
    const QSize frame = frameGeometry().size() - size();
    const int bars = barsHeight();
    const QSize room = (available.size() - frame - QSize(0, bars)).expandedTo(QSize(1, 1));
    // A scroll bar in one direction takes its width from the other.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    // The panel gives up width before the view does, down to its minimum.
    int side = 0;
    if (beside) {
        const int view = client.width() + (room.height() < client.height() ? bar : 0);
        side = separator + std::clamp(room.width() - separator - view, roomsMinimum, roomsWanted);
    }
    const QSize forView = QSize(room.width() - side, room.height()).expandedTo(QSize(1, 1));
    QSize area = client.boundedTo(forView);
    if (area.width() < client.width()) {
        area.setHeight(std::min(client.height() + bar, forView.height()));
    }
    if (area.height() < client.height()) {
        area.setWidth(std::min(client.width() + bar, forView.width()));
    }
    scroll_->setFixedSize(area);
    side_ = side;
    sideMinimum_ = beside ? separator + roomsMinimum : 0;
    // Only the panel's width may change by the user's hand.
    widest_ = beside ? std::min(area.width() + separator + kRoomsMaximumWidth,
                                available.width() - frame.width())
                     : 0;
    const QSize window(area.width() + side, area.height() + bars);
    applySize(window.width());
    layout()->activate();

    QRect placed(frameGeometry().topLeft(), window + frame);
    if (centre) {
        placed.moveCenter(available.center());
    } else {
        placed.moveRight(std::min(placed.right(), available.right()));
        placed.moveBottom(std::min(placed.bottom(), available.bottom()));
    }
    // Where the window is as large as the area, its top-left corner stays on the screen.
    placed.moveLeft(std::max(placed.left(), available.left()));
    placed.moveTop(std::max(placed.top(), available.top()));
    move(placed.topLeft());
    fitting_ = false;
}

} // namespace mivo
