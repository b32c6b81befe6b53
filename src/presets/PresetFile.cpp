#include "presets/PresetFile.h"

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

std::string systemReason(int error) {
    return std::generic_category().message(error);
}

PresetResult failure(PresetStatus status, std::string_view caption, std::string message) {
    return PresetResult{status, std::string(caption), std::move(message)};
}

PresetResult openFailure(const std::filesystem::path& path, int error) {
    return failure(PresetStatus::OpenFailed, preset::kLoadCaption,
                   "Cannot open \"" + path.string() + "\": " + systemReason(error));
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

std::filesystem::path temporaryBeside(const std::filesystem::path& target) {
    std::random_device rd;
    const auto tag = std::to_string(rd() % 1000000u);
    std::string name(".");
    name += target.filename().string();
    name += ".tmp";
    name += tag;
    return target.parent_path() / name;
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
    errno = 0;
    FilePtr file(std::fopen(path.string().c_str(), "rb"), &std::fclose);
    if (!file) {
        return openFailure(path, errno);
    }
    // One byte more than the longest valid file tells a 205-byte file from a 204-byte one
    // without trusting a size that could change under us.
    std::vector<std::uint8_t> bytes(layout::kImageSize + 1);
    const std::size_t count = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get())) {
        return openFailure(path, errno != 0 ? errno : EIO);
    }
    bytes.resize(count);
    return loadPresetBytes(bytes, image);
}

PresetResult storeImage(const std::filesystem::path& path, const ParameterImage& image) {
    const std::filesystem::path target = resolveTarget(path);
    std::filesystem::path temp;
    FilePtr file(nullptr, &std::fclose);
    for (int attempt = 0; attempt < 8 && !file; ++attempt) {
        temp = temporaryBeside(target);
        errno = 0;
        file.reset(std::fopen(temp.string().c_str(), "wbx"));
        if (!file && errno != EEXIST) {
            break;
        }
    }
    if (!file) {
        return failure(PresetStatus::CreateFailed, preset::kSaveCaption,
                       "Cannot create \"" + path.string() + "\": " + systemReason(errno));
    }

    const auto bytes = image.bytes();
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    const bool flushed = std::fflush(file.get()) == 0;
    const bool closed = std::fclose(file.release()) == 0;

    std::error_code ec;
    if (written != layout::kImageSize || !flushed || !closed) {
        std::filesystem::remove(temp, ec);
        return failure(PresetStatus::ShortWrite, preset::kSaveCaption,
                       std::string(preset::kSaveFailed));
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return failure(PresetStatus::CreateFailed, preset::kSaveCaption,
                       "Cannot create \"" + path.string() + "\": " + ec.message());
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
