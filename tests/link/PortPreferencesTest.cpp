/*
 * Checks the list operations behind choosing a serial port: merging candidates for probing,
 * adding, reordering and labelling. The port text is an entry's identity, while the name only
 * serves display. The add and move functions edit the caller's vector in place and report through
 * their bool whether anything changed, so the tests compare the whole list afterwards.
 */
#include "link/PortPreferences.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

TEST(PortPreferences, GivenPortsComeFirstThenTheKeptListEachOnce) {
    const std::vector<PortEntry> kept = {
        {"tcp://10.0.0.5:4001", "A01"}, {"/dev/ttyUSB1", ""}, {"/dev/ttyUSB0", "bar"}};
    // /dev/ttyUSB0 is both given and kept: it holds its given place and is not repeated at its
    // kept one.
    EXPECT_EQ(portsToTryFirst({"/dev/ttyUSB0", "rfc2217://hall:7000"}, kept),
              (std::vector<std::string>{"/dev/ttyUSB0", "rfc2217://hall:7000",
                                        "tcp://10.0.0.5:4001", "/dev/ttyUSB1"}));
    EXPECT_EQ(portsToTryFirst({}, kept),
              (std::vector<std::string>{"tcp://10.0.0.5:4001", "/dev/ttyUSB1", "/dev/ttyUSB0"}));
    EXPECT_TRUE(portsToTryFirst({}, {}).empty());
}

TEST(PortPreferences, AddingRefusesADuplicateOrEmptyPort) {
    std::vector<PortEntry> list;
    EXPECT_TRUE(addPortEntry(list, {"tcp://a:1", "A"}));
    // A different name does not make the entry new, and the stored name "A" stays.
    EXPECT_FALSE(addPortEntry(list, {"tcp://a:1", "other name"}));
    EXPECT_FALSE(addPortEntry(list, {"", "nameless"}));
    EXPECT_TRUE(addPortEntry(list, {"/dev/ttyS0", ""}));
    EXPECT_EQ(list, (std::vector<PortEntry>{{"tcp://a:1", "A"}, {"/dev/ttyS0", ""}}));
}

TEST(PortPreferences, MovingStaysInsideTheList) {
    std::vector<PortEntry> list = {{"a", ""}, {"b", ""}, {"c", ""}};
    EXPECT_FALSE(movePortEntry(list, 0, -1));
    EXPECT_FALSE(movePortEntry(list, 2, +1));
    // Index 3 is one past the end and is refused, although the target, 2, would exist.
    EXPECT_FALSE(movePortEntry(list, 3, -1));
    EXPECT_TRUE(movePortEntry(list, 2, -1));
    EXPECT_TRUE(movePortEntry(list, 0, +1));
    // From a b c, moving index 2 up gives a c b, then moving index 0 down gives c a b.
    EXPECT_EQ(list, (std::vector<PortEntry>{{"c", ""}, {"a", ""}, {"b", ""}}));
}

TEST(PortPreferences, LabelNamesThePortBehindTheName) {
    EXPECT_EQ(portEntryLabel({"tcp://10.0.0.5:4001", "VIP 1"}), "VIP 1 (tcp://10.0.0.5:4001)");
    EXPECT_EQ(portEntryLabel({"/dev/ttyUSB0", ""}), "/dev/ttyUSB0");
}

} // namespace
} // namespace mivo
