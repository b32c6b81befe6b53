#pragma once

#include <string>
#include <vector>

namespace mivo {

class Dialogs;

// Before a link starts: for every venue server among `ports` (rooms reached through it) that
// has no token in memory, asks for a user and password and logs in, keeping the token in
// memory alone. False when a login was cancelled (nothing said) or refused (said): then no link
// may start. Runs outside any port's open, so the dialog never sits inside the driver's calls.
bool logInToRelayServers(const std::vector<std::string>& ports, Dialogs& dialogs);

} // namespace mivo
