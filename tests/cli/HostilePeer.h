#pragma once

// Far ends of a network port that misbehave, each a TCP server on 127.0.0.1 with a thread of
// its own: a relay to the simulator's pseudo-terminal that loses chosen frames or the whole
// connection, a flood of bytes that are no reply, a Telnet subnegotiation that never ends.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace mivo::test {

class HostilePeer {
public:
    enum class Mode {
        Relay,                 // to `device`, frame by frame
        Flood,                 // bytes without a "(" for as long as the console listens
        EndlessSubnegotiation, // "IAC SB COM-PORT-OPTION" and then data without its end
        // Refuses the COM-PORT-OPTION, as a plain Telnet server may, and opens the unending
        // subnegotiation once the greeting has come: on a link that stands.
        LateEndlessSubnegotiation,
    };
    struct Options {
        Mode mode = Mode::Relay;
        std::string device;
        // Relay: frames from the console that start so are lost on the way.
        std::string dropPrefix;
        // Relay: the first live frame is lost with the connection, which closes then.
        bool closeOnLiveFrame = false;
    };

    explicit HostilePeer(Options options) : options_(std::move(options)) {}
    // A peer that needs no device: a flood or an unending subnegotiation.
    // `pattern` is what a flood repeats: bytes that are no reply, or empty frames.
    explicit HostilePeer(Mode mode, std::string_view pattern = "~") {
        options_.mode = mode;
        while (noise_.size() < 64 * 1024) {
            noise_ += pattern;
        }
    }
    ~HostilePeer() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        for (const int fd : {listener_, device_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    HostilePeer(const HostilePeer&) = delete;
    HostilePeer& operator=(const HostilePeer&) = delete;

    bool start() {
        if (options_.mode == Mode::Relay) {
            device_ = ::open(options_.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            termios raw{};
            if (device_ < 0 || ::tcgetattr(device_, &raw) != 0) {
                return false;
            }
            ::cfmakeraw(&raw);
            ::tcsetattr(device_, TCSANOW, &raw);
        }
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return false;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
        return true;
    }

    std::string url(std::string_view scheme = "tcp") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
    }
    // The frames the relay lost, in order.
    std::vector<std::string> lost() const {
        const std::lock_guard lock(mutex_);
        return lost_;
    }

private:
    static bool isLiveFrame(std::string_view frame) {
        for (const std::string_view bulk :
             {"(01hello", "(01Q", "(01q", "(01P", "(01p", "(01bye", "(01S"}) {
            if (frame.starts_with(bulk)) {
                return false;
            }
        }
        return true;
    }
    static bool sendAll(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    void serve() {
        int client = -1;
        std::string frame; // from the console, not yet relayed
        bool liveLost = false;
        bool streaming = false; // flood or subnegotiation under way
        const std::string noise = noise_.empty() ? std::string(64 * 1024, '~') : noise_;
        const std::string subnegotiation = "\xff\xfa\x2c";
        while (!stop_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            if (client >= 0) {
                fds.push_back({client, static_cast<short>(POLLIN | (streaming ? POLLOUT : 0)), 0});
            }
            if (device_ >= 0) {
                fds.push_back({device_, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 20) <= 0) {
                continue;
            }
            if ((fds[0].revents & POLLIN) != 0) {
                if (client >= 0) {
                    ::close(client); // the newest connection is served, as a bridge would
                }
                client = ::accept(listener_, nullptr, nullptr);
                frame.clear();
                streaming =
                    options_.mode == Mode::Flood || options_.mode == Mode::EndlessSubnegotiation;
                if (options_.mode == Mode::EndlessSubnegotiation) {
                    sendAll(client, subnegotiation);
                } else if (options_.mode == Mode::LateEndlessSubnegotiation) {
                    sendAll(client, "\xff\xfe\x2c"); // IAC DONT COM-PORT-OPTION
                }
                continue;
            }
            char buffer[4096];
            if (client >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    ::close(client);
                    client = -1;
                    continue;
                }
                if (options_.mode == Mode::LateEndlessSubnegotiation && !streaming &&
                    std::string_view(buffer, n).find("(01hello)") != std::string_view::npos) {
                    streaming = sendAll(client, subnegotiation);
                }
                if (options_.mode == Mode::Relay &&
                    !relay(std::string_view(buffer, n), frame, liveLost)) {
                    ::close(client);
                    client = -1;
                    continue;
                }
            }
            if (client >= 0 && streaming && (fds[1].revents & POLLOUT) != 0) {
                const std::string_view bytes = options_.mode == Mode::Flood
                                                   ? std::string_view(noise)
                                                   : std::string_view(noise).substr(0, 4096);
                if (::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                    errno != EAGAIN) {
                    ::close(client);
                    client = -1;
                }
            }
            if (device_ >= 0 && (fds.back().revents & POLLIN) != 0) {
                const ssize_t n = ::read(device_, buffer, sizeof buffer);
                if (n > 0 && client >= 0) {
                    sendAll(client, std::string_view(buffer, n));
                }
            }
        }
        if (client >= 0) {
            ::close(client);
        }
    }

    // Passes the console's bytes on frame by frame; false when the connection is to close.
    bool relay(std::string_view bytes, std::string& frame, bool& liveLost) {
        for (const char c : bytes) {
            if (frame.empty() && c != '(') {
                (void)!::write(device_, &c, 1);
                continue;
            }
            frame += c;
            if (c != ')') {
                continue;
            }
            const bool drop =
                !options_.dropPrefix.empty() && frame.starts_with(options_.dropPrefix);
            const bool closing = options_.closeOnLiveFrame && !liveLost && isLiveFrame(frame);
            if (drop || closing) {
                const std::lock_guard lock(mutex_);
                lost_.push_back(frame);
            } else {
                (void)!::write(device_, frame.data(), frame.size());
            }
            frame.clear();
            if (closing) {
                liveLost = true;
                return false;
            }
        }
        return true;
    }

    Options options_;
    int listener_ = -1;
    int device_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> lost_;
    std::string noise_;
};

} // namespace mivo::test
