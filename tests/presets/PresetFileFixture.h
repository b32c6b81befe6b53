/*
 * Gives each preset test its own folder under the system's temporary directory, and helpers that
 * write raw bytes, read them back and list a folder's names. Setup makes the folder and resets the
 * image before the test body runs; teardown deletes the folder with the routine that setup uses to
 * clear it.
 */
#pragma once

#include "model/ParameterImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mivo {

namespace fs = std::filesystem;

// A fresh folder for each test, removed afterwards, and an image at its defaults.
class PresetFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("mivo-preset-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The path is the same whenever seed and test name are, so whatever an interrupted run
        // left there goes first.
        removeAll(dir);
        fs::create_directories(dir);
        image.ResetToDefaults();
    }
    void TearDown() override { removeAll(dir); }

    // Windows refuses to delete a file with the read-only attribute.
    static void removeAll(const fs::path& p) {
        std::error_code ec;
        // A folder that does not exist sets ec, which ends the walk before its first step; errors
        // are dropped rather than thrown.
        for (auto it = fs::recursive_directory_iterator(p, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code ignored;
            fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        }
        fs::remove_all(p, ec);
    }

    static std::vector<std::uint8_t> readAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void writeAll(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<std::uint8_t> pattern(std::size_t n) {
        std::vector<std::uint8_t> bytes(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Steps of 7 modulo 256 repeat only after 256 bytes, so the 204 bytes of a preset all
            // differ and one copied from the wrong place shows: index 11 holds 80, index 29 holds
            // 206.
            bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
        }
        return bytes;
    }
    // The names in a folder: a temporary file left behind shows here.
    static std::vector<fs::path> entries(const fs::path& folder) {
        std::vector<fs::path> names;
        for (const auto& e : fs::directory_iterator(folder)) {
            names.push_back(e.path().filename());
        }
        return names;
    }

    fs::path dir;
    ParameterImage image;
};

} // namespace mivo
