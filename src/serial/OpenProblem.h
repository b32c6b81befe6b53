#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace mivo {

// Why a serial device that exists did not open, when the user can do something about it.
struct OpenProblem {
    enum class Kind {
        Refused,     // the device's permissions keep this user out
        Busy,        // another program holds it
        NotSerial,   // a folder, a file or a device that is not a terminal: no group helps
        Unreachable, // a network port that did not connect; `reason` says why
    };
    Kind kind = Kind::Refused;
    std::string device;
    // Refused only: the group that owns the device (its name, or its number when it has none),
    std::string group;
    // whether the device's mode lets that group read and write it,
    bool groupMayOpen = true;
    // and whether the user is in that group already, but this session started before.
    bool joinedSinceLogin = false;
    // NotSerial only: what it is instead ("a folder", "a regular file", ...).
    std::string nature;
    // Unreachable only: "name not resolved", "connection refused", "no answer within 3 s".
    std::string reason;

    bool operator==(const OpenProblem&) const = default;
};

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

} // namespace mivo
