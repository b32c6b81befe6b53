// Kept times (UTC) as the window's tables show them: in the user's zone, with the offset.
#include "app/LocalTime.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

TEST(LocalTime, KeptTimesReadInTheZoneWithItsOffset) {
    const struct {
        const char* zone;
        const char* utc;
        const char* shown;
    } cases[] = {
        {"Asia/Shanghai", "2026-12-16 13:52:20.123", "2026-12-16 21:52:20 +08:00"},
        {"Asia/Kolkata", "2026-12-16 13:52:20.123", "2026-12-16 19:22:20 +05:30"},
        // West of Greenwich, across midnight, in winter and in summer time.
        {"America/New_York", "2026-01-01 02:00:00.000", "2025-12-31 21:00:00 -05:00"},
        {"America/New_York", "2026-07-01 02:00:00.000", "2026-06-30 22:00:00 -04:00"},
        {"UTC", "2026-12-16 13:52:20.999", "2026-12-16 13:52:20 +00:00"},
    };
    for (const auto& c : cases) {
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone << ": the system's zone data is missing";
        EXPECT_EQ(localTimeText(c.utc, zone), QString::fromLatin1(c.shown)) << c.zone;
    }
    // Anything else is shown as it is, not as a made-up time.
    EXPECT_EQ(localTimeText("none", QTimeZone("Asia/Shanghai")), "none");
}

} // namespace
} // namespace mivo
