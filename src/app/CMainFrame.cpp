#include "app/CMainFrame.h"

#include "app/CMivoView.h"
#include "app/CompareWindow.h"
#include "app/EditHistory.h"
#include "app/HistoryWindow.h"
#include "app/MainMenus.h"
#include "app/StatusLine.h"
#include "app/WindowHistory.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>

namespace mivo {

namespace {
// Karaoke pre-amplifier console.
constexpr const char* kTitle = QT_TRANSLATE_NOOP("mivo::CMainFrame", "卡拉OK前级控制台[V5270]");
constexpr const char* kModifiedMark = "*";
constexpr const char* kRoomSeparator = " - ";
constexpr const char* kRoomsDock = QT_TRANSLATE_NOOP("mivo::CMainFrame", "房间");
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
        new StatusLine(*statusBar(), *view_); // owned by the status bar
        connect(menus_, &MainMenus::compareRequested, this, [this] { openCompare(); });
        connect(menus_, &MainMenus::historyRequested, this, &CMainFrame::openHistory);
        connect(view_, &CMivoView::editorStateChanged, this, &CMainFrame::syncTitle);
        connect(view_, &CMivoView::presetFileUsed, menus_, &MainMenus::addRecent);
    }
    // The view keeps the console's client area; the bars add their own height to the window.
    view->setFixedSize(kClientWidth, kClientHeight);
    scroll_->setFixedSize(view->size());
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    syncTitle();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::syncTitle() {
    const bool modified = view_ != nullptr && view_->showsChanges();
    const QString room = room_.isEmpty() ? QString() : QString::fromLatin1(kRoomSeparator) + room_;
    setWindowTitle(tr(kTitle) + room + (modified ? QString::fromLatin1(kModifiedMark) : QString()));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A close during a write waits for the write to end (about a second): a processor left with
    // half of it would hold a mix of two settings. A second close does not wait for it.
    if (!closeWaited_ && view_ != nullptr && view_->closeAfterWrite()) {
        closeWaited_ = true;
        event->ignore();
        return;
    }
    // Changes are saved, written or given up first; a write chosen here closes once it is done.
    if (view_ != nullptr && !view_->settleChanges([this] { close(); })) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::openCompare(const QString& file, const QString& label) {
    auto* window = new CompareWindow(*view_, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!file.isEmpty()) {
        window->comparePresetFile(file, label);
    }
    window->show();
}

void CMainFrame::addRoomsPanel(QWidget* panel) {
    auto* dock = new QDockWidget(tr(kRoomsDock), this);
    dock->setObjectName(QStringLiteral("roomsDock"));
    // Stays once a venue is open; it may float off a small screen's window.
    dock->setFeatures(QDockWidget::DockWidgetFloatable);
    dock->setWidget(panel);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->hide();
}

void CMainFrame::setRoomName(const QString& room) {
    room_ = room;
    syncTitle();
}

void CMainFrame::setWindowHistory(WindowHistory* history) {
    history_ = history;
    connect(view_, &CMivoView::transferCompleted, this,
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
    auto* window =
        new HistoryWindow(*view_, place.store, QString::fromStdString(place.device), this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &HistoryWindow::compareRequested, this,
            [this](const QString& file, const QString& label) { openCompare(file, label); });
    window->show();
}

void CMainFrame::centreOnScreen() {
    const QScreen* screen = this->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen != nullptr) {
        fitInto(screen->availableGeometry());
    }
}

void CMainFrame::fitInto(const QRect& available) {
    const QSize client(kClientWidth, kClientHeight);
    layout()->activate();
    // The menu and status bars and the window manager's frame around the client area.
    const QSize around = frameGeometry().size() - scroll_->size();
    const QSize room = (available.size() - around).expandedTo(QSize(1, 1));
    QSize area = client.boundedTo(room);
    // A scroll bar in one direction takes its width from the other.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    if (area.width() < client.width()) {
        area.setHeight(std::min(client.height() + bar, room.height()));
    }
    if (area.height() < client.height()) {
        area.setWidth(std::min(client.width() + bar, room.width()));
    }
    scroll_->setFixedSize(area);
    layout()->activate();
    QRect frame = frameGeometry();
    frame.setSize(area + around);
    frame.moveCenter(available.center());
    // Where the window is as large as the area, its top-left corner stays on the screen.
    frame.moveLeft(std::max(frame.left(), available.left()));
    frame.moveTop(std::max(frame.top(), available.top()));
    move(frame.topLeft());
}

} // namespace mivo
