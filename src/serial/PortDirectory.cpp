#include "serial/PortDirectory.h"

#include "link/NetworkPortName.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>
#include <cctype>

namespace mivo {

PortDirectory::PortDirectory(std::vector<std::string> preferred, SystemPorts system)
    : preferred_(std::move(preferred)), system_(system) {
    // Network ports first, in the order given: they are tried before any local device.
    std::stable_partition(preferred_.begin(), preferred_.end(), [](const std::string& name) {
        return parseNetworkPortName(name).has_value();
    });
}

std::string PortDirectory::windowsDeviceName(int portNumber) {
    // Only COM1..COM9 have the short DOS name; higher numbers need the device namespace.
    const std::string name = "COM" + std::to_string(portNumber);
    return portNumber < 10 ? name : "\\\\.\\" + name;
}

std::string PortDirectory::windowsPortName(std::string_view device) {
    constexpr std::string_view kNamespace = "\\\\.\\";
    if (device.substr(0, kNamespace.size()) == kNamespace) {
        device.remove_prefix(kNamespace.size());
    }
    std::string name(device);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

void PortDirectory::refresh() {
    devices_ = preferred_;
    if (system_ == SystemPorts::Include) {
        std::vector<std::string> found;
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
            found.push_back(info.portName().toStdString());
#else
            found.push_back(info.systemLocation().toStdString());
#endif
        }
        std::sort(found.begin(), found.end());
        for (std::string& name : found) {
            if (std::find(devices_.begin(), devices_.end(), name) == devices_.end()) {
                devices_.push_back(std::move(name));
            }
        }
    }
    if (devices_.size() > static_cast<std::size_t>(kLastPort)) {
        devices_.resize(kLastPort);
    }
    listed_ = true;
}

std::optional<std::string> PortDirectory::device(int portNumber) {
    if (portNumber < kFirstPort || portNumber > kLastPort) {
        return std::nullopt;
    }
    if (portNumber == kFirstPort || !listed_) {
        refresh();
    }
    const auto index = static_cast<std::size_t>(portNumber - kFirstPort);
#ifdef Q_OS_WIN
    // Network ports given come first; COMn follows them, numbered on from there.
    const int network = networkCount();
    if (portNumber <= network) {
        return devices_[index];
    }
    return windowsDeviceName(portNumber - network);
#else
    if (index >= devices_.size()) {
        return std::nullopt;
    }
    return devices_[index];
#endif
}

int PortDirectory::networkCount() const {
    int count = 0;
    for (const std::string& name : devices_) {
        if (parseNetworkPortName(name)) {
            ++count;
        }
    }
    return count;
}

bool PortDirectory::exists(int portNumber) {
    const std::optional<std::string> name = device(portNumber);
    if (!name) {
        return false;
    }
    // Whether a network port is there shows only when it is opened.
    if (parseNetworkPortName(*name)) {
        return true;
    }
#ifdef Q_OS_WIN
    // The list taken at port 1 holds the system's "COMn" names and the ones given.
    const std::string shortName = "COM" + std::to_string(portNumber - networkCount());
    return std::any_of(devices_.begin(), devices_.end(), [&](const std::string& listed) {
        return windowsPortName(listed) == shortName;
    });
#else
    return QFileInfo::exists(QString::fromStdString(*name));
#endif
}

} // namespace mivo
