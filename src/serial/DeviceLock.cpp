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
    // On the device node itself, which every path and link to it reaches. A lock file named
    // after the device's number would outlive a pseudo-terminal whose number the system hands
    // out again, and find the new one busy.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return true;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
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
