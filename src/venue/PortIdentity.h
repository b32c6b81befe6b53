#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

// A host name's addresses as text ("127.0.0.1", "::1"); none when it does not resolve.
using HostResolver = std::function<std::vector<std::string>(std::string_view host)>;

// The system's resolver (the hosts file, DNS).
std::vector<std::string> resolveHost(std::string_view host);

// What a port name reaches, so that two spellings of one port compare equal: two names reach
// the same port when their keys have one in common. A network port gives a key per address of
// its host, with the port number and without the scheme (tcp:// and rfc2217:// to one address
// are one bridge); a host that does not resolve stands as itself, in lower case. A local device
// is its path with symbolic links and repeated separators resolved (on Windows, its "COMn").
std::vector<std::string> portKeys(std::string_view port, const HostResolver& resolve = resolveHost);

} // namespace mivo
