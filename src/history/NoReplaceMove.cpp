#include "history/NoReplaceMove.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#endif

namespace mivo {

#ifdef _WIN32

std::error_code moveWithoutReplacing(const std::filesystem::path& from,
                                     const std::filesystem::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return {};
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
        return std::make_error_code(std::errc::file_exists);
    }
    return {static_cast<int>(code), std::system_category()};
}

#else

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
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return {errno, std::generic_category()};
    }
    return {};
}

#endif

} // namespace mivo
