#pragma once

#include <QMainWindow>

class QScrollArea;

namespace mivo {

class CMivoView;
class MainMenus;
class WindowHistory;

// The one window: the view under a menu bar, a status bar below; fixed size, no resizing or
// maximising. On a screen too small for it the view scrolls inside the window. Its title ends with
// "*" while the setting holds changes.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The client area: 1024 x 720 less a dialog frame and a caption, so that the whole
    // window keeps the console's familiar size; the menu and status bars come on top.
    static constexpr int kClientWidth = 1018;
    static constexpr int kClientHeight = 692;

    explicit CMainFrame(QWidget* view);
    ~CMainFrame() override;

    // Fits the window into its screen's available area and centres it there.
    void centreOnScreen();
    // Keeps the whole window inside `available`: where the view does not fit, the window shrinks
    // to the area and the view scrolls.
    void fitInto(const QRect& available);
    QScrollArea* scrollArea() const { return scroll_; }
    MainMenus* menus() const { return menus_; }
    // Keeps the view's reads and writes in `history`, where History… finds the snapshots of
    // the processor used last.
    void setWindowHistory(WindowHistory* history);
    void openHistory();
    // A compare window against a preset file, `label` naming it.
    void openCompare(const QString& file = {}, const QString& label = {});
    // The rooms panel, docked beside the pages; hidden until a venue is open.
    void addRoomsPanel(QWidget* panel);
    // The room the console is linked to, named after the window's title; empty for none.
    void setRoomName(const QString& room);

protected:
    // Waits for a write under way, then settles unsaved changes.
    void closeEvent(QCloseEvent* event) override;

private:
    void syncTitle();

    CMivoView* view_;
    QScrollArea* scroll_;
    MainMenus* menus_ = nullptr;
    const WindowHistory* history_ = nullptr;
    QString room_;
    bool closeWaited_ = false;
};

} // namespace mivo
