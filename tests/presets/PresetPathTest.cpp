#include "PresetFileFixture.h"
#include "presets/NativeFile.h"
#include "presets/PresetFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace mivo {
namespace {

std::string utf8(std::u8string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

// Names outside the ANSI code page (Chinese) and inside it (Latin-1), in the folder and in the
// file name: Windows reads a narrow name in the ANSI code page, so only wide calls reach them.
struct NameCase {
    std::u8string_view folder;
    std::u8string_view file;
};
constexpr NameCase kNames[] = {
    {u8"预设", u8"舞台.cfg"},
    {u8"ascii", u8"舞台.cfg"},
    {u8"ascii", u8"Bühne.cfg"},
    {u8"Bühne", u8"Fête.cfg"},
};

TEST_F(PresetFileTest, NonAsciiNamesSaveReplaceLoadAndShowInMessages) {
    image.set(30, 44);
    const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(utf8(c.folder) + "/" + utf8(c.file));
        const fs::path folder = dir / c.folder;
        const fs::path file = folder / c.file;
        // A script's UTF-8 argument denotes the same file.
        EXPECT_EQ(native::pathFromUtf8(utf8(c.folder) + "/" + utf8(c.file)),
                  fs::path(c.folder) / c.file);
        fs::create_directories(folder);

        for (int round = 0; round < 2; ++round) { // the second replaces the first
            const PresetResult saved = savePreset(file, image);
            ASSERT_TRUE(saved.ok()) << saved.message;
        }
        EXPECT_EQ(entries(folder), std::vector<fs::path>{fs::path(c.file)});
        ParameterImage loaded;
        PresetResult r = loadPreset(file, loaded);
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_EQ(loaded, image);

        // Messages name the file as the user does, in UTF-8.
        const std::string shown =
            utf8(c.folder) + separator + utf8(u8"缺") + separator + utf8(c.file) + "\": ";
        r = savePreset(folder / u8"缺" / c.file, image);
        EXPECT_EQ(r.status, PresetStatus::CreateFailed);
        EXPECT_NE(r.message.find(shown), std::string::npos) << r.message;
        r = loadPreset(folder / u8"缺" / c.file, loaded);
        EXPECT_EQ(r.status, PresetStatus::OpenFailed);
        EXPECT_NE(r.message.find(shown), std::string::npos) << r.message;
        fs::remove_all(folder);
    }
}

// A folder where the preset should be: the temporary file is written, the replace fails.
TEST_F(PresetFileTest, FailedReplaceLeavesNoTemporaryFile) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(utf8(c.folder) + "/" + utf8(c.file));
        const fs::path folder = dir / c.folder;
        fs::create_directories(folder / c.file / "inside");
        const PresetResult r = savePreset(folder / c.file, image);
        EXPECT_EQ(r.status, PresetStatus::CreateFailed) << r.message;
        EXPECT_EQ(r.caption, "Warnning");
        EXPECT_EQ(entries(folder), std::vector<fs::path>{fs::path(c.file)});
        fs::remove_all(folder);
    }
}

// The temporary file is created only where nothing is: never opened over a file (or, on
// POSIX, through a link) that someone else put at its name.
TEST_F(PresetFileTest, TemporaryFileIsCreatedExclusively) {
    const fs::path taken = dir / u8".舞台.cfg.tmp1";
    writeAll(taken, pattern(10));
    std::vector<fs::path> occupied = {taken};
#ifndef _WIN32
    fs::create_symlink(dir / "elsewhere.cfg", dir / "link.tmp");
    occupied.push_back(dir / "link.tmp");
#endif
    for (const fs::path& p : occupied) {
        SCOPED_TRACE(native::utf8Name(p));
        native::NewFile file;
        std::error_code error;
        EXPECT_FALSE(file.create(p, dir / "target.cfg", error));
        EXPECT_EQ(error, std::errc::file_exists) << error.message();
        EXPECT_FALSE(file.isOpen());
    }
    EXPECT_EQ(readAll(taken), pattern(10));
    EXPECT_FALSE(fs::exists(dir / "elsewhere.cfg"));

    native::NewFile file;
    std::error_code error;
    const fs::path fresh = dir / u8".Bühne.cfg.tmp2";
    ASSERT_TRUE(file.create(fresh, dir / "target.cfg", error)) << error.message();
    const auto bytes = pattern(204);
    EXPECT_EQ(file.write(bytes, error), 204u);
    EXPECT_TRUE(file.close(error)) << error.message();
    EXPECT_EQ(readAll(fresh), bytes);
}

// A snapshot's move to its name never replaces a file that took the name first.
TEST_F(PresetFileTest, MoveWithoutReplacingKeepsWhatIsThere) {
    const fs::path kept = dir / u8"舞台.cfg";
    const fs::path incoming = dir / u8".Bühne.tmp";
    writeAll(kept, pattern(10));
    writeAll(incoming, pattern(204));
    EXPECT_EQ(native::moveWithoutReplacing(incoming, kept), std::errc::file_exists);
    EXPECT_EQ(readAll(kept), pattern(10));
    EXPECT_EQ(readAll(incoming), pattern(204));

    const fs::path fresh = dir / u8"Fête.cfg";
    const std::error_code moved = native::moveWithoutReplacing(incoming, fresh);
    EXPECT_FALSE(moved) << moved.message();
    EXPECT_EQ(readAll(fresh), pattern(204));
    EXPECT_FALSE(fs::exists(incoming));
}

} // namespace
} // namespace mivo
