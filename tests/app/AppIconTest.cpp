#include "app/AppIcon.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

// The window's icon comes from the resources built into the executable.
TEST(AppIconTest, HoldsTheSizesDrawnForTheDesktop) {
    const QList<QSize> sizes = appIcon().availableSizes();
    for (const int size : {16, 32, 48, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    }
}

} // namespace
} // namespace mivo
