#pragma once

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace mivo::test {

// The far end of a pseudo-terminal the driver opens as its serial port.
class PtyPeer {
public:
    PtyPeer() {
        char name[128] = {};
        termios raw{};
        ::cfmakeraw(&raw);
        if (::openpty(&master_, &slave_, name, &raw, nullptr) == 0) {
            path_ = name;
            ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        }
    }
    ~PtyPeer() {
        stopFlood();
        vanish();
    }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

    void send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    // Reads until `enough` holds for what has arrived, or `limit` passes.
    template <class Pred> std::string readUntil(Pred enough, std::chrono::milliseconds limit) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!enough(got) && std::chrono::steady_clock::now() < end) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN) != 0) {
                char buf[512];
                const ssize_t n = ::read(master_, buf, sizeof buf);
                if (n > 0) {
                    got.append(buf, static_cast<std::size_t>(n));
                }
            }
        }
        return got;
    }
    std::string readFor(std::chrono::milliseconds span) {
        return readUntil([](const std::string&) { return false; }, span);
    }

    // Writes without pause from a thread of its own until stopFlood.
    void startFlood() {
        flooding_ = true;
        flood_ = std::thread([this] {
            const std::string chunk(256, 'z');
            while (flooding_) {
                if (::write(master_, chunk.data(), chunk.size()) <= 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            }
        });
    }
    void stopFlood() {
        flooding_ = false;
        if (flood_.joinable()) {
            flood_.join();
        }
    }

    // Closes both ends held here: the driver's side sees the device hang up.
    void vanish() {
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
        if (slave_ >= 0) {
            ::close(slave_);
            slave_ = -1;
        }
    }

private:
    int master_ = -1;
    // Held so that the master never reads end-of-file while the driver has the port closed.
    int slave_ = -1;
    std::string path_;
    std::atomic<bool> flooding_{false};
    std::thread flood_;
};

} // namespace mivo::test
