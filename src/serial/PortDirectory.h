#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

// Maps the port numbers 1..256 that the connection sequencer scans onto devices. Network ports
// named on the command line ("tcp://HOST:PORT", "rfc2217://HOST:PORT") come first, in the order
// given. On Windows the number n after them is the device "COMn". Elsewhere the local devices
// named on the command line follow, in the order given, then the system's serial ports sorted
// by name.
class PortDirectory {
public:
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 256;

    enum class SystemPorts { Include, Exclude };

    explicit PortDirectory(std::vector<std::string> preferred = {},
                           SystemPorts system = SystemPorts::Include);

    // "COM9" below 10, "\\.\COM10" from 10 up: the form the Windows API opens.
    static std::string windowsDeviceName(int portNumber);
    // The system's "COMn" for a Windows device however it is written ("com3", "\\.\COM12"):
    // Windows names are case-blind and the device namespace prefix is optional.
    static std::string windowsPortName(std::string_view device);

    // The device behind a port number, none when the number is out of range or unused. Asking
    // for port 1 takes a fresh look at the system's ports: every scan starts there.
    std::optional<std::string> device(int portNumber);
    bool exists(int portNumber);

    // The whole mapping as it stands, port 1 first (on Windows: the system's "COMn" names).
    const std::vector<std::string>& devices() const { return devices_; }
    // The devices named on the command line, as given.
    const std::vector<std::string>& preferred() const { return preferred_; }
    void refresh();

private:
    int networkCount() const;

    std::vector<std::string> preferred_;
    SystemPorts system_;
    std::vector<std::string> devices_;
    bool listed_ = false;
};

} // namespace mivo
