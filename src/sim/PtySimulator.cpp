/*
 * Runs a simulated processor behind a pseudo-terminal, and on request a TCP port, from one poll
 * loop. start opens the descriptors and launches serve; stop wakes serve through a pipe, joins it,
 * then closes what is still open. Bytes read from a line go to brain_ under mutex_; the replies
 * wait in a queue until their delay has passed, then move to that line's output buffer and leave
 * as the descriptor accepts them. The snapshot methods take the same mutex. Changed images reach
 * the store file through a callback set in the constructor.
 */
#include "sim/PtySimulator.h"

#include "presets/PresetFile.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace mivo {
namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so it must run before any other call that may overwrite it.
std::string systemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Resets the descriptor to -1, so closing twice does nothing and cannot hit a number the system
// has since reused.
void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

PtySimulator::PtySimulator() : PtySimulator(Options{}) {}

PtySimulator::PtySimulator(Options options)
    : options_(std::move(options)), brain_(options_.faults) {
    // The start image goes in before the store callback is installed, so this call cannot itself
    // rewrite the store file.
    if (options_.image) {
        brain_.setImage(*options_.image);
    }
    brain_.setLog(options_.log);
    if (!options_.storePath.empty()) {
        // Path and log are captured by value, so the callback does not depend on options_. A
        // failed store is logged and the simulator carries on.
        brain_.setImageChanged(
            [path = options_.storePath, log = options_.log](const ParameterImage& image) {
                if (!storeImageFile(path, image) && log) {
                    log("store failed " + path.string());
                }
            });
    }
}

PtySimulator::~PtySimulator() {
    stop();
}

bool PtySimulator::start(std::string* error) {
    if (running()) {
        return true;
    }
    // Builds the message before closing anything, since close may change errno. It can run after
    // any step because descriptors not yet opened are still -1.
    const auto fail = [&](const char* what) {
        if (error != nullptr) {
            *error = systemError(what);
        }
        closeFd(master_);
        closeFd(slave_);
        closeFd(wake_[0]);
        closeFd(wake_[1]);
        closeFd(listener_);
        return false;
    };
    if (!options_.listenHost.empty() && !listen(error)) {
        return false; // it said why
    }
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) {
        return fail("posix_openpt");
    }
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        return fail("grantpt/unlockpt");
    }
    const char* name = ::ptsname(master_);
    if (name == nullptr) {
        return fail("ptsname");
    }
    devicePath_ = name;
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        return fail("open slave");
    }
    // Raw from the start: no echo of the console's frames back to it, no line discipline.
    termios tio{};
    if (::tcgetattr(slave_, &tio) != 0) {
        return fail("tcgetattr");
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
    if (::tcsetattr(slave_, TCSANOW, &tio) != 0) {
        return fail("tcsetattr");
    }
    // Both pipe ends are non-blocking too, so the write in stop cannot hang.
    if (::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK) != 0 ||
        ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        return fail("fcntl/pipe");
    }
    // Started last: serve reads the descriptors without a lock, so they must be in place before
    // the thread exists.
    thread_ = std::thread([this] { serve(); });
    return true;
}

// May be called repeatedly, or without a start: there is then no thread to join and closeFd skips
// what is closed. The join comes before the closing, so serve never polls a descriptor closed
// under it.
void PtySimulator::stop() {
    if (thread_.joinable()) {
        const char c = 0;
        [[maybe_unused]] const auto n = ::write(wake_[1], &c, 1);
        thread_.join();
    }
    closeFd(master_);
    closeFd(slave_);
    closeFd(wake_[0]);
    closeFd(wake_[1]);
    closeFd(listener_);
}

// Runs before the pseudo-terminal is opened, so on failure the listener is all there is to close.
// The member hides the system call of the same name, hence ::listen below.
bool PtySimulator::listen(std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = why;
        }
        closeFd(listener_);
        return false;
    };
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options_.listenPort);
    // inet_pton takes numeric addresses and resolves no names: "localhost" is refused here.
    if (::inet_pton(AF_INET, options_.listenHost.c_str(), &address.sin_addr) != 1) {
        return fail("not an IPv4 address: " + options_.listenHost);
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0) {
        return fail(systemError("socket"));
    }
    // Lets a restarted simulator bind the port while connections of the previous run linger in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return fail(systemError(
            ("bind " + options_.listenHost + ":" + std::to_string(options_.listenPort)).c_str()));
    }
    if (::listen(listener_, 4) != 0) {
        return fail(systemError("listen"));
    }
    // Asks which port was really bound: with listenPort 0 the system has picked one, and address
    // still holds 0 until this call.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    listeningPort_ = ntohs(address.sin_port);
    return true;
}

ParameterImage PtySimulator::image() const {
    const std::lock_guard lock(mutex_);
    return brain_.image();
}

// The copy is complete before the lock is released, so the caller's list does not change when
// serve handles the next frame.
std::vector<std::string> PtySimulator::recentFrames() const {
    const std::lock_guard lock(mutex_);
    return {brain_.recentFrames().begin(), brain_.recentFrames().end()};
}

