#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The file calls a preset needs, on each system's own terms: wide-character names on Windows
// (its narrow calls read names in the ANSI code page), descriptors and modes on POSIX. Errors
// come back in the generic category wherever the system's code has an errno equivalent.
namespace mivo::native {

// The name as UTF-8 text for messages and terminals; never throws.
std::string utf8Name(const std::filesystem::path& path);
// The file a UTF-8 name (a script's argument, a message) denotes.
std::filesystem::path pathFromUtf8(std::string_view name);
// The words after the program's name, as UTF-8: Windows hands `argv` over in the ANSI code
// page, which loses every character of a file name outside it.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// Why an operation failed, as UTF-8 text for the user.
std::string reasonText(const std::error_code& error);

// Opens an existing regular file for reading in binary mode, without ever blocking on it; null
// with `error` set on failure, notRegularFileError() for anything but a regular file.
std::FILE* openForReading(const std::filesystem::path& path, std::error_code& error);

// Refuses a `target` that exists and that this user may not write (no rights, a read-only
// file or attribute, a read-only file system): replacing it through a rename would need only
// rights on its folder. An empty code when the target is writable or does not exist.
std::error_code checkReplaceable(const std::filesystem::path& target);

// A file this process has just created: never one that existed before.
class NewFile {
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    // Creates `path`, failing with errc::file_exists when anything is there already (a link
    // included). On POSIX, when `replacing` exists, the new file takes its permission bits
    // and, where the user may set it, its group; on Windows it gets the access list the folder
    // hands down, as any new file there.
    bool create(const std::filesystem::path& path, const std::filesystem::path& replacing,
                std::error_code& error);
    bool isOpen() const;
    // Returns how many bytes were written; fewer than asked with `error` set on failure.
    std::size_t write(std::span<const std::uint8_t> bytes, std::error_code& error);
    // Makes the bytes durable and closes the file; false when either failed.
    bool close(std::error_code& error);

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Moves `from` over `to` in one step, replacing `to` if it exists.
std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Moves `from` to `to` in one step, failing with errc::file_exists when `to` exists: a kept
// file is never replaced, even by a writer racing this one.
std::error_code moveWithoutReplacing(const std::filesystem::path& from,
                                     const std::filesystem::path& to);

} // namespace mivo::native
