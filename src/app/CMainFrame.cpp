#include "app/CMainFrame.h"

#include "app/CMivoView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

namespace mivo {

namespace {
// Karaoke pre-amplifier console.
constexpr const char* kTitle = QT_TRANSLATE_NOOP("mivo::CMainFrame", "卡拉OK前级控制台[V5270]");
} // namespace

CMainFrame::CMainFrame(QWidget* view) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setMenuBar(nullptr);
    menuBar()->hide();
    setCentralWidget(view);
    setFixedSize(kClientWidth, kClientHeight);
    setWindowTitle(tr(kTitle));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    auto* view = qobject_cast<CMivoView*>(centralWidget());
    if (!closeWaited_ && view != nullptr && view->closeAfterWrite()) {
        closeWaited_ = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::centreOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace mivo