void PtySimulator::serve() {
    // A reply goes back on the line its frame came from. One console at a time is assumed:
    // frames arriving on both at once would be mixed up as on a shared serial line.
    struct Line {
        int fd = -1;
        std::string out; // bytes the line has not taken yet
    };
    // Each reply gets the same delay, so appending keeps the queue ordered by time and its front
    // is the next one due.
    struct Due {
        Clock::time_point at;
        Line* line;
        std::string text;
    };
    Line pty{master_, {}};
    Line tcp;
    std::deque<Due> due; // replies waiting for their delay
    const auto gap = options_.faults.byteGap;
    Clock::time_point nextByte{}; // with a gap between characters: when the next may leave
    char buf[512];
    // Replies still queued for the old connection must go as well: they point at tcp, which the
    // next connection reuses, and would otherwise be sent to the wrong console.
    const auto dropTcp = [&] {
        closeFd(tcp.fd);
        tcp.out.clear();
        std::erase_if(due, [&](const Due& d) { return d.line == &tcp; });
    };
    // True when the processor has left the line (dropOnWrite).
    const auto receive = [&](Line& line, std::string_view bytes) {
        std::vector<std::string> replies;
        bool dropped = false;
        {
            // The lock covers the brain_ calls alone; queueing the replies touches nothing but
            // this thread's own data.
            const std::lock_guard lock(mutex_);
            replies = brain_.receive(bytes);
            dropped = brain_.dropped();
        }
        for (std::string& r : replies) {
            due.push_back({Clock::now() + options_.faults.delay, &line, std::move(r)});
        }
        return dropped;
    };
    // The console's side hangs up, as a device that is pulled out.
    const auto hangUp = [&] {
        dropTcp();
        closeFd(master_);
        pty.fd = -1;
    };
    for (;;) {
        int timeout = -1;
        const auto waitUntil = [&](Clock::time_point at) {
            // Rounded up, because a wait of 0.4 ms cut to 0 would make poll return at once, over
            // and over, until the time came. A time already past gives 0, and the earliest of
            // several wins.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(at - Clock::now());
            const int ms = static_cast<int>(std::max<long long>(0, wait.count()));
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        };
        if (!due.empty()) {
            waitUntil(due.front().at);
        }
        // POLLOUT is requested only when a byte may leave now. The line is nearly always writable,
        // so asking during a gap would end the poll immediately.
        const bool ptyMayWrite = !pty.out.empty() && (gap.count() == 0 || Clock::now() >= nextByte);
        if (!pty.out.empty() && !ptyMayWrite) {
            waitUntil(nextByte);
        }
        // poll skips negative descriptors, so a missing listener or connection needs no special
        // case. The revents start at 0 and stay so after EINTR, which makes that round read
        // nothing.
        pollfd fds[4] = {{master_, static_cast<short>(POLLIN | (ptyMayWrite ? POLLOUT : 0)), 0},
                         {wake_[0], POLLIN, 0},
                         {listener_, POLLIN, 0},
                         {tcp.fd, static_cast<short>(POLLIN | (tcp.out.empty() ? 0 : POLLOUT)), 0}};
        if (::poll(fds, 4, timeout) < 0 && errno != EINTR) {
            break;
        }
        // The byte in the pipe is not drained, since the loop ends on it.
        if ((fds[1].revents & POLLIN) != 0 || (fds[0].revents & (POLLERR | POLLNVAL)) != 0) {
            break;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                if (options_.log) {
                    options_.log(systemError("read"));
                }
                break;
            }
            if (n > 0 && receive(pty, std::string_view(buf, static_cast<std::size_t>(n)))) {
                hangUp();
                break;
            }
        }
        // A new connection is handled instead of old input: the flags in fds[3] belong to the
        // descriptor that dropTcp has just closed.
        if ((fds[2].revents & POLLIN) != 0) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client >= 0) {
                dropTcp(); // the newer connection takes over
                const int on = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                tcp.fd = client;
                if (options_.log) {
                    options_.log("tcp connection accepted");
                }
            }
        } else if (tcp.fd >= 0 && (fds[3].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t n = ::read(tcp.fd, buf, sizeof buf);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                dropTcp();
                if (options_.log) {
                    options_.log("tcp connection closed");
                }
            } else if (n > 0 && receive(tcp, std::string_view(buf, static_cast<std::size_t>(n)))) {
                hangUp();
                break;
            }
        }
        while (!due.empty() && due.front().at <= Clock::now()) {
            if (options_.log) {
                options_.log("tx " + due.front().text);
            }
            due.front().line->out += due.front().text;
            due.pop_front();
        }
        for (Line* line : {&pty, &tcp}) {
            // With a gap between characters, the next leaves only once it has passed.
            const bool paced = gap.count() > 0;
            // nextByte is shared by both lines, so together they send at most one character per
            // gap.
            if (paced && Clock::now() < nextByte) {
                continue;
            }
            if (line->fd >= 0 && !line->out.empty()) {
                // A write may take fewer bytes than asked. What was taken is erased and the rest
                // waits for a later round. MSG_NOSIGNAL stops a departed TCP peer from raising
                // SIGPIPE, which would end the process.
                const std::size_t ask = paced ? 1 : line->out.size();
                const ssize_t n = line == &tcp
                                      ? ::send(line->fd, line->out.data(), ask, MSG_NOSIGNAL)
                                      : ::write(line->fd, line->out.data(), ask);
                if (n > 0) {
                    line->out.erase(0, static_cast<std::size_t>(n));
                    nextByte = Clock::now() + gap;
                }
            }
        }
    }
    // This descriptor is local to serve, so stop could not close it.
    closeFd(tcp.fd);
}

// Starts from the defaults, so bytes that loadPreset does not set keep a defined value. On failure
// the partly filled image is discarded.
std::optional<ParameterImage> loadImageFile(const std::filesystem::path& path, std::string* error) {
    ParameterImage image;
    image.ResetToDefaults();
    const PresetResult result = loadPreset(path, image);
    if (!result.ok()) {
        if (error != nullptr) {
            *error = result.message;
        }
        return std::nullopt;
    }
    return image;
}

bool storeImageFile(const std::filesystem::path& path, const ParameterImage& image) {
    return storeImage(path, image).ok();
}

} // namespace mivo
