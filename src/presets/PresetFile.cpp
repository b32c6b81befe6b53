#include "presets/PresetFile.h"

#include "presets/NativeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <system_error>
#include <vector>

namespace mivo {
namespace {

using FilePtr = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

PresetResult failure(PresetStatus status, std::string_view caption, std::string message) {
    return PresetResult{status, std::string(caption), std::move(message)};
}

PresetResult openFailure(const std::filesystem::path& path, const std::error_code& error) {
    return failure(PresetStatus::OpenFailed, preset::kLoadCaption,
                   "Cannot open \"" + native::utf8Name(path) + "\": " + native::reasonText(error));
}

PresetResult createFailure(const std::filesystem::path& path, const std::error_code& error) {
    return failure(PresetStatus::CreateFailed, preset::kSaveCaption,
                   "Cannot create \"" + native::utf8Name(path) +
                       "\": " + native::reasonText(error));
}

// A target that is a link is saved through it: replacing the link by a file would surprise.
std::filesystem::path resolveTarget(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(path, ec);
        if (!ec) {
            return resolved;
        }
    }
    return path;
}

// ".NAME.tmpTAG" beside the target, built from path pieces only: a narrow string in between
// would garble any name outside the ANSI code page on Windows.
std::filesystem::path temporaryBeside(const std::filesystem::path& target) {
    std::random_device rd;
    std::filesystem::path name(".");
    name += target.filename();
    name += ".tmp" + std::to_string(rd() % 1000000u);
    return target.parent_path() / name;
}

void removeQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

PresetResult loadPresetBytes(std::span<const std::uint8_t> bytes, ParameterImage& image) {
    if (bytes.size() != layout::kImageSize && bytes.size() != layout::kMainBlockSize) {
        return failure(PresetStatus::InvalidLength, preset::kLoadCaption,
                       std::string(preset::kInvalidFile));
    }
    std::copy(bytes.begin(), bytes.end(), image.bytes().begin());
    if (bytes.size() == layout::kMainBlockSize) {
        std::copy(preset::kExtensionFor188.begin(), preset::kExtensionFor188.end(),
                  image.ExtensionBlock().begin());
    }
    image.MirrorEffectSends();
    return {};
}

PresetResult loadPreset(const std::filesystem::path& path, ParameterImage& image) {
    std::error_code error;
    FilePtr file(native::openForReading(path, error), &std::fclose);
    if (!file) {
        return openFailure(path, error);
    }
    // One byte more than the longest valid file tells a 205-byte file from a 204-byte one
    // without trusting a size that could change under us.
    std::vector<std::uint8_t> bytes(layout::kImageSize + 1);
    errno = 0;
    const std::size_t count = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get())) {
        return openFailure(path, {errno != 0 ? errno : EIO, std::generic_category()});
    }
    bytes.resize(count);
    return loadPresetBytes(bytes, image);
}

PresetResult storeImage(const std::filesystem::path& path, const ParameterImage& image) {
    const std::filesystem::path target = resolveTarget(path);
    // Refused like a file that cannot be created, before anything is written.
    if (const std::error_code refused = native::checkReplaceable(target)) {
        return createFailure(path, refused);
    }

    std::filesystem::path temp;
    native::NewFile file;
    std::error_code error;
    for (int attempt = 0; attempt < 8; ++attempt) {
        temp = temporaryBeside(target);
        error.clear();
        if (file.create(temp, target, error) || error != std::errc::file_exists) {
            break;
        }
    }
    if (!file.isOpen()) {
        return createFailure(path, error);
    }

    const std::size_t written = file.write(image.bytes(), error);
    const bool closed = file.close(error);
    if (written != layout::kImageSize || !closed) {
        removeQuietly(temp);
        return failure(PresetStatus::ShortWrite, preset::kSaveCaption,
                       std::string(preset::kSaveFailed));
    }
    if (const std::error_code moved = native::replaceFile(temp, target)) {
        removeQuietly(temp);
        return createFailure(path, moved);
    }
    return {};
}

PresetResult savePreset(const std::filesystem::path& path, ParameterImage& image) {
    ParameterImage mirrored = image;
    mirrored.MirrorEffectSends();
    const PresetResult result = storeImage(path, mirrored);
    // Once the file was created the save has mirrored the image, whether or not all of it
    // reached the disk; a file that could not be created leaves the image as it was.
    if (result.status != PresetStatus::CreateFailed) {
        image.MirrorEffectSends();
    }
    return result;
}

} // namespace mivo
