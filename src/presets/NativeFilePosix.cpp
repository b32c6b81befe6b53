#ifndef _WIN32

#include "presets/NativeFile.h"

#include "model/RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivo::native {
namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

} // namespace

// POSIX names are bytes; the system's own are UTF-8 on every system we build for.
std::string utf8Name(const std::filesystem::path& path) {
    return path.native();
}

std::filesystem::path pathFromUtf8(std::string_view name) {
    return std::filesystem::path(std::string(name));
}

std::string reasonText(const std::error_code& error) {
    // The one reason a user meets most while saving, said as plainly as the console's own texts.
    if (error == std::errc::no_space_on_device) {
        return "no space left on the device";
    }
    return error.message();
}

std::FILE* openForReading(const std::filesystem::path& path, std::error_code& error) {
    // Without blocking: opening a FIFO for reading waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = lastError();
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISREG(st.st_mode) ? lastError() : notRegularFileError();
        ::close(fd);
        return nullptr;
    }
    // A regular file never blocks; the flag goes so that reads behave as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        error = lastError();
        ::close(fd);
    }
    return file;
}

std::error_code checkReplaceable(const std::filesystem::path& target) {
    // The effective ids decide, as they would for an open for writing.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT) {
        return {};
    }
    return lastError();
}

NewFile::~NewFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool NewFile::create(const std::filesystem::path& path, const std::filesystem::path& replacing,
                     std::error_code& error) {
    struct stat model {};
    const bool replaces = ::stat(replacing.c_str(), &model) == 0 && S_ISREG(model.st_mode);
    // Private until it has the rights of the file it replaces; a new file gets the umask's.
    const mode_t mode = replaces ? S_IRUSR | S_IWUSR : 0666;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd_ < 0) {
        error = lastError();
        return false;
    }
    if (replaces) {
        // The group first: changing it may clear the set-group-id bit.
        if (::fchown(fd_, static_cast<uid_t>(-1), model.st_gid) != 0) {
            // A group the user is not in (EPERM) stays the system's choice, as for a new file.
        }
        if (::fchmod(fd_, model.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) != 0) {
            // A file system without modes (FAT) refuses: the private mode is the safe outcome.
        }
    }
    return true;
}

bool NewFile::isOpen() const {
    return fd_ >= 0;
}

std::size_t NewFile::write(std::span<const std::uint8_t> bytes, std::error_code& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? lastError() : std::make_error_code(std::errc::io_error);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool NewFile::close(std::error_code& error) {
    bool ok = ::fsync(fd_) == 0;
    if (!ok) {
        error = lastError();
    }
    if (::close(fd_) != 0 && ok) {
        error = lastError();
        ok = false;
    }
    fd_ = -1;
    return ok;
}

std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return lastError();
    }
    return {};
}

std::error_code moveWithoutReplacing(const std::filesystem::path& from,
                                     const std::filesystem::path& to) {
    // A hard link appears whole or not at all and refuses an existing name.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return {};
    }
    const int linkError = errno;
    if (linkError == EEXIST) {
        return std::make_error_code(std::errc::file_exists);
    }
    if (linkError != EPERM && linkError != ENOTSUP && linkError != EOPNOTSUPP) {
        return {linkError, std::generic_category()};
    }
    // A file system without hard links (FAT, some network shares): look, then rename.
    std::error_code error;
    if (std::filesystem::exists(to, error)) {
        return std::make_error_code(std::errc::file_exists);
    }
    return replaceFile(from, to);
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    return {argv + 1, argv + argc};
}

} // namespace mivo::native

#endif
