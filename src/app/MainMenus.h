#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMainWindow;
class QMenu;

namespace mivo {

class CMivoView;
class ConsoleSession;
class QtTuningDialogs;
class TuningActions;

// The menu bar: File, Edit, Device, View, Help. Each item does what its button does and is
// enabled exactly when that would work.
class MainMenus : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRecent = 8;

    MainMenus(QMainWindow& window, CMivoView& view);
    ~MainMenus() override;

    QAction* action(const char* objectName) const;
    // Follows the buttons, the link and the history.
    void sync();
    // Puts a used preset at the top of the recent list.
    void addRecent(const QString& path);
    QStringList recent() const;
    // An item at the end of the View menu.
    void addViewItem(QAction* item);
    TuningActions& tuning() const { return *tuning_; }
    void setHistoryAvailable(std::function<bool()> available) {
        historyAvailable_ = std::move(available);
        sync();
    }

signals:
    void compareRequested();
    void historyRequested();
    void portsRequested();
    void venueRequested();

private:
    QAction* add(QMenu* menu, const char* name, const char* text);
    // File: import a filter file into a section, export a section.
    void addEqualiserItems(QMenu* file);
    // View: a measurement on the shown page's graph, and clearing it.
    void addMeasurementItems(QMenu* viewMenu);
    void fillRecent();
    void about();

    QMainWindow& window_;
    CMivoView& view_;
    ConsoleSession& session_;
    QMenu* recentMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    std::function<bool()> historyAvailable_;
    std::unique_ptr<QtTuningDialogs> tuningDialogs_;
    TuningActions* tuning_ = nullptr;
};

} // namespace mivo
