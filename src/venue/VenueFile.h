#pragma once

#include "model/ParameterImage.h"
#include "venue/PortIdentity.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

// One room of a venue: its processor's port and the preset it should hold.
struct VenueRoom {
    std::string name;             // any text; made safe where it becomes a folder name
    std::string port;             // a device or a network port name, as mivo-cli --port takes it
    std::filesystem::path preset; // absolute; empty when the room names none
    std::optional<ParameterImage> presetImage; // loaded with the file
    int line = 0;                              // where the room starts in the file
};

struct Venue {
    std::string name;
    std::filesystem::path file;
    // Absolute; empty for the user's default history folder.
    std::filesystem::path history;
    std::vector<VenueRoom> rooms; // in the order of the file
};

// A venue, or why the file is refused: "FILE:LINE: reason". A file with any error is refused
// whole, so nothing is ever sent for half a venue.
struct VenueLoaded {
    std::optional<Venue> venue;
    std::string error;
};

// The TOML venue file; paths in it are relative to the file's folder. Host names in the rooms'
// ports are looked up with `resolve` to tell whether two rooms share one port.
VenueLoaded loadVenue(const std::filesystem::path& file, const HostResolver& resolve = resolveHost);
// The same from text already read, `file` giving the folder and the name in messages.
VenueLoaded parseVenue(std::string_view text, const std::filesystem::path& file,
                       const HostResolver& resolve = resolveHost);

// The rooms named in a comma-separated list ("A01,VIP 1"), in the venue's order; all rooms
// for an empty list. False, with the unknown name in `error`, when a name is not a room.
bool selectRooms(const Venue& venue, std::string_view list, std::vector<const VenueRoom*>& rooms,
                 std::string& error);

} // namespace mivo
