#pragma once

#include <QObject>

class QLabel;
class QStatusBar;

namespace mivo {

class ConsoleSession;

// The status bar: link state, the port linked, the preset file the setting came from, and
// whether the setting holds changes.
class StatusLine : public QObject {
    Q_OBJECT
public:
    StatusLine(QStatusBar& bar, ConsoleSession& session);
    void sync();

private:
    ConsoleSession& session_;
    QLabel* link_;
    QLabel* port_;
    QLabel* preset_;
    QLabel* change_;
};

} // namespace mivo
