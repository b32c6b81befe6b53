/*
 * Runs the read, write and compare commands in-process against a simulated processor and checks
 * exit codes, messages, files and received frames together. Each test builds a parameter image,
 * starts the simulator with it, and then lets commands carry bytes between the processor and files
 * in the scratch folder. The simulator must be up before a command is put together, because its
 * device path is one of the words. The output streams hold the last run alone, so they are checked
 * before the next one. The received frames tell a refusal made before the link was used from a
 * failure on it.
 */
#include "CliSimulatorFixture.h"
#include "cli/Cli.h"
#include "presets/PresetFile.h"
#include "sim/PtySimulator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace mivo::cli {
namespace {

namespace fs = std::filesystem;

using CliLinkTest = CliSimulatorFixture;

TEST_F(CliLinkTest, ReadThenWriteMoveTheWholeImage) {
    ParameterImage device;
    device.ResetToDefaults();
    device.set(59, 21);  // micMainLevel
    device.set(201, 99); // micTone[3].freq, in the extension block
    startSimulator({}, device);

    ASSERT_EQ(run({"read", "--port", sim->devicePath(), "-o", path("r.cfg")}), 0) << err.str();
    ParameterImage read;
    ASSERT_TRUE(loadPreset(path("r.cfg"), read).ok());
    EXPECT_EQ(read, device);

    // One byte changes in either block, so a write that sent the main block alone would leave
    // offset 190 at its old value and fail the comparison.
    ParameterImage edited = read;
    edited.set(101, 7);  // musMainLevel
    edited.set(190, 30); // micTone[0].gain
    ASSERT_TRUE(savePreset(path("w.cfg"), edited).ok());
    ASSERT_EQ(run({"write", path("w.cfg"), "--port", sim->devicePath()}), 0) << err.str();
    EXPECT_EQ(sim->image(), edited);
    EXPECT_EQ(sim->recentFrames().back(), "(01bye)");
}

TEST_F(CliLinkTest, FailuresExitOneAndWriteNoFile) {
    ParameterImage device;
    device.ResetToDefaults();
    const struct {
        const char* name;
        SimulatorFaults faults;
        const char* message;
    } cases[] = {
        {"silent", {.silent = true}, "Device Not Found!...."},
        {"wrong length", {.wrongLength = true}, "block read"},
        {"one hex digit short", {.shortBlock = true}, "block read"},
    };
    for (const auto& c : cases) {
        startSimulator(c.faults, device);
        EXPECT_EQ(run({"read", "--port", sim->devicePath(), "-o", path("r.cfg")}), 1) << c.name;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << c.name << ": " << err.str();
        EXPECT_FALSE(fs::exists(path("r.cfg"))) << c.name;
    }
    EXPECT_EQ(run({"write", path("missing.cfg"), "--port", sim->devicePath()}), 1);
    // Without -o this is a usage error, which exits 2 rather than the 1 of a failed command.
    EXPECT_EQ(run({"read", "--port", sim->devicePath()}), 2);
    // A device that is not there is named on the failure's own line.
    EXPECT_EQ(run({"read", "--port", path("no-such-tty"), "-o", path("r.cfg")}), 1);
    EXPECT_EQ(err.str(),
              "mivo-cli: SerialPort Not Found!....; " + path("no-such-tty") + ": no such device\n");
}

// The file holds the processor's bytes as read, sends of every effect record included, so that
// comparing it with the processor finds nothing.
TEST_F(CliLinkTest, ReadKeepsTheBytesReadAndCompareAgrees) {
    ParameterImage device;
    device.ResetToDefaults();
    for (std::size_t i = 0; i < layout::kImageSize; ++i) {
        // Spreads the values 0 to 23 over the image: byte 0 gets 11, byte 1 gets 48 % 24 = 0, byte
        // 2 gets 85 % 24 = 13. Neighbours differ, so a shifted byte shows.
        device.set(i, static_cast<std::uint8_t>((i * 37 + 11) % 24));
    }
    startSimulator({}, device);
    ASSERT_EQ(run({"read", "--port", sim->devicePath(), "-o", path("got.cfg")}), 0) << err.str();
    ParameterImage got;
    ASSERT_TRUE(loadImage(path("got.cfg"), got).ok());
    EXPECT_EQ(got, device);
    EXPECT_EQ(run({"compare", path("got.cfg"), "--port", sim->devicePath()}), 0) << out.str();
    EXPECT_EQ(out.str(), "");

    // A file of the main block alone is compared over the main block alone.
    {
        // The end of this scope closes the stream, so the bytes are in the file before compare
        // opens it.
        std::ofstream f(path("main.cfg"), std::ios::binary);
        f.write(reinterpret_cast<const char*>(device.bytes().data()), layout::kMainBlockSize);
    }
    EXPECT_EQ(run({"compare", path("main.cfg"), "--port", sim->devicePath()}), 0) << out.str();
    EXPECT_EQ(out.str(), "");
}

// A log at the path of the command's own preset would be written into it.
TEST_F(CliLinkTest, ALogThatIsThePresetIsRefusedBeforeTheLinkIsTouched) {
    ParameterImage device;
    device.ResetToDefaults();
    startSimulator({}, device);
    ASSERT_EQ(run({"defaults", "-o", path("x.cfg")}), 0);
    // A second name for the same file: comparing the path strings would not show that link.cfg is
    // x.cfg.
    fs::create_symlink(dir / "x.cfg", dir / "link.cfg");
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"write", path("x.cfg"), "--port", sim->devicePath(), "--log",
                                   path("x.cfg")},
          std::vector<std::string>{"compare", path("x.cfg"), "--port", sim->devicePath(), "--log",
                                   path("link.cfg")},
          std::vector<std::string>{"read", "--port", sim->devicePath(), "-o", path("new.cfg"),
                                   "--log", path("new.cfg")}}) {
        // compare's trouble is 2, as diff(1)'s.
        EXPECT_EQ(run(words), words[0] == "compare" ? 2 : 1) << words[0];
        EXPECT_NE(err.str().find("give the log a file of its own"), std::string::npos) << err.str();
    }
    // A log line appended to the preset would have made it longer than one image.
    EXPECT_EQ(fs::file_size(dir / "x.cfg"), layout::kImageSize);
    EXPECT_FALSE(fs::exists(dir / "new.cfg"));
    EXPECT_TRUE(sim->recentFrames().empty());
}

TEST_F(CliLinkTest, ReadToATargetThatCannotTakeTheFileSendsNothing) {
    ParameterImage device;
    device.ResetToDefaults();
    startSimulator({}, device);
    // A FIFO exists and its owner may write to it, so the refusal rests on its type. The empty
    // frame list below shows that the check comes before the greeting.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    EXPECT_EQ(run({"read", "--port", sim->devicePath(), "-o", path("fifo")}), 1);
    EXPECT_NE(err.str().find("not a regular file"), std::string::npos) << err.str();
    EXPECT_TRUE(sim->recentFrames().empty());
}

} // namespace
} // namespace mivo::cli
