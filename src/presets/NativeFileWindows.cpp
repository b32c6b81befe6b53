#ifdef _WIN32

#include "presets/NativeFile.h"

#include "model/RegularFile.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

#include <cerrno>
#include <share.h>

namespace mivo::native {
namespace {

// An errno equivalent where one exists, so that messages read alike on every system.
std::error_code windowsError(DWORD code) {
    const std::error_condition generic =
        std::system_category().default_error_condition(static_cast<int>(code));
    if (generic.category() == std::generic_category()) {
        return {generic.value(), std::generic_category()};
    }
    return {static_cast<int>(code), std::system_category()};
}

std::error_code lastError() {
    return windowsError(::GetLastError());
}

std::string toUtf8(const wchar_t* text, int length) {
    // Invalid UTF-16 (a lone surrogate) becomes U+FFFD instead of an error.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    }
    return out;
}

} // namespace

std::string utf8Name(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    return toUtf8(wide.data(), static_cast<int>(wide.size()));
}

std::filesystem::path pathFromUtf8(std::string_view name) {
    const int length = static_cast<int>(name.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, name.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, name.data(), length, wide.data(), size);
    }
    return std::filesystem::path(std::move(wide));
}

std::string reasonText(const std::error_code& error) {
    if (error.category() != std::system_category()) {
        return error.message();
    }
    // The system's own text, in the user's language, without the narrow code page.
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error.value()), 0, reinterpret_cast<wchar_t*>(&text), 0,
        nullptr);
    if (length == 0 || !text) {
        return "Windows error " + std::to_string(error.value());
    }
    DWORD end = length;
    while (end > 0 && (text[end - 1] == L'\r' || text[end - 1] == L'\n' || text[end - 1] == L'.' ||
                       text[end - 1] == L' ')) {
        --end;
    }
    std::string reason = toUtf8(text, static_cast<int>(end));
    ::LocalFree(text);
    return reason;
}

std::FILE* openForReading(const std::filesystem::path& path, std::error_code& error) {
    // A device name (COM1, NUL, a pipe) opens like a file: only a regular file is read.
    if (const std::error_code kind = checkRegularOrAbsent(path)) {
        error = kind;
        return nullptr;
    }
    errno = 0;
    std::FILE* file = ::_wfsopen(path.c_str(), L"rb", _SH_DENYNO);
    if (!file) {
        error = {errno != 0 ? errno : EIO, std::generic_category()};
    }
    return file;
}

std::error_code checkReplaceable(const std::filesystem::path& target) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            return {}; // nothing to replace; creating the temporary file tells the rest
        }
        return windowsError(code);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return {}; // the move refuses it
    }
    // A rename replaces a read-only file wherever the folder allows it (Wine, some shares).
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        return std::make_error_code(std::errc::permission_denied);
    }
    // Rights in the file's own access list; opening for writing changes nothing in the file.
    const HANDLE probe = ::CreateFileW(target.c_str(), FILE_WRITE_DATA,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        return lastError();
    }
    ::CloseHandle(probe);
    return {};
}

NewFile::~NewFile() {
    if (handle_) {
        ::CloseHandle(handle_);
    }
}

bool NewFile::create(const std::filesystem::path& path, const std::filesystem::path&,
                     std::error_code& error) {
    // CREATE_NEW is the exclusive creation: the C runtime's "x" mode is ignored by msvcrt. The
    // new file takes the folder's inherited access list, as any new file there would.
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = lastError();
        return false;
    }
    handle_ = handle;
    return true;
}

bool NewFile::isOpen() const {
    return handle_ != nullptr;
}

std::size_t NewFile::write(std::span<const std::uint8_t> bytes, std::error_code& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(bytes.size() - done);
        if (!::WriteFile(handle_, bytes.data() + done, ask, &n, nullptr)) {
            error = lastError();
            break;
        }
        if (n == 0) {
            error = std::make_error_code(std::errc::io_error);
            break;
        }
        done += n;
    }
    return done;
}

bool NewFile::close(std::error_code& error) {
    bool ok = ::FlushFileBuffers(handle_) != 0;
    if (!ok) {
        error = lastError();
    }
    if (!::CloseHandle(handle_) && ok) {
        error = lastError();
        ok = false;
    }
    handle_ = nullptr;
    return ok;
}

std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!::MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return lastError();
    }
    return {};
}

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
    return windowsError(code);
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) {
        return {argv + 1, argv + argc};
    }
    std::vector<std::string> words;
    for (int i = 1; i < count; ++i) {
        const int size =
            ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string word(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, word.data(), size, nullptr, nullptr);
        word.resize(word.size() - 1); // the terminating null
        words.push_back(std::move(word));
    }
    ::LocalFree(wide);
    return words;
}

} // namespace mivo::native

#endif
