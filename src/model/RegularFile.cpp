/*
 * Checks what a path leads to before it is used as a file, looking first at the entry itself and
 * then at what it resolves to.
 */
#include "model/RegularFile.h"

#include <string>

namespace mivo {
namespace {

class FileKindCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "mivo.file"; }
    std::string message(int) const override { return "not a regular file"; }
};

} // namespace

std::error_code notRegularFileError() {
    // Error categories compare by address, so all such errors must share this one object.
    static const FileKindCategory category;
    return {1, category};
}

std::error_code checkRegularOrAbsent(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status itself = fs::symlink_status(path, ec);
    // Tested before ec, because a missing path may set ec too.
    if (itself.type() == fs::file_type::not_found) {
        return {};
    }
    if (ec) {
        return ec;
    }
    // A link to nothing would have the save create a file wherever it points.
    const fs::file_status target = fs::status(path, ec);
    // A dangling link passes here and is refused by the type test below.
    if (ec && target.type() != fs::file_type::not_found) {
        return ec;
    }
    if (target.type() != fs::file_type::regular) {
        return notRegularFileError();
    }
    return {};
}

bool sameExistingFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

} // namespace mivo
