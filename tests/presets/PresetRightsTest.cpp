#include "PresetFileFixture.h"
#include "presets/PresetFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>
#include <string>

#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace mivo {
namespace {

#ifndef _WIN32
// Root may write any file, so rights are tried as an ordinary user: as root, the save runs in a
// child process that drops to nobody, with a second group for the group cases.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr gid_t kSecondGroup = 100;

bool runsAsRoot() {
    return ::geteuid() == 0;
}

// A supplementary group of the user the save runs as, other than its own.
std::optional<gid_t> secondGroup() {
    if (runsAsRoot()) {
        return kSecondGroup;
    }
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i) {
        if (groups[i] != ::getegid()) {
            return groups[i];
        }
    }
    return std::nullopt;
}

// Gives `path` to the user the save runs as (as root only: otherwise the user has it already).
void handOver(const fs::path& path, std::optional<gid_t> group = std::nullopt) {
    if (runsAsRoot()) {
        ASSERT_EQ(::chown(path.c_str(), kNobody, group.value_or(kNogroup)), 0);
    } else if (group) {
        ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), *group), 0);
    }
}

// Runs `save` as the unprivileged user; nullopt with `why` when no such user can be had.
std::optional<PresetResult> saveAsUser(const std::function<PresetResult()>& save,
                                       std::string& why) {
    if (!runsAsRoot()) {
        return save();
    }
    int channel[2];
    if (::pipe(channel) != 0) {
        why = "no pipe";
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const gid_t groups[] = {kNogroup, kSecondGroup};
        if (::setgroups(2, groups) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(2);
        }
        const PresetResult r = save();
        const std::string report = char('0' + static_cast<int>(r.status)) + r.message;
        const bool sent = ::write(channel[1], report.data(), report.size()) ==
                          static_cast<ssize_t>(report.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[256];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty()) {
        why = "the child process could not become user nobody (exit status " +
              std::to_string(status) + ")";
        return std::nullopt;
    }
    PresetResult r;
    r.status = static_cast<PresetStatus>(report[0] - '0');
    r.message = report.substr(1);
    return r;
}
#endif

// The user marked the preset read-only: a rename would replace it all the same, since it needs
// rights on the folder alone.
TEST_F(PresetFileTest, PresetTheUserMayNotWriteIsRefusedUntouched) {
    const fs::path target = dir / "locked.cfg";
    writeAll(target, pattern(204));
    // POSIX: no write bit for anyone; Windows: the read-only attribute.
    fs::permissions(target,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    image.set(30, 99);
#ifdef _WIN32
    const std::optional<PresetResult> r = savePreset(target, image);
    EXPECT_EQ(image[30], 99) << "a refused save leaves the image as it was";
#else
    handOver(dir);
    handOver(target);
    std::string why;
    const std::optional<PresetResult> r =
        saveAsUser([&] { return savePreset(target, image); }, why);
    if (!r) {
        GTEST_SKIP() << why;
    }
#endif
    EXPECT_EQ(r->status, PresetStatus::CreateFailed);
    EXPECT_NE(r->message.find("locked.cfg\": Permission denied"), std::string::npos) << r->message;
    EXPECT_EQ(readAll(target), pattern(204));
    EXPECT_EQ(entries(dir), std::vector<fs::path>{"locked.cfg"});
}

#ifndef _WIN32
// Windows gives a replaced preset the access list its folder hands down, as it does any new
// file there; the read-only attribute is kept by the refusal above.
TEST_F(PresetFileTest, ReplacedPresetKeepsItsModeAndGroup) {
    struct Case {
        const char* name;
        mode_t mode;
        std::optional<gid_t> group; // none: a group the user is not in
        std::optional<gid_t> expectedGroup;
    };
    const std::optional<gid_t> second = secondGroup();
    const Case cases[] = {
        // the umask's 0644 is what a replaced 0640 preset got
        {"private to the group", 0640, second, second},
        {"shared with the group", 0660, second, second},
        // The user may not give its file a group it is not in: the save goes ahead.
        {"group the user is not in", 0604, std::nullopt, kNogroup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.group ? !second : !runsAsRoot()) {
            std::cout << "note: case '" << c.name
                      << "' not run: it needs root or a second group of the user\n";
            continue;
        }
        const fs::path target = dir / "kept.cfg";
        writeAll(target, pattern(204));
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        handOver(dir);
        handOver(target, c.group.value_or(0));
        std::string why;
        const std::optional<PresetResult> r =
            saveAsUser([&] { return savePreset(target, image); }, why);
        if (!r) {
            GTEST_SKIP() << why;
        }
        ASSERT_TRUE(r->ok()) << r->message;
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        if (c.expectedGroup) {
            EXPECT_EQ(st.st_gid, *c.expectedGroup);
        }
        EXPECT_EQ(readAll(target).size(), 204u);
        EXPECT_EQ(entries(dir), std::vector<fs::path>{"kept.cfg"});
    }
}
#endif

} // namespace
} // namespace mivo
