/*
 * Turns page and script edits into stored bytes and the frames that carry them. Each operation
 * works out a value in its own way, and the accepted ones all end in store(), which writes the
 * byte, applies the ties and builds the frames in that order. Page operations check little
 * beforehand, while set() passes a script's value through the field, effect record and maximum
 * level checks before anything is written. The outcome then goes to sendWhileLinked(), which
 * leaves the image alone.
 */
#include "edit/FieldEditor.h"

#include "edit/EditRules.h"
#include "link/CommandFrame.h"
#include "model/FieldTable.h"
#include "model/ValueScales.h"

#include <algorithm>

namespace mivo {
namespace {

using namespace layout;

// The main level each maximum level bounds.
std::optional<std::size_t> boundedMainLevel(std::size_t maxLevel) {
    if (maxLevel == kMicMaxLevel) {
        return kMicMainLevel;
    }
    if (maxLevel == kMusMaxLevel) {
        return kMusMainLevel;
    }
    return std::nullopt;
}

// The inverse of boundedMainLevel; the pairs must match, because store() pulls a main level down
// through one and refusal() holds it down through the other.
std::optional<std::size_t> boundingMaxLevel(std::size_t mainLevel) {
    if (mainLevel == kMicMainLevel) {
        return kMicMaxLevel;
    }
    if (mainLevel == kMusMainLevel) {
        return kMusMaxLevel;
    }
    return std::nullopt;
}

// The outcome stays unaccepted and without frames, so passing it on to be sent does nothing.
EditOutcome refused(std::size_t offset, std::string why) {
    EditOutcome out;
    out.offset = offset;
    out.refusal = std::move(why);
    return out;
}

// The name is used without a check, so `code` must be one that filterTypeName knows.
std::string typeName(int code) {
    return std::to_string(code) + " (" + std::string(*filterTypeName(code)) + ")";
}

} // namespace

// A refused outcome carries its offset too, so the offset alone does not prove a change.
bool EditOutcome::changed(std::size_t at) const {
    return accepted && (at == offset || std::find(tied.begin(), tied.end(), at) != tied.end());
}

EditOutcome FieldEditor::step(std::size_t offset, int delta) {
    const EditRule& rule = editRule(offset);
    const int before = image_[offset];
    const bool up = isUpStep(delta);
    int value = before;
    switch (rule.step) {
    case StepRule::Within:
        value = stepWithin(before, delta, rule.stepFloor, rule.maximum, rule.stepSize);
        break;
    case StepRule::Reversed:
        value = stepWithin(before, -delta, rule.stepFloor, rule.maximum, rule.stepSize);
        break;
    case StepRule::Toggle:
        // Any other code, such as 2, matches neither branch and is stored back as it was.
        if (up && before == 0) {
            value = 1;
        } else if (!up && before == 1) {
            value = 0;
        }
        break;
    case StepRule::TwoState:
        // Unlike Toggle, this overwrites any code: a 7 becomes 1 or 0 on the first press.
        value = up ? 1 : 0;
        break;
    case StepRule::EffectMode:
        // A mode beyond the records (from a file) is shown as mode 0 and steps from there.
        value = stepWithin(static_cast<int>(image_.effectiveFxMode()), delta, rule.stepFloor,
                           rule.maximum);
        break;
    case StepRule::None:
        break;
    }
    // A down press of a maximum level pulls the main level even at the bound.
    return store(offset, value, !up);
}

EditOutcome FieldEditor::moveTo(std::size_t offset, int value) {
    if (std::string why = refusal(offset, value); !why.empty()) {
        return refused(offset, std::move(why));
    }
    // The old value is still in the image here, so the comparison has to come before the store. A
    // maximum set again to the same value does not count as lowered.
    return store(offset, value, value < image_[offset]);
}

EditOutcome FieldEditor::cycleType(std::size_t offset) {
    // The two types the button leaves out are stepped over: after 1 comes 3 instead of 2, and
    // after 5 the count wraps to 0, which becomes 1. The remainder also brings a code beyond the
    // types back into range.
    int type = (image_[offset] + 1) % kFilterTypeCount;
    if (type == static_cast<int>(FilterType::Bypass)) {
        type = static_cast<int>(FilterType::Peaking);
    } else if (type == static_cast<int>(FilterType::BandPass)) {
        type = static_cast<int>(FilterType::HighShelf);
    }
    return store(offset, type, false);
}

EditOutcome FieldEditor::commitFrequency(std::size_t offset,
                                         std::optional<std::string_view> typed) {
    // Without typed text, a stored 0 becomes 1 and a stored 200 becomes 121, while an index
    // already in range is stored again and its frame still goes out.
    const int index = typed
                          ? parseFrequency(*typed)
                          : std::clamp<int>(image_[offset], kMinFrequencyIndex, kMaxFrequencyIndex);
    return store(offset, index, false);
}

EditOutcome FieldEditor::toggleFullFunction() {
    const int mode = image_[kHdrFullFunction];
    if (mode > 1) {
        return refused(kHdrFullFunction, "the full-function flag holds " + std::to_string(mode) +
                                             ", which the mode button does not toggle");
    }
    return store(kHdrFullFunction, mode == 0 ? 1 : 0, false);
}

EditOutcome FieldEditor::set(std::size_t offset, int value) {
    if (std::string why = scriptRefusal(offset, value); !why.empty()) {
        return refused(offset, std::move(why));
    }
    // A script's maximum never leaves the main level above it.
    return store(offset, value, true);
}

// Does no checking of its own, and the value is narrowed to a byte, so callers must pass one that
// fits. The ties come before the frames because a frame is built from what the image holds by
// then.
EditOutcome FieldEditor::store(std::size_t offset, int value, bool lowered) {
    EditOutcome out;
    out.accepted = true;
    out.offset = offset;
    image_.set(offset, static_cast<std::uint8_t>(value));

    std::optional<std::size_t> pulledMain;
    // Lowering a maximum from 40 to 30 with the main level at 35 brings the main level to 30 as
    // well. A main level already at or below 30 is left alone and not reported as tied.
    if (const auto main = boundedMainLevel(offset); main && lowered && image_[*main] > value) {
        image_.set(*main, static_cast<std::uint8_t>(value));
        out.tied.push_back(*main);
        pulledMain = main;
    }

    if (const auto twin = groupLinkTwin(offset); twin && image_[kMicGroupLink] != 0) {
        // The twin changes in the image only; it travels with the next whole write.
        const FieldInfo& field = fieldAt(offset);
        // A change to one byte of a band copies the whole band, so other differences between the
        // two bands disappear as well. An input gain copies only itself. Each copied byte is
        // listed as tied, even if it already held the same value.
        const bool wholeBand = field.frame == FrameKind::Band;
        const std::size_t from = wholeBand ? field.bandStart : offset;
        const std::size_t to = wholeBand ? fieldAt(*twin).bandStart : *twin;
        const std::size_t size = wholeBand ? kBandSize : 1;
        for (std::size_t i = 0; i < size; ++i) {
            image_.set(to + i, image_[from + i]);
            out.tied.push_back(to + i);
        }
    }

    if (auto frame = liveFrame(image_, offset)) {
        out.frames.push_back(std::move(*frame));
    }
    // The pulled main level follows its maximum's frame: not every processor ties the two
    // itself, and for one that does the frame changes nothing.
    if (pulledMain) {
        if (auto frame = liveFrame(image_, *pulledMain)) {
            out.frames.push_back(std::move(*frame));
        }
    }
    return out;
}

std::string FieldEditor::refusal(std::size_t offset, int value) const {
    // With the maximum at 30, a main level of 30 passes and 31 is refused. Other bytes have no
    // bounding level and pass.
    if (const auto max = boundingMaxLevel(offset); max && value > image_[*max]) {
        return fieldAt(offset).name + " may reach " + fieldAt(*max).name + " (" +
               std::to_string(image_[*max]) + ") but not pass it";
    }
    return {};
}

std::string FieldEditor::scriptRefusal(std::size_t offset, int value) const {
    // The checks that need no image come first, and the first reason found is the one reported.
    if (std::string why = fieldRefusal(offset, value); !why.empty()) {
        return why;
    }
    if (const auto record = effectRecordOf(offset)) {
        const std::size_t mode = image_.effectiveFxMode();
        // With mode 0 current, a byte in the record of mode 2 is refused until fxMode has been set
        // to 2.
        if (*record != mode) {
            return fieldAt(offset).name + " is in the record of effect mode " +
                   std::to_string(*record) + ", but the current mode (fxMode) is " +
                   std::to_string(mode) +
                   ": the processor applies effect frames to the record of the current mode; set "
                   "fxMode " +
                   std::to_string(*record) + " first";
        }
    }
    return refusal(offset, value);
}

void sendWhileLinked(const ConsoleState& console, FrameSink& sink, const EditOutcome& edit) {
    if (!console.linkReady) {
        return;
    }
    for (const std::string& frame : edit.frames) {
        sink.Write(frame);
    }
}

std::string fieldRefusal(std::size_t offset, int value) {
    if (std::string why = notLiveReason(offset); !why.empty()) {
        return why;
    }
    const EditRule& rule = editRule(offset);
    const std::string& name = fieldAt(offset).name;
    const bool skippedType = value == static_cast<int>(FilterType::Bypass) ||
                             value == static_cast<int>(FilterType::BandPass);
    // Tested before the range so that the message can name the types the button gives. In other
    // bytes these two codes are ordinary values.
    if (rule.codes == EditCodes::TypeCycle && skippedType) {
        return name + " cannot be " + typeName(value) + ": the type button gives " + typeName(1) +
               ", " + typeName(3) + ", " + typeName(4) + " and " + typeName(5);
    }
    if (value < rule.minimum || value > rule.maximum) {
        return name + " takes codes " + std::to_string(rule.minimum) + " to " +
               std::to_string(rule.maximum) + ", not " + std::to_string(value);
    }
    // A fader code of 12 passes and 13 is refused, even though both may lie within the range.
    if (rule.codes == EditCodes::Even && value % 2 != 0) {
        return name + " takes even codes: its fader moves in whole decibels";
    }
    return {};
}

} // namespace mivo
