#include "CliSimulatorFixture.h"
#include "cli/Cli.h"
#include "presets/PresetFile.h"
#include "sim/PtySimulator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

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
    EXPECT_EQ(run({"read", "--port", sim->devicePath()}), 2);
}

} // namespace
} // namespace mivo::cli
