/*
 * Keeps the user's ports as an array in the settings and replaces the serial port's directory to
 * decide which devices a read tries. The settings are read anew at each useKeptList(), so a list
 * saved by keepPortEntries() takes effect with the next such call, not at once.
 */
#include "app/PortRouting.h"

#include "serial/CSerialPort.h"

#include <QSettings>

namespace mivo {
namespace {

constexpr const char* kPortsKey = "ports";
constexpr const char* kPortField = "port";
constexpr const char* kNameField = "name";

} // namespace

std::vector<PortEntry> keptPortEntries() {
    QSettings settings;
    std::vector<PortEntry> entries;
    const int count = settings.beginReadArray(kPortsKey);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        addPortEntry(entries, {settings.value(kPortField).toString().toStdString(),
                               settings.value(kNameField).toString().toStdString()});
    }
    settings.endArray();
    return entries;
}

void keepPortEntries(const std::vector<PortEntry>& entries) {
    QSettings settings;
    // Without this, a shorter list would leave the old tail behind: going from five entries to
    // three, the fourth and fifth would stay in the settings.
    settings.remove(kPortsKey);
    settings.beginWriteArray(kPortsKey, static_cast<int>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        settings.setArrayIndex(static_cast<int>(i));
        settings.setValue(kPortField, QString::fromStdString(entries[i].port));
        settings.setValue(kNameField, QString::fromStdString(entries[i].name));
    }
    settings.endArray();
}

PortRouting::PortRouting(CSerialPort& port, std::vector<std::string> given)
    : port_(port), given_(std::move(given)) {}

void PortRouting::useKeptList() {
    port_.directory() = PortDirectory(portsToTryFirst(given_, keptPortEntries()));
    onlyOne_ = false;
}

void PortRouting::useOnly(const std::string& device) {
    // Exclude keeps the read from moving on to the system's ports.
    port_.directory() = PortDirectory({device}, PortDirectory::SystemPorts::Exclude);
    onlyOne_ = true;
}

} // namespace mivo
