#pragma once

// mivo-cli run in-process against the processor simulator over a pseudo-terminal, with a
// scratch folder of its own for each test.
#include "cli/Cli.h"
#include "sim/PtySimulator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace mivo::cli {

class CliSimulatorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps runs of the suite in other checkouts out of this folder.
        dir = std::filesystem::temp_directory_path() /
              ("mivo-cli-" + std::to_string(::getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Snapshots go to the test's folder, never the user's.
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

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

    std::filesystem::path dir;
    std::unique_ptr<PtySimulator> sim;
    std::ostringstream out;
    std::ostringstream err;
};

} // namespace mivo::cli
