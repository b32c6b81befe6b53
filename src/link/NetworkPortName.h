#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mivo {

// A processor behind a network bridge: "tcp://HOST:PORT" carries the line's bytes as they are,
// "rfc2217://HOST:PORT" carries them inside Telnet with the far end's line set by the console.
// "tls://HOST:PORT" and "rfc2217+tls://HOST:PORT" are the same inside TLS, with the bridge's
// certificate checked. HOST is a name, an IPv4 address or a bracketed IPv6 address ("[::1]").
//
// Relay is a room reached through its venue server: parseRelayPortName below tells its room.
struct NetworkPortName {
    enum class Kind { Tcp, Rfc2217, Relay };
    Kind kind = Kind::Tcp;
    std::string host; // without the brackets of an IPv6 address
    std::uint16_t port = 0;
    bool tls = false;

    bool operator==(const NetworkPortName&) const = default;
};

// None for a name that is not one of the forms: a local device then.
std::optional<NetworkPortName> parseNetworkPortName(std::string_view name);

// Where a simulator or server listens: "tcp://ADDRESS:PORT" as above, where port 0 lets the
// system choose one. None for any other name, an "rfc2217://" or TLS one included.
std::optional<NetworkPortName> parseListenAddress(std::string_view name);

// Whether the name starts like a network port, well formed or not.
bool looksLikeNetworkPortName(std::string_view name);

// The forms a network port takes, for usage messages: "tcp://HOST:PORT, rfc2217://HOST:PORT,
// tls://HOST:PORT or rfc2217+tls://HOST:PORT".
extern const char* const kNetworkPortForms;

// A room reached through the venue server that owns its line: "mivos://HOST:PORT/ROOM" over
// TLS, or "mivo://HOST:PORT/ROOM" in the clear for a server on a loopback address only
// (127.0.0.1 or [::1]), where nothing crosses a network. ROOM is percent-encoded where needed;
// `room` holds it decoded. Without a ROOM (`room` empty) it names the server, as a login does.
struct RelayPortName {
    std::string host; // without the brackets of an IPv6 address
    std::uint16_t port = 0;
    bool tls = true;
    std::string room;

    bool operator==(const RelayPortName&) const = default;
};

// None for a name that is not a well-formed room through its server.
std::optional<RelayPortName> parseRelayPortName(std::string_view name);
// "mivos://HOST:PORT" or "mivo://127.0.0.1:PORT" (a slash at the end allowed); none otherwise.
std::optional<RelayPortName> parseRelayServerName(std::string_view name);
bool looksLikeRelayPortName(std::string_view name);
// The server's part alone, "mivos://HOST:PORT", the same for every room of one server.
std::string relayServerName(const RelayPortName& name);
// ROOM as it goes into a name or a request's path: everything but letters, digits and "-._~"
// percent-encoded, UTF-8 byte by byte.
std::string percentEncodeRoom(std::string_view room);

// "mivos://HOST:PORT/ROOM or mivo://127.0.0.1:PORT/ROOM", for usage messages.
extern const char* const kRelayPortForms;

} // namespace mivo
