#include "link/NetworkPortName.h"

#include <algorithm>
#include <cctype>

namespace mivo {
namespace {

struct Scheme {
    std::string_view prefix;
    NetworkPortName::Kind kind;
    bool tls;
};
constexpr Scheme kSchemes[] = {
    {"tcp://", NetworkPortName::Kind::Tcp, false},
    {"rfc2217://", NetworkPortName::Kind::Rfc2217, false},
    {"tls://", NetworkPortName::Kind::Tcp, true},
    {"rfc2217+tls://", NetworkPortName::Kind::Rfc2217, true},
};

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// An IPv4 address passes too, as digits and dots; isIpv4Address is used just for the tail of an
// IPv6 address. A colon does not pass, which parse relies on.
bool isHostNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_';
}

bool isDecimal(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool isIpv4Address(std::string_view text) {
    int parts = 0;
    while (parts < 4) {
        const auto dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        // The length and digit tests come before std::stoi, which throws on text without a number
        // and on overflow; three digits reach 999 at most.
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), isDecimal) ||
            std::stoi(std::string(part)) > 255) {
            return false;
        }
        ++parts;
        if (dot == std::string_view::npos) {
            break;
        }
        text.remove_prefix(dot + 1);
    }
    return parts == 4 && text.find('.') == std::string_view::npos;
}

// RFC 4291's text forms: eight groups of one to four hex digits, a run of zero groups written
// "::" once, the last two groups optionally as an IPv4 address.
bool isIpv6Address(std::string_view text) {
    const auto gap = text.find("::");
    // Searching again from one character further on also catches ":::", where the second "::"
    // overlaps the first.
    if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos) {
        return false;
    }
    int groups = 0;
    // Adds the groups of one side of the "::" to `groups`. An empty side is fine, as in "::1";
    // `last` marks the side that ends the address, where an IPv4 tail may stand and counts as two
    // groups.
    const auto countGroups = [&groups](std::string_view side, bool last) {
        if (side.empty()) {
            return true;
        }
        for (;;) {
            const auto colon = side.find(':');
            const std::string_view group = side.substr(0, colon);
            if (colon == std::string_view::npos && last &&
                group.find('.') != std::string_view::npos) {
                groups += 2;
                return isIpv4Address(group);
            }
            if (group.empty() || group.size() > 4 ||
                !std::all_of(group.begin(), group.end(),
                             [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
                return false;
            }
            ++groups;
            if (colon == std::string_view::npos) {
                return true;
            }
            side.remove_prefix(colon + 1);
        }
    };
    if (gap == std::string_view::npos) {
        return countGroups(text, true) && groups == 8;
    }
    // The "::" stands for at least one group, so seven written ones are the limit. `groups` is
    // read last, after both sides have been counted.
    return countGroups(text.substr(0, gap), false) && countGroups(text.substr(gap + 2), true) &&
           groups <= 7;
}

std::optional<std::uint16_t> portOf(std::string_view digits, bool anyPort) {
    // Five digits at most keep std::stoi within int: "70000" gets past this and fails the range
    // test, "00080" gives 80.
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
        return std::nullopt;
    }
    const int value = std::stoi(std::string(digits));
    if (value < (anyPort ? 0 : 1) || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

const Scheme* schemeOf(std::string_view name) {
    for (const Scheme& scheme : kSchemes) {
        if (startsWithNoCase(name, scheme.prefix)) {
            return &scheme;
        }
    }
    return nullptr;
}

std::optional<NetworkPortName> parse(std::string_view name, bool anyPort) {
    const Scheme* scheme = schemeOf(name);
    if (scheme == nullptr) {
        return std::nullopt;
    }
    NetworkPortName result;
    result.kind = scheme->kind;
    result.tls = scheme->tls;
    name.remove_prefix(scheme->prefix.size());
    std::string_view host;
    std::string_view rest;
    if (name.starts_with('[')) {
        const auto close = name.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = name.substr(1, close - 1);
        rest = name.substr(close + 1);
        if (!isIpv6Address(host)) {
            return std::nullopt;
        }
    } else {
        // The last colon splits host from port. An IPv6 address without brackets, as in "::1:80",
        // leaves colons in the host and fails the character test below.
        const auto colon = name.rfind(':');
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        host = name.substr(0, colon);
        rest = name.substr(colon);
        if (!std::all_of(host.begin(), host.end(), isHostNameChar)) {
            return std::nullopt;
        }
    }
    // std::all_of accepts an empty host, so ":80" is stopped here, as are "[::1]" and "[::1]80",
    // where no colon follows the bracket.
    if (host.empty() || !rest.starts_with(':')) {
        return std::nullopt;
    }
    const auto port = portOf(rest.substr(1), anyPort);
    if (!port) {
        return std::nullopt;
    }
    result.host = std::string(host);
    result.port = *port;
    return result;
}

constexpr std::string_view kRelayTls = "mivos://";
constexpr std::string_view kRelayPlain = "mivo://";

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '%') {
            decoded += c;
            continue;
        }
        // Both digits must exist: for "%4", i + 2 equals the size 2 and the text is refused before
        // text[i + 2] is read. "%41" goes on and gives 4 * 16 + 1 = 65, "A".
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// Compared as text, after parse has removed any brackets: "localhost" and other spellings of these
// addresses do not count.
bool isLoopbackHost(std::string_view host) {
    return host == "127.0.0.1" || host == "::1";
}

// The server's part and the raw ROOM (empty when there is none) of either form.
std::optional<RelayPortName> parseRelay(std::string_view name, std::string_view& rawRoom) {
    RelayPortName result;
    if (startsWithNoCase(name, kRelayTls)) {
        name.remove_prefix(kRelayTls.size());
    } else if (startsWithNoCase(name, kRelayPlain)) {
        name.remove_prefix(kRelayPlain.size());
        result.tls = false;
    } else {
        return std::nullopt;
    }
    const auto slash = name.find('/');
    rawRoom = slash == std::string_view::npos ? std::string_view{} : name.substr(slash + 1);
    const auto server = parse("tcp://" + std::string(name.substr(0, slash)), false);
    if (!server || (!result.tls && !isLoopbackHost(server->host))) {
        return std::nullopt;
    }
    result.host = server->host;
    result.port = server->port;
    return result;
}

} // namespace

