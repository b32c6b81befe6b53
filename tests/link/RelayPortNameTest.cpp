#include "link/NetworkPortName.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mivo {
namespace {

TEST(RelayPortName, ParsesRoomsThroughTheirServer) {
    const struct {
        const char* text;
        std::optional<RelayPortName> expected;
    } cases[] = {
        {"mivos://venue.local:8443/room3", RelayPortName{"venue.local", 8443, true, "room3"}},
        {"MIVOS://10.0.0.2:8443/VIP%201", RelayPortName{"10.0.0.2", 8443, true, "VIP 1"}},
        {"mivos://[fd00::2]:8443/a%2eb", RelayPortName{"fd00::2", 8443, true, "a.b"}},
        {"mivos://h:1/%E5%8C%85%E5%8E%A2", RelayPortName{"h", 1, true, "\xE5\x8C\x85\xE5\x8E\xA2"}},
        {"mivo://127.0.0.1:8480/room3", RelayPortName{"127.0.0.1", 8480, false, "room3"}},
        {"mivo://[::1]:8480/room3", RelayPortName{"::1", 8480, false, "room3"}},
        // In the clear only on this machine.
        {"mivo://10.0.0.2:8480/room3", std::nullopt},
        {"mivo://localhost:8480/room3", std::nullopt},
        // A room is one segment, named, and well encoded.
        {"mivos://h:8443/", std::nullopt},
        {"mivos://h:8443", std::nullopt},
        {"mivos://h:8443/a/b", std::nullopt},
        {"mivos://h:8443/a%2Fb", std::nullopt},
        {"mivos://h:8443/a%0Ab", std::nullopt},
        {"mivos://h:8443/a%2", std::nullopt},
        {"mivos://h:8443/a%zz", std::nullopt},
        {"mivos://h/room", std::nullopt},
        {"mivos://h:0/room", std::nullopt},
        {"mivos://:8443/room", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseRelayPortName(c.text), c.expected) << c.text;
        // Holds for the refused names too: a malformed relay name is still a network name, not a
        // local device.
        EXPECT_TRUE(looksLikeNetworkPortName(c.text)) << c.text;
        // Every place that tells a network port from a local device takes it as one.
        const auto network = parseNetworkPortName(c.text);
        // An ASSERT, because c.expected is dereferenced below whenever network has a value.
        ASSERT_EQ(network.has_value(), c.expected.has_value()) << c.text;
        if (network) {
            EXPECT_EQ(network->kind, NetworkPortName::Kind::Relay);
            EXPECT_EQ(network->tls, c.expected->tls);
        }
    }
}

TEST(RelayPortName, NamesTheServerAloneForALogin) {
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ(parseRelayServerName("mivos://venue:8443"), (RelayPortName{"venue", 8443, true, ""}));
    EXPECT_EQ(parseRelayServerName("mivos://venue:8443/"),
              (RelayPortName{"venue", 8443, true, ""}));
    EXPECT_EQ(parseRelayServerName("mivos://venue:8443/room3"), std::nullopt);
    EXPECT_EQ(parseRelayServerName("mivo://10.0.0.2:8480"), std::nullopt);
    // The scheme comes back in lower case, the IPv6 brackets are restored and the room is dropped.
    EXPECT_EQ(relayServerName(*parseRelayPortName("MIVOS://[fd00::2]:8443/r")),
              "mivos://[fd00::2]:8443");
    EXPECT_EQ(relayServerName(*parseRelayPortName("mivo://127.0.0.1:8480/r")),
              "mivo://127.0.0.1:8480");
}

TEST(RelayPortName, EncodedRoomsComeBackWhole) {
    // The percent sign in 100% must itself be encoded, or the parser would meet an escape without
    // its two hex digits.
    for (const std::string room : {"room3", "VIP 1", "a/b", "100%", "\xE5\x8C\x85\xE5\x8E\xA2"}) {
        const auto parsed = parseRelayPortName("mivos://h:1/" + percentEncodeRoom(room));
        if (room == "a/b") {
            EXPECT_FALSE(parsed); // a slash is never part of a room's name
            continue;
        }
        ASSERT_TRUE(parsed) << room;
        EXPECT_EQ(parsed->room, room);
    }
}

} // namespace
} // namespace mivo
