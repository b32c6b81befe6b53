/*
 * Keeps the list of preferred ports free of empty and repeated ports and merges it with the ports
 * given for one run. The list functions work on the caller's vector and return false when they
 * leave it as it was.
 */
#include "link/PortPreferences.h"

#include <algorithm>
#include <utility>

namespace mivo {

std::vector<std::string> portsToTryFirst(const std::vector<std::string>& given,
                                         const std::vector<PortEntry>& kept) {
    std::vector<std::string> ports;
    // The first occurrence wins: given A, B and kept B, C the result is A, B, C.
    const auto addOnce = [&ports](const std::string& port) {
        if (!port.empty() && std::find(ports.begin(), ports.end(), port) == ports.end()) {
            ports.push_back(port);
        }
    };
    for (const std::string& port : given) {
        addOnce(port);
    }
    for (const PortEntry& entry : kept) {
        addOnce(entry.port);
    }
    return ports;
}

bool addPortEntry(std::vector<PortEntry>& list, PortEntry entry) {
    // Only the port is compared, so a known port under a new name is refused too.
    if (entry.port.empty() || std::any_of(list.begin(), list.end(), [&](const PortEntry& e) {
            return e.port == entry.port;
        })) {
        return false;
    }
    list.push_back(std::move(entry));
    return true;
}

bool movePortEntry(std::vector<PortEntry>& list, std::size_t index, int delta) {
    if (index >= list.size() || (delta != -1 && delta != 1)) {
        return false;
    }
    // The ends are ruled out first, so that index - 1 below cannot wrap around at 0.
    if ((delta < 0 && index == 0) || (delta > 0 && index + 1 == list.size())) {
        return false;
    }
    const std::size_t other = delta < 0 ? index - 1 : index + 1;
    std::swap(list[index], list[other]);
    return true;
}

std::string portEntryLabel(const PortEntry& entry) {
    return entry.name.empty() ? entry.port : entry.name + " (" + entry.port + ")";
}

} // namespace mivo
