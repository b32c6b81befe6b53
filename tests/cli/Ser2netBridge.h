#pragma once

// ser2net, the Debian package, run by a test on 127.0.0.1 in front of a pseudo-terminal, with
// a YAML configuration the test writes, its accepter plain or inside TLS (ser2net's ssl
// accepter). Killed (SIGKILL) by stop() or when it goes out of scope.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mivo::test {

// A TCP port on 127.0.0.1 that nothing listens on at the moment of asking.
inline int freeLocalPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

inline bool acceptsConnections(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// ser2net's ssl accepter: the bridge's certificate and key, and with `authDir` a client
// certificate required, checked against AUTHDIR/CN/allowed_certs (the client's CN is its
// user name there).
struct Ser2netTls {
    std::filesystem::path certificate;
    std::filesystem::path key;
    std::filesystem::path authDir; // empty: no client certificate asked for
};

class Ser2netBridge {
public:
    enum class Accepter { Tcp, Rfc2217 };

    static bool available() { return std::filesystem::exists("/usr/sbin/ser2net"); }

    // Serves `device` at `baud` (the line it sets when a connection opens), inside TLS with
    // `tls`.
    bool start(const std::filesystem::path& dir, const std::string& device, Accepter accepter,
               int baud = 38400, const std::optional<Ser2netTls>& tls = std::nullopt) {
        port_ = freeLocalPort();
        tls_ = tls.has_value();
        std::string ssl;
        if (tls) {
            ssl = "ssl(key=" + tls->key.string() + ",cert=" + tls->certificate.string() +
                  (tls->authDir.empty() ? "" : ",clientauth") + "),";
        }
        const std::filesystem::path config = dir / "ser2net.yaml";
        std::ofstream yaml(config);
        yaml << "connection: &room\n"
             << "  accepter: " << (accepter == Accepter::Rfc2217 ? "telnet(rfc2217)," : "") << ssl
             << "tcp,127.0.0.1," << port_ << "\n"
             << "  connector: serialdev," << device << "," << baud << "n81,local\n"
             << "  options:\n"
             << "    kickolduser: true\n";
        if (tls && !tls->authDir.empty()) {
            yaml << "    authdir: " << tls->authDir.string() << "\n";
        }
        yaml.close();
        const std::string pidFile = (dir / "ser2net.pid").string();
        pid_ = ::fork();
        if (pid_ == 0) {
            // What ser2net says about itself (mDNS it cannot start, ...) goes to a file.
            const int log =
                ::open((dir / "ser2net.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (log >= 0) {
                ::dup2(log, 1);
                ::dup2(log, 2);
            }
            ::execl("/usr/sbin/ser2net", "ser2net", "-n", "-u", "-c", config.c_str(), "-P",
                    pidFile.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 500; ++i) {
            if (acceptsConnections(port_)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    ~Ser2netBridge() { stop(); }

    int port() const { return port_; }
    std::string url(Accepter accepter, const std::string& host = "127.0.0.1") const {
        const char* scheme = accepter == Accepter::Rfc2217 ? (tls_ ? "rfc2217+tls" : "rfc2217")
                                                           : (tls_ ? "tls" : "tcp");
        return std::string(scheme) + "://" + host + ":" + std::to_string(port_);
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    bool tls_ = false;
};

} // namespace mivo::test
