#pragma once

#include <filesystem>
#include <system_error>

namespace mivo {

// Presets, snapshots and logs are regular files. Anything else at their path (a device node, a
// FIFO, a folder, a link to nothing) is refused rather than replaced, read or written: a FIFO
// blocks whoever opens it, and a save through a rename would put a file where a device was.

// The error such a path gets; its message is "not a regular file".
std::error_code notRegularFileError();

// Empty when nothing is at `path` (not even a link) or when it is a regular file, through links
// only to a regular file that exists. Otherwise notRegularFileError(), or why looking failed.
std::error_code checkRegularOrAbsent(const std::filesystem::path& path);

// Whether both paths name one file that exists (through links, hard links included).
bool sameExistingFile(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace mivo
