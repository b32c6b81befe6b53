// Whatever is typed or pasted into a frequency box gives an index inside the table.
#include "model/ValueScales.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace mivo {
namespace {

TEST(RandomInput, ParseFrequencyStaysInTheTable) {
    std::mt19937 rng(11);
    const std::string alphabet = " .0123456789eE+-kKhHzZ\t";
    for (int i = 0; i < 20000; ++i) {
        std::string text(rng() % 40, '\0');
        for (char& c : text) {
            c = rng() % 5 == 0 ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
        }
        const int index = parseFrequency(text);
        EXPECT_GE(index, 1) << text;
        EXPECT_LE(index, 121) << text;
    }
}

} // namespace
} // namespace mivo
