#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mivo {

// A port the user keeps in the list the read tries first: a device or a network port
// ("tcp://HOST:PORT", "rfc2217://HOST:PORT", and both inside TLS), with a name of the user's
// choosing (may be empty), and for a TLS port the CA file its bridge is checked against (empty:
// the system's CAs).
struct PortEntry {
    std::string port;
    std::string name;
    std::string ca = {};

    bool operator==(const PortEntry&) const = default;
};

// The devices a read tries before the system's own ports: those given for this run first (in
// their order), then the kept entries in the list's order; each device once.
std::vector<std::string> portsToTryFirst(const std::vector<std::string>& given,
                                         const std::vector<PortEntry>& kept);

// Adds an entry at the end; false when the list has that port already (the list is unchanged).
bool addPortEntry(std::vector<PortEntry>& list, PortEntry entry);
// Moves entry `index` one place up (delta -1) or down (+1); false when it cannot move.
bool movePortEntry(std::vector<PortEntry>& list, std::size_t index, int delta);

// "Name (port)", or the port alone when the entry has no name.
std::string portEntryLabel(const PortEntry& entry);

} // namespace mivo
