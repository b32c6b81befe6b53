#pragma once

#include "link/PortPreferences.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace mivo {

// Device → Ports…: the ports the read tries first, in order, each with an optional name: the
// system's serial ports (listed afresh each time the dialog opens) and network ports typed in,
// a TLS one with the CA file its bridge is checked against.
class PortsDialog : public QDialog {
    Q_OBJECT
public:
    PortsDialog(std::vector<PortEntry> entries, QWidget* parent = nullptr);

    const std::vector<PortEntry>& entries() const { return entries_; }
    // Adds the network port typed in (or the chosen system port), named by the name typed in,
    // with the CA file typed in; a bad or repeated port, or a CA that is no file or is given
    // for a port without TLS, is refused with the reason shown under the list.
    void addNetworkPort();
    void addSystemPort();

private:
    void add(const QString& port, const QString& ca = {});
    void move(int delta);
    void remove();
    void refill(int selectRow);
    void nameEdited(int row, int column);

    std::vector<PortEntry> entries_;
    QTableWidget* table_;
    QComboBox* systemPorts_;
    QLineEdit* networkPort_;
    QLineEdit* name_;
    QLineEdit* ca_;
    QLabel* problem_;
    bool filling_ = false;
};

} // namespace mivo
