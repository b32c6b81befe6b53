#pragma once

#include "serial/OpenProblem.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace mivo {

// One port a link tried, and what became of it.
struct PortTried {
    std::string device;
    // Why it did not open, where the serial layer could tell.
    std::optional<OpenProblem> problem;
    // It opened, and the link went on to greet the processor there.
    bool opened = false;
};

// Beneath the link's own "not found" message: each port tried, with the reason it did not link
// (no such device, not a serial device, permission and the group, busy, no answer), in the
// window's language.
QString portFailureText(const std::vector<PortTried>& ports);

// Why a link to one port failed, as a line of portFailureText has it ("COM3: busy ..."); the
// reason alone without a device, empty for LinkFailure::Kind::None.
QString linkFailureText(const LinkFailure& failure);

// Beneath the serial driver's own error box: the device it concerns.
QString portErrorText(const std::string& device);

} // namespace mivo
