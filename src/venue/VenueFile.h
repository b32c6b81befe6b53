#pragma once

#include "link/TlsFiles.h"
#include "model/ParameterImage.h"
#include "venue/PortIdentity.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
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
    // A 188-byte preset holds no tone bands of its own (the console fills them in): the room is
    // compared with it over the main block alone, as mivo-cli compare does.
    bool presetHasExtension = true;
    // A TLS port's CA file, client certificate and key, as absolute paths; empty where not given.
    TlsFiles tls;
    int line = 0; // where the room starts in the file
};

// The [server] table: how mivo-server serves the venue. mivo-cli venue reads it only to
// refuse a file with an error in it.
struct VenueServer {
    std::string listenHost = "127.0.0.1";
    int listenPort = 8480;
    std::filesystem::path certificate; // absolute; empty for none
    std::filesystem::path key;
    std::filesystem::path users;
    std::chrono::seconds checkEvery{15 * 60}; // zero: never
    std::filesystem::path metricsTokenFile;
};

// A [roles.NAME] table: the fields the role may set and the codes it may set them to.
struct VenueRoleFields {
    struct Range {
        std::uint8_t min = 0;
        std::uint8_t max = 0;
    };
    std::map<std::string, Range> fields;
};

struct Venue {
    std::string name;
    std::filesystem::path file;
    // Absolute; empty for the user's default history folder.
    std::filesystem::path history;
    std::vector<VenueRoom> rooms; // in the order of the file
    VenueServer server;
    std::map<std::string, VenueRoleFields> roles; // "staff", "manager"
};

// A venue, or why the file is refused: "FILE:LINE: reason". A file with any error is refused
// whole, so nothing is ever sent for half a venue.
struct VenueLoaded {
    std::optional<Venue> venue;
    std::string error;
};

// The TOML venue file; paths in it are relative to the file's folder. Host names in the rooms'
// ports are looked up with `resolve` to tell whether two rooms share one port. A venue loaded
// makes its rooms' TLS files those their ports are opened with in this process.
VenueLoaded loadVenue(const std::filesystem::path& file, const HostResolver& resolve = resolveHost);
// The same from text already read, `file` giving the folder and the name in messages.
VenueLoaded parseVenue(std::string_view text, const std::filesystem::path& file,
                       const HostResolver& resolve = resolveHost);

// The rooms named in a comma-separated list ("A01,VIP 1"), in the venue's order; all rooms
// for an empty list. False, with the unknown name in `error`, when a name is not a room.
bool selectRooms(const Venue& venue, std::string_view list, std::vector<const VenueRoom*>& rooms,
                 std::string& error);

} // namespace mivo
