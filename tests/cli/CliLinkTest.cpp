#include "cli/Cli.h"
#include "presets/PresetFile.h"
#include "sim/PtySimulator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace mivo::cli {
namespace {

namespace fs = std::filesystem;

class CliLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("mivo-cli-link-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void startSimulator(SimulatorFaults faults, const ParameterImage& image) {
        PtySimulator::Options options;
        options.faults = faults;
        options.image = image;
        sim = std::make_unique<PtySimulator>(options);
        std::string error;
        ASSERT_TRUE(sim->start(&error)) << error;
    }
    int run(std::vector<std::string> words) {
        out.str("");
        err.str("");
        return runCli(words, out, err);
    }
    std::string path(const char* name) const { return (dir / name).string(); }

    fs::path dir;
    std::unique_ptr<PtySimulator> sim;
    std::ostringstream out;
    std::ostringstream err;
};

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
