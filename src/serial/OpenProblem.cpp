#include "serial/OpenProblem.h"

#include <QtGlobal>

#include <algorithm>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#endif

namespace mivo {
namespace {

#ifdef Q_OS_UNIX
std::string groupName(gid_t gid) {
    const group* g = ::getgrgid(gid);
    return g != nullptr ? std::string(g->gr_name) : std::to_string(gid);
}

bool processHasGroup(gid_t gid) {
    if (::getegid() == gid) {
        return true;
    }
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(n > 0 ? n : 0));
    if (n > 0 && ::getgroups(n, groups.data()) == n) {
        for (const gid_t g : groups) {
            if (g == gid) {
                return true;
            }
        }
    }
    return false;
}

// The group database lists the user in the group, but this process does not have it: the user
// was added after logging in.
bool joinedSinceLogin(gid_t gid) {
    const passwd* user = ::getpwuid(::getuid());
    if (user == nullptr || processHasGroup(gid)) {
        return false;
    }
    int n = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &n) < 0) {
        groups.resize(static_cast<std::size_t>(n));
        if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &n) < 0) {
            return false;
        }
    }
    groups.resize(static_cast<std::size_t>(n));
    for (const gid_t g : groups) {
        if (g == gid) {
            return true;
        }
    }
    return false;
}
#endif

#ifdef Q_OS_UNIX
// What a path that is no serial device is instead; empty for a terminal device (or one that
// cannot be told apart from one).
std::string notSerialNature(const std::string& device, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) {
        return "a folder";
    }
    if (S_ISREG(st.st_mode)) {
        return "a regular file";
    }
    if (S_ISBLK(st.st_mode)) {
        return "a block device (a disk)";
    }
    if (!S_ISCHR(st.st_mode)) {
        return "neither a file nor a device";
    }
    // Linux names each character device's class: serial ports are "tty" devices.
    std::error_code ec;
    const std::filesystem::path subsystem = "/sys/dev/char/" + std::to_string(major(st.st_rdev)) +
                                            ":" + std::to_string(minor(st.st_rdev)) + "/subsystem";
    const auto cls = std::filesystem::canonical(subsystem, ec);
    if (!ec) {
        return cls.filename() == "tty" ? std::string() : "a device that is not a terminal";
    }
    // Elsewhere (and for pseudo-terminals, which have no class entry) ask the device itself.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {}; // cannot be told: the group advice may help
    }
    const bool terminal = ::isatty(fd) != 0;
    ::close(fd);
    return terminal ? std::string() : "a device that is not a terminal";
}
#endif

// "a", "a and b", "a, b and c"
std::string listOf(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += i + 1 == names.size() ? " and " : ", ";
        }
        text += names[i];
    }
    return text;
}

std::string paragraph(const OpenProblem& cause, const std::vector<std::string>& devices) {
    const bool one = devices.size() == 1;
    const std::string subject =
        std::string(one ? "The serial device " : "The serial devices ") + listOf(devices);
    const std::string it = one ? "it" : "them";
    const std::string quotedGroup = "\"" + cause.group + "\"";
    switch (cause.kind) {
    case OpenProblem::Kind::NotSerial:
        return one ? listOf(devices) + " is " + cause.nature + ", not a serial device."
                   : listOf(devices) + " are not serial devices: each is " + cause.nature + ".";
    case OpenProblem::Kind::Unreachable:
        return (one ? "The network port " : "The network ports ") + listOf(devices) + ": " +
               cause.reason + ".";
    case OpenProblem::Kind::Busy:
        return subject +
               (one ? " is in use by another program: close that program"
                    : " are in use by other programs: close them") +
               " and try again.";
    case OpenProblem::Kind::Refused:
        if (!cause.groupMayOpen) {
            return subject + (one ? " exists" : " exist") + ", but your user may not open " + it +
                   ", and " + (one ? "its" : "their") + " permissions give " +
                   (one ? "its" : "their") + " group " + quotedGroup +
                   " no access either: ask the system's administrator for access.";
        }
        if (cause.joinedSinceLogin) {
            return subject + (one ? " belongs" : " belong") + " to the group " + quotedGroup +
                   ", which your user has joined since this session started: log out and in "
                   "again to use " +
                   it + ".";
        }
        return subject + (one ? " exists" : " exist") + ", but your user may not open " + it +
               ". " + (one ? "It belongs" : "They belong") + " to the group " + quotedGroup +
               ": add your user to that group (sudo usermod -aG " + cause.group +
               " $USER), then log out and in again.";
    }
    return {};
}

} // namespace

std::optional<OpenProblem> diagnoseOpenFailure(const std::string& device, bool permissionError) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0) {
        return std::nullopt;
    }
    // Before any advice on groups: a disk's group grants raw access to the disk.
    if (std::string nature = notSerialNature(device, st); !nature.empty()) {
        OpenProblem problem;
        problem.kind = OpenProblem::Kind::NotSerial;
        problem.device = device;
        problem.nature = std::move(nature);
        return problem;
    }
    if (::access(device.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
        OpenProblem problem;
        problem.kind = OpenProblem::Kind::Refused;
        problem.device = device;
        problem.group = groupName(st.st_gid);
        problem.groupMayOpen = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
        problem.joinedSinceLogin = problem.groupMayOpen && joinedSinceLogin(st.st_gid);
        return problem;
    }
#endif
    // Qt reports a port held elsewhere (its lock file, an exclusive open, Windows' sharing
    // violation) as a permission error; a refusal by the permissions was ruled out above.
    if (permissionError) {
        OpenProblem problem;
        problem.kind = OpenProblem::Kind::Busy;
        problem.device = device;
        return problem;
    }
    return std::nullopt;
}

std::string explainOpenProblems(const std::vector<OpenProblem>& problems) {
    // Devices with the same cause share one paragraph, in the order they were met.
    std::vector<std::pair<OpenProblem, std::vector<std::string>>> causes;
    for (const OpenProblem& p : problems) {
        OpenProblem cause = p;
        cause.device.clear();
        auto it = causes.begin();
        while (it != causes.end() && !(it->first == cause)) {
            ++it;
        }
        if (it == causes.end()) {
            causes.push_back({cause, {}});
            it = causes.end() - 1;
        }
        if (std::find(it->second.begin(), it->second.end(), p.device) == it->second.end()) {
            it->second.push_back(p.device);
        }
    }
    std::string text;
    for (const auto& [cause, devices] : causes) {
        if (!text.empty()) {
            text += '\n';
        }
        text += paragraph(cause, devices);
    }
    return text;
}

std::string noAnswerWithin(std::chrono::milliseconds waited) {
    const auto ms = waited.count();
    if (ms % 1000 == 0) {
        return "no answer within " + std::to_string(ms / 1000) + " s";
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(ms) / 1000.0);
    return "no answer within " + std::string(seconds) + " s";
}

} // namespace mivo
