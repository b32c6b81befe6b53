/*
 * Keeps the user's port list in QSettings and turns it into the directory the serial port draws
 * its devices from. Reading or saving the list also hands the CA files to setPortTlsFiles, so that
 * what is registered for a port follows the list. PortRouting replaces the port's whole directory
 * whenever it switches between the kept list and a single device.
 */
#include "app/PortRouting.h"

#include "link/TlsFiles.h"
#include "serial/CSerialPort.h"

#include <QSettings>

namespace mivo {
namespace {

constexpr const char* kPortsKey = "ports";
constexpr const char* kPortField = "port";
constexpr const char* kNameField = "name";
constexpr const char* kCaField = "ca";

} // namespace

std::vector<PortEntry> keptPortEntries() {
    QSettings settings;
    std::vector<PortEntry> entries;
    const int count = settings.beginReadArray(kPortsKey);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        addPortEntry(entries, {settings.value(kPortField).toString().toStdString(),
                               settings.value(kNameField).toString().toStdString(),
                               settings.value(kCaField).toString().toStdString()});
    }
    settings.endArray();
    // A TLS port is opened with its entry's CA wherever it is opened from.
    for (const PortEntry& entry : entries) {
        if (!entry.ca.empty()) {
            setPortTlsFiles(entry.port, {entry.ca, "", ""});
        }
    }
    return entries;
}

void keepPortEntries(const std::vector<PortEntry>& entries) {
    // Has to run before the settings are cleared, as it needs the old list to know whose CA to
    // withdraw. A port deleted from the list would otherwise keep its CA.
    for (const PortEntry& before : keptPortEntries()) {
        if (!before.ca.empty()) {
            setPortTlsFiles(before.port, {}); // until the list below says otherwise
        }
    }
    QSettings settings;
    // An entry without a CA writes no such field, so an old one at the same index would survive
    // without this.
    settings.remove(kPortsKey);
    settings.beginWriteArray(kPortsKey, static_cast<int>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        settings.setArrayIndex(static_cast<int>(i));
        settings.setValue(kPortField, QString::fromStdString(entries[i].port));
        settings.setValue(kNameField, QString::fromStdString(entries[i].name));
        if (!entries[i].ca.empty()) {
            settings.setValue(kCaField, QString::fromStdString(entries[i].ca));
        }
    }
    settings.endArray();
    for (const PortEntry& entry : entries) {
        if (!entry.ca.empty()) {
            setPortTlsFiles(entry.port, {entry.ca, "", ""});
        }
    }
}

PortRouting::PortRouting(CSerialPort& port, std::vector<std::string> given)
    : port_(port), given_(std::move(given)) {}

void PortRouting::useKeptList() {
    // Reads the settings again on every call, so a list saved since the last one counts.
    port_.directory() = PortDirectory(portsToTryFirst(given_, keptPortEntries()));
    onlyOne_ = false;
}

void PortRouting::useOnly(const std::string& device) {
    port_.directory() = PortDirectory({device}, PortDirectory::SystemPorts::Exclude);
    onlyOne_ = true;
}

} // namespace mivo
