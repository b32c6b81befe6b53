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
struct NetworkPortName {
    enum class Kind { Tcp, Rfc2217 };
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

} // namespace mivo
