#include "PresetFileFixture.h"

#include "presets/PresetFile.h"

#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace mivo {
namespace {

struct TargetCase {
    const char* what;
    // Puts the thing at `p`; false when this system cannot make it here.
    std::function<bool(const fs::path& p)> make;
};

bool makeLink(const fs::path& to, const fs::path& p) {
    std::error_code ec;
    fs::create_symlink(to, p, ec);
    return !ec;
}

std::vector<TargetCase> nonRegularTargets(const fs::path& dir) {
    std::vector<TargetCase> cases = {
        {"folder", [](const fs::path& p) { return fs::create_directory(p); }},
        {"link to nothing", [dir](const fs::path& p) { return makeLink(dir / "absent.cfg", p); }},
        {"link to a folder",
         [dir](const fs::path& p) {
             fs::create_directory(dir / "sub");
             return makeLink(dir / "sub", p);
         }},
    };
#ifndef _WIN32
    cases.push_back({"FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }});
    // The null device's numbers: replacing a node like it as root is what must never happen.
    cases.push_back({"character device", [](const fs::path& p) {
                         return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
                     }});
    cases.push_back(
        {"link to a device", [](const fs::path& p) { return makeLink("/dev/null", p); }});
#endif
    return cases;
}

// Whatever is at a preset's path and is not a regular file stays as it was: no save replaces it.
TEST_F(PresetFileTest, SaveRefusesEveryTargetThatIsNotARegularFile) {
    for (const TargetCase& c : nonRegularTargets(dir)) {
        SCOPED_TRACE(c.what);
        const fs::path target = dir / "target.cfg";
        if (!c.make(target)) {
            continue; // e.g. device nodes need root, links need rights on Windows
        }
        const fs::file_type before = fs::symlink_status(target).type();
        ParameterImage copy = image;
        for (const PresetResult& r :
             {savePreset(target, copy), storeImage(target, image), checkWritableTarget(target)}) {
            EXPECT_EQ(r.status, PresetStatus::CreateFailed);
            EXPECT_NE(r.message.find("not a regular file"), std::string::npos) << r.message;
        }
        EXPECT_EQ(fs::symlink_status(target).type(), before);
        fs::remove(target);
        fs::remove_all(dir / "sub");
        EXPECT_TRUE(entries(dir).empty());
    }
}

TEST_F(PresetFileTest, SaveGoesThroughALinkToARegularFile) {
    writeAll(dir / "real.cfg", pattern(204));
    if (!makeLink(dir / "real.cfg", dir / "link.cfg")) {
        GTEST_SKIP() << "symbolic links cannot be made here";
    }
    EXPECT_TRUE(checkWritableTarget(dir / "link.cfg").ok());
    ASSERT_TRUE(savePreset(dir / "link.cfg", image).ok());
    EXPECT_TRUE(fs::is_symlink(dir / "link.cfg"));
    EXPECT_EQ(readAll(dir / "real.cfg").size(), 204u);
}

// Opening never waits on a FIFO nor reads a device: both are refused at once.
TEST_F(PresetFileTest, LoadRefusesWhatIsNotARegularFile) {
    for (const TargetCase& c : nonRegularTargets(dir)) {
        SCOPED_TRACE(c.what);
        const fs::path source = dir / "source.cfg";
        if (!c.make(source)) {
            continue;
        }
        const ParameterImage before = image;
        const PresetResult r = loadPreset(source, image);
        EXPECT_EQ(r.status, PresetStatus::OpenFailed);
        if (c.what != std::string("link to nothing")) {
            EXPECT_NE(r.message.find("not a regular file"), std::string::npos) << r.message;
        }
        EXPECT_EQ(image, before);
        fs::remove(source);
        fs::remove_all(dir / "sub");
    }
}

#ifndef _WIN32
// The temporary name does not grow with the target's: a name as long as the file system takes
// is saved like any other. (Windows limits the whole path rather than the name.)
TEST_F(PresetFileTest, LongestFileNameSaves) {
    const fs::path target = dir / (std::string(250, 'p') + ".cfg");
    ASSERT_TRUE(savePreset(target, image).ok());
    EXPECT_EQ(readAll(target).size(), 204u);
    EXPECT_EQ(entries(dir).size(), 1u);
}
#endif

} // namespace
} // namespace mivo
