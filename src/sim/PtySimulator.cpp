#include "sim/PtySimulator.h"

#include "presets/PresetFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace mivo {
namespace {

using Clock = std::chrono::steady_clock;

std::string systemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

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
    if (options_.image) {
        brain_.setImage(*options_.image);
    }
    brain_.setLog(options_.log);
    if (!options_.storePath.empty()) {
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
    const auto fail = [&](const char* what) {
        if (error != nullptr) {
            *error = systemError(what);
        }
        closeFd(master_);
        closeFd(slave_);
        closeFd(wake_[0]);
        closeFd(wake_[1]);
        return false;
    };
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
    if (::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK) != 0 ||
        ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        return fail("fcntl/pipe");
    }
    thread_ = std::thread([this] { serve(); });
    return true;
}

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
}

ParameterImage PtySimulator::image() const {
    const std::lock_guard lock(mutex_);
    return brain_.image();
}

std::vector<std::string> PtySimulator::recentFrames() const {
    const std::lock_guard lock(mutex_);
    return {brain_.recentFrames().begin(), brain_.recentFrames().end()};
}

void PtySimulator::serve() {
    struct Due {
        Clock::time_point at;
        std::string text;
    };
    std::deque<Due> due; // replies waiting for their delay
    std::string out;     // bytes the line has not taken yet
    const auto gap = options_.faults.byteGap;
    Clock::time_point nextByte{}; // with a gap between characters: when the next may leave
    char buf[512];
    for (;;) {
        int timeout = -1;
        const auto waitUntil = [&](Clock::time_point at) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(at - Clock::now());
            const int ms = static_cast<int>(std::max<long long>(0, wait.count()));
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        };
        if (!due.empty()) {
            waitUntil(due.front().at);
        }
        const bool mayWrite = !out.empty() && (gap.count() == 0 || Clock::now() >= nextByte);
        if (!out.empty() && !mayWrite) {
            waitUntil(nextByte);
        }
        pollfd fds[2] = {{master_, static_cast<short>(POLLIN | (mayWrite ? POLLOUT : 0)), 0},
                         {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR) {
            break;
        }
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
            if (n > 0) {
                std::vector<std::string> replies;
                {
                    const std::lock_guard lock(mutex_);
                    replies = brain_.receive(std::string_view(buf, static_cast<std::size_t>(n)));
                }
                for (std::string& r : replies) {
                    due.push_back({Clock::now() + options_.faults.delay, std::move(r)});
                }
            }
        }
        while (!due.empty() && due.front().at <= Clock::now()) {
            if (options_.log) {
                options_.log("tx " + due.front().text);
            }
            out += due.front().text;
            due.pop_front();
        }
        if (!out.empty() && (gap.count() == 0 || Clock::now() >= nextByte)) {
            const ssize_t n = ::write(master_, out.data(), gap.count() == 0 ? out.size() : 1);
            if (n > 0) {
                out.erase(0, static_cast<std::size_t>(n));
                nextByte = Clock::now() + gap;
            }
        }
    }
}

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
