// The Telnet layer of RFC 2217 fed whatever a peer might send, cut anywhere: what comes out does
// not depend on where the bytes were cut, and the console's own escaped data comes back intact.
#include "FuzzInput.h"

#include "link/TelnetComPort.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mivo;
    fuzz::FuzzInput in(data, size);
    const std::uint8_t cuts = in.byte();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    TelnetComPort whole;
    (void)whole.lineRequests(PortSettings{});
    std::string wholeData;
    std::string wholeAnswer;
    whole.receive(bytes, wholeData, wholeAnswer);

    TelnetComPort pieces;
    (void)pieces.lineRequests(PortSettings{});
    std::string pieceData;
    std::string pieceAnswer;
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        const std::size_t n = 1 + ((cuts >> (i % 8)) & 7U);
        pieces.receive(bytes.substr(at, n), pieceData, pieceAnswer);
        at += n;
    }
    MIVO_FUZZ_CHECK(pieceData == wholeData);
    MIVO_FUZZ_CHECK(pieceAnswer == wholeAnswer);
    MIVO_FUZZ_CHECK(pieces.comPortOffer() == whole.comPortOffer());
    MIVO_FUZZ_CHECK(pieces.settled() == whole.settled());
    MIVO_FUZZ_CHECK(pieces.unacknowledged() == whole.unacknowledged());
    MIVO_FUZZ_CHECK(pieces.takeNotes() == whole.takeNotes());
    MIVO_FUZZ_CHECK(!whole.settled() || whole.framingSettled());

    // Data escaped by the console reaches a fresh far end as it was.
    TelnetComPort fresh;
    std::string echoed;
    std::string answer;
    fresh.receive(TelnetComPort::escape(bytes), echoed, answer);
    MIVO_FUZZ_CHECK(echoed == bytes);
    MIVO_FUZZ_CHECK(answer.empty());
    return 0;
}
