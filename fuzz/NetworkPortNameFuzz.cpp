// The network port name parser: whatever it accepts is one of the two forms, and writing the
// name back out gives the same port.
#include "FuzzInput.h"

#include "link/NetworkPortName.h"
#include "venue/PortIdentity.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mivo;
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const auto parsed = parseNetworkPortName(name);
    const HostResolver noLookup = [](std::string_view) { return std::vector<std::string>{}; };
    MIVO_FUZZ_CHECK(!portKeys(name, noLookup).empty());
    if (!parsed) {
        return 0;
    }
    MIVO_FUZZ_CHECK(looksLikeNetworkPortName(name));
    MIVO_FUZZ_CHECK(!parsed->host.empty());
    MIVO_FUZZ_CHECK(parsed->port != 0);
    const bool v6 = parsed->host.find(':') != std::string::npos;
    const std::string again =
        std::string(parsed->kind == NetworkPortName::Kind::Tcp ? "tcp://" : "rfc2217://") +
        (v6 ? "[" + parsed->host + "]" : parsed->host) + ":" + std::to_string(parsed->port);
    const auto reparsed = parseNetworkPortName(again);
    MIVO_FUZZ_CHECK(reparsed && *reparsed == *parsed);
    // Spellings of one port share their keys.
    MIVO_FUZZ_CHECK(portKeys(again, noLookup) == portKeys(name, noLookup));
    return 0;
}
