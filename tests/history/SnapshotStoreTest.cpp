/*
 * Runs the snapshot store against a real temporary folder, with the time passed in so that names
 * and order are predictable. A save puts a preset file in a folder named after the device, with
 * the time and kind in the file name, and the listing is checked to give these back newest first.
 * A read equal to the newest snapshot only updates when that one was last seen, so tests that need
 * separate files change the image between reads. The last tests cover the naming helpers on their
 * own.
 */
#include "history/SnapshotStore.h"
#include "presets/PresetFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace mivo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

class SnapshotStoreTest : public ::testing::Test {
protected:
    // The test's name in the path keeps tests that run side by side out of each other's folders.
    // Leftovers of an aborted run are removed first, as they would upset the counts. The folder
    // itself is not created, so the first save has to make it.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("mivo-history-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        image.ResetToDefaults();
    }
    void TearDown() override { fs::remove_all(dir); }

    // A moment on one fixed day in UTC, matching the Z in the file names.
    static sys_time<milliseconds> at(int h, int m, int s, int ms = 0) {
        return sys_days{2026y / 12 / 16} + hours(h) + minutes(m) + seconds(s) + milliseconds(ms);
    }

    fs::path dir;
    ParameterImage image;
};

TEST_F(SnapshotStoreTest, SavedSnapshotOpensAsThePresetItKept) {
    const SnapshotStore store(dir);
    image.set(10, 77);
    const SnapshotSaved saved =
        store.save("/dev/ttyUSB0", SnapshotKind::BeforeWrite, image, at(13, 52, 20, 123));
    ASSERT_TRUE(saved.ok) << saved.message;
    EXPECT_EQ(saved.file, dir / "_dev_ttyUSB0" / "20261216T135220.123Z-before-write.cfg");
    ParameterImage loaded;
    loaded.ResetToDefaults();
    ASSERT_TRUE(loadPreset(saved.file, loaded).ok());
    EXPECT_EQ(loaded[10], 77);
    // The file is as long as the image, with nothing added around it.
    EXPECT_EQ(fs::file_size(saved.file), layout::kImageSize);
    // Nothing but the snapshot is left in the folder: the temporary file is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "_dev_ttyUSB0"), {}), 1);
}

TEST_F(SnapshotStoreTest, SameMomentNeverOverwritesAndListsNewestFirst) {
    const SnapshotStore store(dir);
    const auto now = at(9, 0, 1, 500);
    std::vector<fs::path> files;
    for (int i = 0; i < 3; ++i) {
        // A different byte in each round makes the three reads distinct, and later shows which
        // file holds which read.
        image.set(10, static_cast<std::uint8_t>(i));
        const SnapshotSaved saved = store.save("A01", SnapshotKind::Read, image, now);
        ASSERT_TRUE(saved.ok) << saved.message;
        files.push_back(saved.file);
    }
    // Has the same content as the third read, yet is kept because it is a write.
    ASSERT_TRUE(store.save("A01", SnapshotKind::Write, image, now).ok);
    // Each read holds something new: a repeat of the newest would not be kept again.
    image.set(11, 1);
    // Saved fifth but dated before all the others, so it has to come last in the list: the order
    // follows the time, not the order of saving.
    ASSERT_TRUE(store.save("A01", SnapshotKind::Read, image, at(8, 59, 59)).ok);
    image.set(11, 2);
    ASSERT_TRUE(store.save("A01", SnapshotKind::Read, image, at(9, 0, 2)).ok);

    EXPECT_NE(files[0], files[1]);
    EXPECT_NE(files[1], files[2]);
    for (std::size_t i = 0; i < files.size(); ++i) {
        ParameterImage kept;
        kept.ResetToDefaults();
        ASSERT_TRUE(loadPreset(files[i], kept).ok());
        EXPECT_EQ(kept[10], i) << "an earlier snapshot was overwritten";
    }

    const std::vector<Snapshot> list = store.list("A01");
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].time, "2026-12-16 09:00:02.000");
    // The four of one millisecond, latest taken first.
    EXPECT_EQ(list[1].kind, SnapshotKind::Write);
    EXPECT_EQ(list[2].file, files[2]);
    EXPECT_EQ(list[3].file, files[1]);
    EXPECT_EQ(list[4].file, files[0]);
    EXPECT_EQ(list[4].time, "2026-12-16 09:00:01.500");
    EXPECT_EQ(list[5].time, "2026-12-16 08:59:59.000");
}

