#pragma once

#include "model/ParameterImage.h"

#include "model/TranslationMark.h"
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace mivo {

// A preset file is the raw 204-byte image; a 188-byte file (the main block alone) is accepted
// on loading and gets this extension block, which is not the start-up default.
namespace preset {
inline constexpr std::string_view kExtension = ".cfg";
inline constexpr std::string_view kDialogFilter =
    MIVO_TRANSLATE_NOOP("mivo::CoreText", "Parameters File(*.cfg)");
inline constexpr std::array<std::uint8_t, layout::kExtensionBlockSize> kExtensionFor188 = {
    4, 1, 34, 46, 4, 37, 24, 46, 3, 101, 24, 46, 3, 121, 14, 46};

inline constexpr std::string_view kInvalidFile =
    MIVO_TRANSLATE_NOOP("mivo::CoreText", "The File is invalid...!");
inline constexpr std::string_view kSaveFailed =
    MIVO_TRANSLATE_NOOP("mivo::CoreText", "File Save Failed...!");
inline constexpr std::string_view kLoadCaption = MIVO_TRANSLATE_NOOP("mivo::CoreText", "Warning");
inline constexpr std::string_view kSaveCaption =
    MIVO_TRANSLATE_NOOP("mivo::CoreText", "Warnning"); // the console's own spelling
} // namespace preset

enum class PresetStatus {
    Ok,
    InvalidLength, // neither 204 nor 188 bytes: the image is unchanged
    OpenFailed,    // the file could not be opened or read
    CreateFailed,  // the file could not be created
    ShortWrite,    // fewer than 204 bytes reached the disk
};

// What the window shows: nothing when ok, else `message` under `caption` with the error icon.
struct PresetResult {
    PresetStatus status = PresetStatus::Ok;
    std::string caption;
    std::string message;
    // ShortWrite: the system's reason ("no space left on the device"), which the message of a
    // short write does not give.
    std::string reason;
    bool ok() const { return status == PresetStatus::Ok; }
};

// Loads 204 or 188 bytes into the image, then mirrors the effect sends. Any other length
// leaves the image untouched.
PresetResult loadPresetBytes(std::span<const std::uint8_t> bytes, ParameterImage& image);
PresetResult loadPreset(const std::filesystem::path& path, ParameterImage& image);
// The bytes of a file as they stand, without mirroring the sends: for a copy of a device's
// image (a file from mivo-cli read, a snapshot).
PresetResult loadImage(const std::filesystem::path& path, ParameterImage& image);

// Mirrors the effect sends into the image, then writes its 204 bytes. The bytes go to a
// temporary file beside the target that replaces it only once complete, so a failed save
// never destroys the preset it was replacing and leaves no temporary file. A target the user
// may not write is refused as one that cannot be created; a replaced preset keeps its
// permission bits and, where the user may set it, its group.
PresetResult savePreset(const std::filesystem::path& path, ParameterImage& image);

// Whether a save to `path` may start: nothing is there, or a regular file (through links only to
// a regular file that exists) that this user may replace. Anything else is refused as a file
// that cannot be created ("... not a regular file"). For every writer of a preset, snapshot or
// log, before it reads or sends anything.
PresetResult checkWritableTarget(const std::filesystem::path& path);

// Writes the 204 bytes as they stand, through a temporary file beside the target like a save,
// but without touching the sends: for a copy of a device's image.
PresetResult storeImage(const std::filesystem::path& path, const ParameterImage& image);

} // namespace mivo
