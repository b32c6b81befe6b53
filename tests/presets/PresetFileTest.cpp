/*
 * Tests loading and saving of presets, on real files in the fixture's folder and on bytes in
 * memory. A preset is accepted at 204 bytes, or at 188 with a fixed tail filled in, and both
 * loading and saving copy bytes 11 to 14 over their two mirrors in the image. Failures must give
 * the right status and texts and leave the image, and a file about to be replaced, as they were.
 */
#include "presets/PresetFile.h"
#include "PresetFileFixture.h"
#include "presets/NativeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <vector>

#ifdef __unix__
#include <sys/resource.h>
#endif

namespace mivo {
namespace {

// Bytes 29 to 32 and 47 to 50 repeat bytes 11 to 14, whatever the file holds there. The two
// mirrors lie 18 apart, so the remainder folds both onto one source: 30 gives 11 + 1 = 12, and 48
// gives 11 + 19 % 18 = 12 as well.
TEST_F(PresetFileTest, LoadsAFullFileAndMirrorsTheSends) {
    auto bytes = pattern(204);
    writeAll(dir / "a.cfg", bytes);
    const PresetResult r = loadPreset(dir / "a.cfg", image);
    ASSERT_TRUE(r.ok()) << r.message;
    for (std::size_t i = 0; i < 204; ++i) {
        const bool mirrored = (i >= 29 && i <= 32) || (i >= 47 && i <= 50);
        const std::uint8_t expected = mirrored ? bytes[11 + (i - 29) % 18] : bytes[i];
        EXPECT_EQ(image[i], expected) << i;
    }
}

TEST_F(PresetFileTest, MainBlockAloneGetsTheFixedTail) {
    writeAll(dir / "short.cfg", pattern(188));
    ASSERT_TRUE(loadPreset(dir / "short.cfg", image).ok());
    // These 16 bytes complete the image, since 188 + 16 = 204. They land at offsets 188 to 203.
    const std::vector<int> tail = {4, 1, 34, 46, 4, 37, 24, 46, 3, 101, 24, 46, 3, 121, 14, 46};
    for (std::size_t i = 0; i < tail.size(); ++i) {
        EXPECT_EQ(image[188 + i], tail[i]) << i;
    }
    // The last byte taken from the file sits just before the tail and must not be overwritten by
    // it.
    EXPECT_EQ(image[187], pattern(188)[187]);
}

TEST_F(PresetFileTest, OtherLengthsAreRefusedAndChangeNothing) {
    const ParameterImage before = image;
    // The lengths sit one byte either side of both accepted sizes, plus empty, tiny and far too
    // long files.
    for (std::size_t n : {0u, 1u, 187u, 189u, 203u, 205u, 4096u}) {
        writeAll(dir / "bad.cfg", pattern(n));
        const PresetResult r = loadPreset(dir / "bad.cfg", image);
        EXPECT_EQ(r.status, PresetStatus::InvalidLength) << n;
        EXPECT_EQ(r.message, "The File is invalid...!");
        EXPECT_EQ(r.caption, "Warning");
        EXPECT_EQ(image, before) << n;
    }
}

TEST_F(PresetFileTest, UnreadableFilesGiveTheSystemReason) {
    const ParameterImage before = image;
    PresetResult r = loadPreset(dir / "missing.cfg", image);
    EXPECT_EQ(r.status, PresetStatus::OpenFailed);
    EXPECT_NE(r.message.find("No such file"), std::string::npos) << r.message;
    r = loadPreset(dir, image); // a folder
    EXPECT_EQ(r.status, PresetStatus::OpenFailed) << r.message;
    EXPECT_EQ(image, before);
}

TEST_F(PresetFileTest, SaveMirrorsThenWritesAndLoadsBackTheSame) {
    image.set(11, 1);
    image.set(12, 2);
    image.set(13, 3);
    image.set(14, 4);
    // A value that differs from its source at 12, so the save has something to correct.
    image.set(30, 44);
    ASSERT_TRUE(savePreset(dir / "s.cfg", image).ok());
    EXPECT_EQ(image[30], 2); // the save changed the image itself
    EXPECT_EQ(image[48], 2);
    const auto saved = readAll(dir / "s.cfg");
    ASSERT_EQ(saved.size(), 204u);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), image.bytes().begin()));

    ParameterImage loaded;
    ASSERT_TRUE(loadPreset(dir / "s.cfg", loaded).ok());
    EXPECT_EQ(loaded, image);
    // The folder must hold one entry, the preset itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "no temporary file left behind";
}

