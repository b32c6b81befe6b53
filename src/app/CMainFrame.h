#pragma once

#include <QMainWindow>

namespace mivo {

// The one window: fixed size, no menu bar, no resizing or maximising.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The client area: 1024 x 720 less a dialog frame and a caption, so that the whole
    // window keeps the console's familiar size.
    static constexpr int kClientWidth = 1018;
    static constexpr int kClientHeight = 692;

    explicit CMainFrame(QWidget* view);

    void centreOnScreen();

protected:
    // A close during a write waits for the write to end (about a second): a processor left
    // with half of it would hold a mix of two settings. A second close does not wait.
    void closeEvent(QCloseEvent* event) override;

private:
    bool closeWaited_ = false;
};

} // namespace mivo
