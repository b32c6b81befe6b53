#include "tuning/FilterFile.h"

#include <gtest/gtest.h>

namespace mivo::tuning {
namespace {

TEST(FilterFile, ReadsAPeakingLine) {
    const auto r = parseFilterFile("Filter 1: ON PK Fc 125 Hz Gain -3.5 dB Q 4.00\n");
    ASSERT_TRUE(r.file) << r.error;
    ASSERT_EQ(r.file->filters.size(), 1U);
    EXPECT_EQ(r.file->filters[0].shape, FilterShape::Peaking);
}

} // namespace
} // namespace mivo::tuning