TEST_F(PresetFileTest, SaveReplacesAnExistingFile) {
    writeAll(dir / "s.cfg", pattern(300));
    ASSERT_TRUE(savePreset(dir / "s.cfg", image).ok());
    EXPECT_EQ(readAll(dir / "s.cfg").size(), 204u);
}

TEST_F(PresetFileTest, SaveIntoAMissingFolderFailsWithItsReason) {
    // Byte 12 is the source for byte 30. If 99 survives, the failed save did not apply the
    // mirroring to the caller's image.
    image.set(30, 99); // would be mirrored by a save that got as far as writing
    const PresetResult r = savePreset(dir / "nope" / "s.cfg", image);
    EXPECT_EQ(r.status, PresetStatus::CreateFailed);
    EXPECT_EQ(r.caption, "Warnning");
    EXPECT_NE(r.message.find("No such file"), std::string::npos) << r.message;
    EXPECT_EQ(image[30], 99);
}

#ifdef __unix__
// A file-size limit makes the write come up short, as a full disk would. Windows has no limit
// of a process's file size, and a test cannot fill a disk, so this runs on POSIX only; the
// removal of the temporary file after a failed replace is tested on every system.
TEST_F(PresetFileTest, ShortWriteKeepsThePresetItWasReplacing) {
    const auto old = pattern(204);
    writeAll(dir / "keep.cfg", old);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the file-size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write return an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops, so it can be raised again afterwards. At 100 bytes, a 204-byte
    // preset cannot be written whole.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const PresetResult r = savePreset(dir / "keep.cfg", image);
    // The limit and the handler are restored before the checks, so a failing check cannot leave
    // them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(r.status, PresetStatus::ShortWrite);
    EXPECT_EQ(r.message, "File Save Failed...!");
    EXPECT_EQ(r.reason, native::reasonText(std::make_error_code(std::errc::file_too_large)));
    EXPECT_EQ(r.caption, "Warnning");
    EXPECT_EQ(readAll(dir / "keep.cfg"), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

#endif

TEST_F(PresetFileTest, SaveThroughALinkKeepsTheLink) {
    writeAll(dir / "real.cfg", pattern(204));
    std::error_code ec;
    fs::create_symlink(dir / "real.cfg", dir / "link.cfg", ec);
    if (ec) {
        // Windows lets only privileged users (or developer mode) make links; MinGW's library
        // makes none.
        GTEST_SKIP() << "symbolic links cannot be made here: " << ec.message();
    }
    ASSERT_TRUE(savePreset(dir / "link.cfg", image).ok());
    EXPECT_TRUE(fs::is_symlink(dir / "link.cfg"));
    const auto saved = readAll(dir / "real.cfg");
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), image.bytes().begin()));
}

// Sizes run from 0 to 259, so 5000 rounds reach both accepted lengths as well as many refused
// ones. The fixed seed makes a failure repeatable.
TEST(PresetBytes, RandomInputNeverHarms) {
    std::mt19937 rng(20261215);
    for (int i = 0; i < 5000; ++i) {
        std::vector<std::uint8_t> bytes(rng() % 260);
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(rng());
        }
        ParameterImage image;
        image.ResetToDefaults();
        const ParameterImage before = image;
        const PresetResult r = loadPresetBytes(bytes, image);
        if (bytes.size() == 204 || bytes.size() == 188) {
            EXPECT_TRUE(r.ok());
            EXPECT_EQ(image[29], image[11]);
        } else {
            EXPECT_EQ(image, before);
        }
    }
}

} // namespace
} // namespace mivo