TEST_F(SnapshotStoreTest, AReadEqualToTheNewestIsSeenAgainNotKeptAgain) {
    const SnapshotStore store(dir);
    const SnapshotSaved first = store.save("A01", SnapshotKind::Read, image, at(9, 0, 0));
    ASSERT_TRUE(first.ok);
    // Both repeats point to the first file; its time stays 09:00 while its last sighting moves to
    // 09:15 and then 09:30.
    for (const int minute : {15, 30}) {
        const SnapshotSaved again = store.save("A01", SnapshotKind::Read, image, at(9, minute, 0));
        ASSERT_TRUE(again.ok) << again.message;
        EXPECT_TRUE(again.repeated);
        EXPECT_EQ(again.file, first.file);
    }
    // A sighting out of order never moves the time back.
    ASSERT_TRUE(store.save("A01", SnapshotKind::Read, image, at(9, 10, 0)).repeated);
    std::vector<Snapshot> list = store.list("A01");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].time, "2026-12-16 09:00:00.000");
    EXPECT_EQ(list[0].lastSeen, "2026-12-16 09:30:00.000");

    // Writes and the setting before a write are kept however often they repeat.
    ASSERT_FALSE(store.save("A01", SnapshotKind::BeforeWrite, image, at(10, 0, 0)).repeated);
    ASSERT_FALSE(store.save("A01", SnapshotKind::Write, image, at(10, 0, 1)).repeated);
    ASSERT_FALSE(store.save("A01", SnapshotKind::BeforeWrite, image, at(10, 0, 2)).repeated);
    // Only the newest counts: a setting met before, then replaced, is kept when it comes back.
    ParameterImage other = image;
    other.set(10, 5);
    ASSERT_FALSE(store.save("A01", SnapshotKind::Read, other, at(11, 0, 0)).repeated);
    // The same setting as the 09:00 read, but the newest is now the other one from 11:00. That
    // makes six: one read, three around writes and two more reads.
    ASSERT_FALSE(store.save("A01", SnapshotKind::Read, image, at(12, 0, 0)).repeated);
    list = store.list("A01");
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].lastSeen, list[0].time) << "never seen again";
    // The marks of a sighting are not snapshots themselves.
    EXPECT_EQ(list.back().lastSeen, "2026-12-16 09:30:00.000");
}

TEST_F(SnapshotStoreTest, ListingSkipsOtherFilesAndAnUnknownDevice) {
    const SnapshotStore store(dir);
    EXPECT_TRUE(store.list("nowhere").empty());
    // This save also creates the A01 folder that the files below are written into.
    const SnapshotSaved real = store.save("A01", SnapshotKind::Read, image, at(1, 2, 3));
    ASSERT_TRUE(real.ok);
    // One name without a time, one with an unknown kind, one with a suffix the listing does not
    // accept, and a folder under a well-formed name.
    std::ofstream(dir / "A01" / "notes.cfg") << "x";
    std::ofstream(dir / "A01" / "20261216T010203.000Z-erase.cfg") << "x";
    std::ofstream(dir / "A01" / "20261216T010203.000Z-read-1.cfg") << "x";
    fs::create_directories(dir / "A01" / "20261216T010204.000Z-read.cfg");
    // Names whose times never were, and a link that poses as a snapshot.
    for (const char* impossible :
         {"99999999T999999.999Z-read.cfg", "20261316T010203.000Z-read.cfg",
          "20260230T010203.000Z-read.cfg", "20261216T240000.000Z-read.cfg",
          "20261216T016003.000Z-read.cfg", "20261216T010260.000Z-read.cfg"}) {
        // Copies of a good snapshot, so nothing but the name can rule them out: month 13, 30
        // February, hour 24, minute 60 and second 60 all have the right number of digits.
        fs::copy_file(real.file, dir / "A01" / impossible);
    }
    // Where links may not be made (Windows without the right), there is none to pass over.
    std::error_code noLinks;
    // Both the link's name and its target would pass, so it can be left out only for being a link.
    // The error code keeps a refused link from throwing and ending the test.
    fs::create_symlink(real.file, dir / "A01" / "20261216T010205.000Z-read.cfg", noLinks);
    const auto list = store.list("A01");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, SnapshotKind::Read);
}

TEST_F(SnapshotStoreTest, AFolderThatCannotBeMadeIsReported) {
    fs::create_directories(dir);
    // A plain file stands where the store wants its folder, so creating the device folder fails on
    // any system. The save has to report that in its result.
    std::ofstream(dir / "file") << "x";
    const SnapshotStore store(dir / "file");
    const SnapshotSaved saved = store.save("A01", SnapshotKind::Read, image);
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.message.find("history folder"), std::string::npos) << saved.message;
}

TEST(SafeFileName, KeepsWhatBothSystemsAllow) {
    // Replacement goes character by character, so \\.\COM12 becomes __._COM12. Windows drops a dot
    // or space at the end of a name, hence the underscore there, and in ".." only the last dot
    // changes. Reserved device names are matched in either case and get an underscore appended,
    // while COM10 and console merely begin like one and stay whole. An empty name still has to
    // give a usable folder.
    const struct {
        const char* name;
        const char* safe;
    } cases[] = {
        {"A01", "A01"},
        {"VIP 1", "VIP 1"},
        {"贵宾房 8", "贵宾房 8"},
        {"/dev/ttyUSB0", "_dev_ttyUSB0"},
        {"tcp://10.0.0.21:4001", "tcp___10.0.0.21_4001"},
        {"\\\\.\\COM12", "__._COM12"},
        {"a<b>c\"d|e?f*g", "a_b_c_d_e_f_g"},
        {"tab\there", "tab_here"},
        {"room.", "room_"},
        {"room ", "room_"},
        {"", "_"},
        {"..", "._"},
        {"COM3", "COM3_"},
        {"nul.txt", "nul.txt_"},
        {"lpt1", "lpt1_"},
        {"COM10", "COM10"},
        {"console", "console"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(safeFileName(c.name), c.safe) << c.name;
    }
}

TEST(SnapshotKindNames, RoundTrip) {
    // The list is written by hand, so a new kind has to be added here to be covered. File names
    // carry these words, and the listing needs them to give back the same kind.
    for (const SnapshotKind kind :
         {SnapshotKind::Read, SnapshotKind::Write, SnapshotKind::BeforeWrite}) {
        EXPECT_EQ(snapshotKindByName(snapshotKindName(kind)), kind);
    }
    EXPECT_FALSE(snapshotKindByName("erase"));
}

} // namespace
} // namespace mivo
