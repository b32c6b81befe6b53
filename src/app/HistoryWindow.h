#pragma once

#include "history/SnapshotStore.h"

#include <QDialog>
#include <QString>

#include <vector>

class QTableWidget;
class QPushButton;

namespace mivo {

class ConsoleSession;

// The snapshots kept for one device, newest first: when, and what happened. "Open" loads one
// into the console as a preset is loaded; "Compare" opens it in the compare window.
class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    HistoryWindow(ConsoleSession& session, const SnapshotStore& store, const QString& device,
                  QWidget* parent);

    QTableWidget* table() const { return table_; }
    const std::vector<Snapshot>& snapshots() const { return snapshots_; }
    void openSelected();

signals:
    void compareRequested(const QString& file, const QString& label);

private:
    const Snapshot* selected() const;

    ConsoleSession& session_;
    std::vector<Snapshot> snapshots_;
    QTableWidget* table_;
    QPushButton* open_;
    QPushButton* compare_;
};

} // namespace mivo
