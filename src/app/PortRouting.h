#pragma once

#include "link/PortPreferences.h"

#include <string>
#include <vector>

namespace mivo {

class CSerialPort;

// The list of ports the user keeps (Device → Ports…), in the settings.
std::vector<PortEntry> keptPortEntries();
void keepPortEntries(const std::vector<PortEntry>& entries);

// Which devices the window's read tries: normally the ports given for this run, then the kept
// list, then the system's ports; while a room is being connected, that room's port alone.
class PortRouting {
public:
    PortRouting(CSerialPort& port, std::vector<std::string> given);

    // The given ports and the kept list as they stand now, then the system's ports.
    void useKeptList();
    // Only this device: a room's port.
    void useOnly(const std::string& device);
    bool onlyOne() const { return onlyOne_; }

private:
    CSerialPort& port_;
    std::vector<std::string> given_;
    bool onlyOne_ = false;
};

} // namespace mivo
