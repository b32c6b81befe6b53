#include "presets/PresetFile.h"

#include "model/RegularFile.h"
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
    PresetResult result;
    result.status = status;
    result.caption = caption;
    result.message = std::move(message);
    return result;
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

// A target that is a link (to a regular file: checked before) is saved through it: replacing
// the link by a file would surprise.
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

// ".mivoNNNNNN.tmp" beside the target: short, so that a target whose name is as long as the
// file system allows still gets one.
std::filesystem::path temporaryBeside(const std::filesystem::path& target) {
    std::random_device rd;
    return target.parent_path() / (".mivo" + std::to_string(rd() % 1000000u) + ".tmp");
}

void removeQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

namespace {

PresetResult takeBytes(std::span<const std::uint8_t> bytes, ParameterImage& image) {
    if (bytes.size() != layout::kImageSize && bytes.size() != layout::kMainBlockSize) {
        return failure(PresetStatus::InvalidLength, preset::kLoadCaption,
                       std::string(preset::kInvalidFile));
    }
    std::copy(bytes.begin(), bytes.end(), image.bytes().begin());
    if (bytes.size() == layout::kMainBlockSize) {
        std::copy(preset::kExtensionFor188.begin(), preset::kExtensionFor188.end(),
                  image.ExtensionBlock().begin());
    }
    return {};
}

} // namespace

PresetResult loadPresetBytes(std::span<const std::uint8_t> bytes, ParameterImage& image) {
    PresetResult result = takeBytes(bytes, image);
    if (result.ok()) {
        image.MirrorEffectSends();
    }
    return result;
}

PresetResult loadPreset(const std::filesystem::path& path, ParameterImage& image) {
    PresetResult result = loadImage(path, image);
    if (result.ok()) {
        image.MirrorEffectSends();
    }
    return result;
}

PresetResult loadImage(const std::filesystem::path& path, ParameterImage& image) {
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
    return takeBytes(bytes, image);
}

PresetResult checkWritableTarget(const std::filesystem::path& path) {
    if (const std::error_code kind = checkRegularOrAbsent(path)) {
        return createFailure(path, kind);
    }
    if (const std::error_code refused = native::checkReplaceable(resolveTarget(path))) {
        return createFailure(path, refused);
    }
    return {};
}

PresetResult storeImage(const std::filesystem::path& path, const ParameterImage& image) {
    // Refused like a file that cannot be created, before anything is written.
    if (PresetResult refused = checkWritableTarget(path); !refused.ok()) {
        return refused;
    }
    const std::filesystem::path target = resolveTarget(path);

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
        PresetResult result = failure(PresetStatus::ShortWrite, preset::kSaveCaption,
                                      std::string(preset::kSaveFailed));
        result.reason =
            native::reasonText(error ? error : std::make_error_code(std::errc::io_error));
        return result;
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
