#pragma once

#include "model/ParameterImage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace mivo {

// Who changes a byte while the console is linked.
enum class EditAccess : std::uint8_t {
    Live,       // a control on a page (or the mode button) edits it and sends its frame
    HiddenTwin, // the hidden second microphone group; the group link keeps it
    MirrorCopy, // the effect-send copies in records 1 and 2, written only by the mirroring
    ShownOnly,  // shown on a page, changed by none (the microphone group link)
    Fixed,      // tone filter bytes the page has no control for
    BulkOnly,   // travels only with the bulk transfers and files
};

// How one arrow press moves a byte.
enum class StepRule : std::uint8_t {
    Within,     // up adds the step while below the maximum, down subtracts while above the floor
    Reversed,   // Within with the arrows swapped: automatic attenuation counts toward mute
    Toggle,     // up turns 0 into 1, down 1 into 0; other codes stay (effect extension)
    TwoState,   // up sets 1, down sets 0 (panel lock, bass phase)
    EffectMode, // Within 0..2, from the mode whose record the effect page shows
    None,       // no arrows
};

// Which codes inside the range a control can leave in the byte.
enum class EditCodes : std::uint8_t {
    All,
    Even,      // a gain fader: whole decibels
    TypeCycle, // a type button: Peaking, Hi-shelf, Lo-shelf, Notch
};

struct EditRule {
    EditAccess access = EditAccess::BulkOnly;
    int minimum = 0; // what the page's controls keep
    int maximum = 0;
    StepRule step = StepRule::None;
    int stepSize = 1;
    int stepFloor = 0; // a down press acts only above this
    EditCodes codes = EditCodes::All;
};

// The rule of the byte at `offset`.
const EditRule& editRule(std::size_t offset);

// Up when the arrows report a negative delta, as an up-down control does.
constexpr bool isUpStep(int delta) {
    return delta < 0;
}

// Steps within [floor, maximum] by `step` per press; up raises the value. A value outside the
// range from a file or the device only moves back toward it.
int stepWithin(int value, int delta, int floor, int maximum, int step = 1);

// The byte an effect-page control edits: the record of the mode the page shows for the per-mode
// bytes, record 0 for the four sends.
std::size_t effectField(const ParameterImage& image, std::size_t recordByte);
// Whether `recordByte` is one of the sends that all modes share.
bool isEffectSend(std::size_t recordByte);
// The effect mode whose record holds `offset`, or nothing for a byte outside the records.
std::optional<std::size_t> effectRecordOf(std::size_t offset);

// The group-link twin of a microphone byte (input gain, first band), or nothing.
std::optional<std::size_t> groupLinkTwin(std::size_t offset);

// Why no page edits the byte live; empty for a Live byte.
std::string notLiveReason(std::size_t offset);

} // namespace mivo
