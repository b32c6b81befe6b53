#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mivo {

// What the venue server knows of one room, for monitoring.
struct RoomMetrics {
    std::string room;
    bool up = false;                  // its processor answered the last attempt to reach it
    bool linked = false;              // the server holds its line
    std::optional<int> driftFields;   // fields differing from its preset at the last check
    std::optional<double> lastCheck;  // Unix time, seconds
    std::optional<double> lastChange; // Unix time, seconds
};

struct VenueMetrics {
    std::vector<RoomMetrics> rooms;
    std::uint64_t loginFailures = 0;
    std::map<int, std::uint64_t> httpRequests; // by status code
};

// The Prometheus text exposition format (version 0.0.4) of `metrics`. A room never checked or
// never changed has no sample for that time, rather than a time of 0.
std::string prometheusText(const VenueMetrics& metrics);

} // namespace mivo
