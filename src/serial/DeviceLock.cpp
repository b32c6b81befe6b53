#include "serial/DeviceLock.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace mivo {

DeviceLock::~DeviceLock() {
    release();
}

#ifdef Q_OS_UNIX
bool DeviceLock::acquire(const std::string& device) {
    release();
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        return true;
    }
    // One fixed folder, not $TMPDIR: every user and session must meet at the same file.
    const std::string path =
        "/tmp/mivo-device-" + std::to_string(static_cast<unsigned long long>(st.st_rdev)) + ".lock";
    // Opened without creating first: a sticky folder may refuse O_CREAT on another user's file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0444);
        if (fd < 0 && errno == EEXIST) {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        }
    }
    if (fd < 0) {
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return !busy;
    }
    fd_ = fd;
    return true;
}

void DeviceLock::release() {
    if (fd_ >= 0) {
        ::close(fd_); // drops the lock
        fd_ = -1;
    }
}
#else
bool DeviceLock::acquire(const std::string&) {
    return true;
}

void DeviceLock::release() {}
#endif

} // namespace mivo