const char* const kRelayPortForms = "mivos://HOST:PORT/ROOM or mivo://127.0.0.1:PORT/ROOM";

bool looksLikeRelayPortName(std::string_view name) {
    return startsWithNoCase(name, kRelayTls) || startsWithNoCase(name, kRelayPlain);
}

std::optional<RelayPortName> parseRelayPortName(std::string_view name) {
    std::string_view rawRoom;
    auto result = parseRelay(name, rawRoom);
    if (!result || rawRoom.empty()) {
        return std::nullopt;
    }
    auto room = percentDecode(rawRoom);
    // A room's name is one path segment of the server's routes and a line of its own.
    if (!room || room->empty() || std::any_of(room->begin(), room->end(), [](char c) {
            // The test runs on decoded bytes, so "%2F" is refused like "/". Without the cast,
            // UTF-8 bytes from 0x80 up could be negative and count as control characters.
            return c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        })) {
        return std::nullopt;
    }
    result->room = std::move(*room);
    return result;
}

std::optional<RelayPortName> parseRelayServerName(std::string_view name) {
    std::string_view rawRoom;
    auto result = parseRelay(name, rawRoom);
    if (!result || !rawRoom.empty()) {
        return std::nullopt;
    }
    return result;
}

// The scheme comes out in lower case however it was typed, while the host keeps its spelling.
// Brackets return around a host with a colon, so that parseRelayServerName can read the result.
std::string relayServerName(const RelayPortName& name) {
    const std::string host =
        name.host.find(':') != std::string::npos ? "[" + name.host + "]" : name.host;
    return std::string(name.tls ? kRelayTls : kRelayPlain) + host + ":" + std::to_string(name.port);
}

// "é" in UTF-8 is C3 A9 and becomes "%C3%A9". "%" itself becomes "%25", so percentDecode restores
// the original.
std::string percentEncodeRoom(std::string_view room) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : room) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xf];
        }
    }
    return encoded;
}

const char* const kNetworkPortForms =
    "tcp://HOST:PORT, rfc2217://HOST:PORT, tls://HOST:PORT or rfc2217+tls://HOST:PORT";

bool looksLikeNetworkPortName(std::string_view name) {
    return schemeOf(name) != nullptr || looksLikeRelayPortName(name);
}

// For a relay the room has to be well formed but is not carried over; a caller that needs it runs
// parseRelayPortName on the same name.
std::optional<NetworkPortName> parseNetworkPortName(std::string_view name) {
    if (looksLikeRelayPortName(name)) {
        const auto relay = parseRelayPortName(name);
        if (!relay) {
            return std::nullopt;
        }
        NetworkPortName result;
        result.kind = NetworkPortName::Kind::Relay;
        result.host = relay->host;
        result.port = relay->port;
        result.tls = relay->tls;
        return result;
    }
    return parse(name, false);
}

std::optional<NetworkPortName> parseListenAddress(std::string_view name) {
    auto address = parse(name, true);
    if (!address || address->kind != NetworkPortName::Kind::Tcp || address->tls) {
        return std::nullopt;
    }
    return address;
}

} // namespace mivo
