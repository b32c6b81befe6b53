#pragma once

#include <filesystem>
#include <system_error>

namespace mivo {

// Moves `from` to `to` in one step, failing with errc::file_exists when `to` exists: a kept
// file is never replaced, even by a writer racing this one.
std::error_code moveWithoutReplacing(const std::filesystem::path& from,
                                     const std::filesystem::path& to);

} // namespace mivo
