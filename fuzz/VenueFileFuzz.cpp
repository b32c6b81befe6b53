// The venue file parser fed any text: it refuses with a line and a reason or gives a venue that
// keeps its own rules, and never aborts.
#include "FuzzInput.h"

#include "venue/VenueFile.h"

#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mivo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // No name lookups: a fuzzed host name must not reach the network.
    const HostResolver noLookup = [](std::string_view) { return std::vector<std::string>{}; };
    const VenueLoaded loaded = parseVenue(text, "/nonexistent/venue.toml", noLookup);
    if (!loaded.venue) {
        static constexpr std::string_view kWhere = "/nonexistent/venue.toml:";
        MIVO_FUZZ_CHECK(loaded.error.starts_with(kWhere));
        const std::size_t colon = loaded.error.find(": ", kWhere.size());
        MIVO_FUZZ_CHECK(colon != std::string::npos && colon > kWhere.size());
        MIVO_FUZZ_CHECK(loaded.error.size() > colon + 2); // a reason
        return 0;
    }
    const Venue& venue = *loaded.venue;
    MIVO_FUZZ_CHECK(!venue.rooms.empty());
    std::set<std::string> ports;
    int line = 0;
    for (const VenueRoom& room : venue.rooms) {
        MIVO_FUZZ_CHECK(!room.port.empty());
        MIVO_FUZZ_CHECK(ports.insert(room.port).second);
        MIVO_FUZZ_CHECK(room.line >= line); // in the order of the file
        line = room.line;
    }
    return 0;
}
