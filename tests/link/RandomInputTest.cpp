// Random bytes from the line must never make the decoder or the reply tests read past a text.
#include "link/HexBlock.h"
#include "link/Replies.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace mivo {
namespace {

std::string randomText(std::mt19937& rng, std::size_t maxLength) {
    std::string text(rng() % (maxLength + 1), '\0');
    for (char& c : text) {
        // Mostly protocol characters, so that prefixes and lengths are sometimes met.
        static const std::string alphabet = "(01Qq3762P)p0123456789ABCDEF";
        c = rng() % 4 == 0 ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
    }
    return text;
}

TEST(RandomInput, HexDecoderAndReplyTests) {
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = randomText(rng, 420);
        std::vector<std::uint8_t> dest(rng() % 200, 0x5A);
        const std::size_t start = rng() % 430;
        const bool decoded = DecodeHexBlock(text, start, dest);
        EXPECT_EQ(decoded, start <= text.size() && text.size() - start >= 2 * dest.size());
        if (!decoded) {
            EXPECT_EQ(dest, std::vector<std::uint8_t>(dest.size(), 0x5A));
        }
        RxLine rx;
        rx.feed(text);
        (void)isHelloReply(rx.text());
        (void)isMainReadReply(rx.text());
        (void)isExtensionReadReply(rx.text());
        (void)isMainWriteReply(rx.text());
        (void)isExtensionWriteReply(rx.text());
        EXPECT_GE(lengthField(rx.text(), start), 0);
        EXPECT_LE(lengthField(rx.text(), start), 999);
    }
}

} // namespace
} // namespace mivo
