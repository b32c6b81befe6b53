#pragma once

#include <string>

namespace mivo {

// Held while a local serial device is open, so that a second opening of the same device fails
// as busy: whatever path or link names it, whoever opens it (root included, whom the serial
// library's lock by name and the terminal's exclusive mode do not stop). The lock is taken on
// the device node itself and held through a descriptor of its own; the system releases it when
// its holder ends. Nothing is locked on Windows, whose serial devices open once only anyway.
class DeviceLock {
public:
    DeviceLock() = default;
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    ~DeviceLock();

    // False only when someone else holds the device; a path that is no device, or a lock that
    // cannot be made, locks nothing and returns true (opening the device tells the rest).
    bool acquire(const std::string& device);
    void release();

private:
    int fd_ = -1;
};

} // namespace mivo
