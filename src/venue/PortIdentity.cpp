/*
 * Reduces a port name to keys that can be compared as plain strings. portKeys picks the path: a
 * name that looks like a network port is parsed and its host looked up through the given resolver,
 * any other goes to localDevice. The prefixes "device ", "name " and "host " keep the kinds apart,
 * so that a key of one kind cannot equal one of another. Each path gives at least one key, also
 * when parsing or the lookup fails.
 */
#include "venue/PortIdentity.h"

#include "link/NetworkPortName.h"
#include "presets/NativeFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace mivo {
namespace {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

#ifdef _WIN32
// Winsock must be started before getaddrinfo works; the cleanup runs only for a start that
// succeeded, which keeps the two calls balanced.
struct WinsockUser {
    WinsockUser() {
        WSADATA data;
        started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockUser() {
        if (started) {
            WSACleanup();
        }
    }
    bool started = false;
};
#endif

// The address as text, an IPv4 address mapped into IPv6 as the IPv4 one.
std::string addressText(const sockaddr* address, socklen_t length) {
    // Declared outside the branch because `address` may point to it until getnameinfo has run.
    sockaddr_in v4{};
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
            v4.sin_family = AF_INET;
            // A mapped address keeps its IPv4 part in the last four of its 16 bytes, already in
            // network byte order.
            std::memcpy(&v4.sin_addr, &v6->sin6_addr.s6_addr[12], 4);
            address = reinterpret_cast<const sockaddr*>(&v4);
            length = sizeof v4;
        }
    }
    char text[NI_MAXHOST] = {};
    if (getnameinfo(address, length, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) {
        return {};
    }
    return text;
}

std::string localDevice(std::string_view port) {
#ifdef _WIN32
    // Windows device names are case-blind and the device namespace prefix is optional.
    std::string name(port);
    if (name.starts_with("\\\\.\\")) {
        name.erase(0, 4);
    }
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
#else
    const std::filesystem::path path = native::pathFromUtf8(port);
    std::error_code error;
    // weakly_canonical accepts a path whose end does not exist, so an absent device still gets a
    // key. On an error the path is only tidied as text, without asking the file system.
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error) {
        resolved = path.lexically_normal();
    }
    return native::utf8Name(resolved);
#endif
}

} // namespace

std::vector<std::string> resolveHost(std::string_view host) {
#ifdef _WIN32
    // Started on the first call and kept until the program ends.
    static const WinsockUser winsock;
#endif
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type getaddrinfo may list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<std::string> addresses;
    if (getaddrinfo(std::string(host).c_str(), nullptr, &hints, &found) != 0) {
        return addresses;
    }
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        std::string text = addressText(a->ai_addr, static_cast<socklen_t>(a->ai_addrlen));
        // Compared as text, after mapped addresses became IPv4, so both forms of one address leave
        // a single entry.
        if (!text.empty() &&
            std::find(addresses.begin(), addresses.end(), text) == addresses.end()) {
            addresses.push_back(std::move(text));
        }
    }
    freeaddrinfo(found);
    return addresses;
}

std::vector<std::string> portKeys(std::string_view port, const HostResolver& resolve) {
    if (!looksLikeNetworkPortName(port)) {
        return {"device " + localDevice(port)};
    }
    const auto network = parseNetworkPortName(port);
    if (!network) {
        return {"name " + std::string(port)}; // refused where it is opened
    }
    const std::string number = ":" + std::to_string(network->port);
    std::vector<std::string> keys;
    for (const std::string& address : resolve(network->host)) {
        keys.push_back("host " + address + number);
    }
    // A host parsed as "Hall-A" with port 4001 gives "host hall-a:4001", since host names are
    // case-blind.
    if (keys.empty()) {
        keys.push_back("host " + lowerAscii(network->host) + number);
    }
    return keys;
}

} // namespace mivo
