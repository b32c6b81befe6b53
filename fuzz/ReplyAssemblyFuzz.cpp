// The receive line and the reply tests, fed whatever a peer might send.
#include "FuzzInput.h"

#include "link/CommandFrame.h"
#include "link/HexBlock.h"
#include "link/Replies.h"
#include "model/ParameterImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mivo;
    RxLine rx;
    std::size_t heard = 0;
    rx.setObserver([&heard](std::string_view text) { heard += text.size(); });
    ParameterImage image;
    for (std::size_t i = 0; i < size; ++i) {
        rx.feed(static_cast<char>(data[i]));
        MIVO_FUZZ_CHECK(rx.text().size() <= RxLine::kMaxText);
        const std::string& t = rx.text();
        if (data[i] != ')') {
            continue;
        }
        // What the sequencer asks when a wait runs out.
        (void)isHelloReply(t);
        (void)isMainWriteReply(t);
        (void)isExtensionWriteReply(t);
        (void)isUnfinishedReadReply(t);
        (void)lengthField(t, 4);
        if (isCompleteMainReadReply(t)) {
            MIVO_FUZZ_CHECK(DecodeHexBlock(t, frame::kMainReadHexStart, image.MainBlock()));
            MIVO_FUZZ_CHECK(!isUnfinishedReadReply(t));
        }
        if (isCompleteExtensionReadReply(t)) {
            MIVO_FUZZ_CHECK(
                DecodeHexBlock(t, frame::kExtensionReadHexStart, image.ExtensionBlock()));
        }
    }
    rx.flushObserver();
    // Every character kept is heard, and never more than twice (a reply and its stray tail).
    MIVO_FUZZ_CHECK(heard <=
                    2 * size + RxLine::kDroppedNote.size() * (size / RxLine::kMaxText + 1));
    return 0;
}
