#pragma once

#include <QMainWindow>

class QDockWidget;
class QScrollArea;

namespace mivo {

class CMivoView;
class MainMenus;
class WindowHistory;

// The one window: the view under a menu bar, a status bar below; fixed size, no resizing or
// maximising, except that the rooms panel docked beside the view may be made wider or narrower
// by the window's width. On a screen too small for it the panel narrows first, then the view
// scrolls inside the window. Its title ends with "*" while the setting holds changes.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The client area: 1024 x 720 less a dialog frame and a caption, so that the whole
    // window keeps the console's familiar size; the menu and status bars come on top.
    static constexpr int kClientWidth = 1018;
    static constexpr int kClientHeight = 692;

    explicit CMainFrame(QWidget* view);
    ~CMainFrame() override;

    // The rooms panel's narrowest and widest docked width, and the width it starts at.
    static constexpr int kRoomsMinimumWidth = 200;
    static constexpr int kRoomsMaximumWidth = 900;
    static constexpr int kRoomsDefaultWidth = 420;

    // Fits the window into its screen's available area and centres it there.
    void centreOnScreen();
    // Keeps the whole window inside `available`: where it does not fit, the rooms panel narrows
    // to its minimum, then the window shrinks to the area and the view scrolls. `centre` places
    // the window in the middle of the area; otherwise it moves only as far as it must.
    void fitInto(const QRect& available, bool centre = true);
    // The dock of the rooms panel, or null before there is one.
    QDockWidget* roomsDock() const { return roomsDock_; }
    // The rooms panel docked and shown beside the view.
    bool roomsBeside() const;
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
    // The panel's width, as the user sets it by the window's, is kept for the next start.
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void syncTitle();
    // Fits again into the screen the window is on, keeping its place where it can.
    void refit();
    QRect availableArea() const;
    int barsHeight() const;
    // Sets the window's size and its limits from the view's area and the panel beside it.
    void applySize(int width);

    CMivoView* view_;
    QScrollArea* scroll_;
    MainMenus* menus_ = nullptr;
    const WindowHistory* history_ = nullptr;
    QString room_;
    bool closeWaited_ = false;
    QDockWidget* roomsDock_ = nullptr;
    bool fitting_ = false;
    int side_ = 0;        // the panel's width with its separator, as fitted
    int sideMinimum_ = 0; // the narrowest the user may make it
    int widest_ = 0;      // the widest window the screen takes
};

} // namespace mivo
