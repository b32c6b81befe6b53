#pragma once

#include <string>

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

// Why a link to one port failed, in kinds: a front-end words it in its own language, where the
// link's message holds it in English.
struct LinkFailure {
    enum class Kind {
        None,     // it did not fail, or in a way the link's message alone tells
        Missing,  // no such device
        Problem,  // it did not open or connect, or a network port did not answer: `problem`
        NoAnswer, // it opened, but no processor answered the greeting
        Lost,     // the device or the connection went away midway
    };
    Kind kind = Kind::None;
    std::string device;
    OpenProblem problem; // Problem only

    bool operator==(const LinkFailure&) const = default;
};

} // namespace mivo
