#include "app/CMainFrame.h"

#include "app/CMivoView.h"
#include "app/CompareWindow.h"
#include "app/EditHistory.h"
#include "app/HistoryWindow.h"
#include "app/MainMenus.h"
#include "app/StatusLine.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

namespace mivo {

namespace {
// Karaoke pre-amplifier console.
constexpr const char* kTitle = QT_TRANSLATE_NOOP("mivo::CMainFrame", "卡拉OK前级控制台[V5270]");
constexpr const char* kModifiedMark = "*";
constexpr const char* kRoomSeparator = " - ";
constexpr const char* kRoomsDock = QT_TRANSLATE_NOOP("mivo::CMainFrame", "房间");
} // namespace

CMainFrame::CMainFrame(QWidget* view) : view_(qobject_cast<CMivoView*>(view)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setCentralWidget(view);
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
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    syncTitle();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::syncTitle() {
    const bool modified = view_ != nullptr && view_->history().modified();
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

void CMainFrame::setSnapshotStore(const SnapshotStore* store) {
    store_ = store;
    menus_->setHistoryAvailable(
        [this] { return store_ != nullptr && !view_->lastPort().isEmpty(); });
}

void CMainFrame::openHistory() {
    if (store_ == nullptr || view_->lastPort().isEmpty()) {
        return;
    }
    auto* window = new HistoryWindow(*view_, *store_, view_->lastPort(), this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &HistoryWindow::compareRequested, this,
            [this](const QString& file, const QString& label) { openCompare(file, label); });
    window->show();
}

void CMainFrame::centreOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace mivo
