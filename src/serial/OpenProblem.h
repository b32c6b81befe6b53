#pragma once

#include "link/LinkFailure.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace mivo {

// Looks at a device that failed to open: a path that is no terminal device is NotSerial,
// whatever its permissions. `permissionError` is the serial library's verdict,
// which stands for a refusal and for a device held by another program alike. None when the
// user can do nothing about it (the device is gone, its settings were refused).
std::optional<OpenProblem> diagnoseOpenFailure(const std::string& device, bool permissionError);

// What to tell the user about the devices that did not open, one paragraph per cause; empty for
// none. Shown by the console and mivo-cli after the link's own "not found" message.
std::string explainOpenProblems(const std::vector<OpenProblem>& problems);

// The Unreachable reason of a network port that said nothing for `waited`: "no answer within
// 3 s" for whole seconds, else to a tenth ("no answer within 7.9 s").
std::string noAnswerWithin(std::chrono::milliseconds waited);

// The Unreachable reason of a network port that sent characters, none of them the reply.
inline constexpr const char* kOnlyNoise = "no reply, only noise";

} // namespace mivo
