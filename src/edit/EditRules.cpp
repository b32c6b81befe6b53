/*
 * Decides for the bytes of the parameter image who may change them, in what range, and how an
 * arrow press moves them. A builder seeds a table from FieldTable(), then one function per area of
 * the image replaces the rules of the bytes it names. editRule() builds that table on first use
 * and serves lookups from it. The helpers after it relate effect and microphone offsets to their
 * records and twins, and notLiveReason() puts a rule's access into words.
 */
#include "edit/EditRules.h"

#include "model/FieldTable.h"
#include "model/ValueScales.h"

#include <array>

namespace mivo {
namespace {

using namespace layout;

// Tone gains move in whole decibels and stop above code 1.
constexpr int kToneGainStep = 2;
// With a step of 2, a floor of 1 lets code 2 go to 0 and code 3 to 1, while code 1 stays. A floor
// of 0 would take code 1 to -1.
constexpr int kToneGainFloor = 1;
// The bass low-pass arrows stop at this code, above the bottom of its stored range.
constexpr int kLowPassFloor = 25;
// Bands whose Q stops at index 1: the effect bands and the first microphone band with its twin.
constexpr int kRaisedQMinimum = 1;

using RuleTable = std::array<EditRule, kImageSize>;

// Fills the table by overwriting: a later call on the same offset wins. Several methods read the
// bounds already stored there, so the seeding in the constructor has to come first.
class RuleBuilder {
public:
    RuleBuilder() {
        // What no rule below claims keeps its stored range and travels only in bulk.
        for (const FieldInfo& f : FieldTable()) {
            rules_[f.offset] = {EditAccess::BulkOnly, f.min, f.max};
        }
    }

    // A byte moved by a fader or a button over its stored range: no arrows.
    void fader(std::size_t offset, EditAccess access = EditAccess::Live) {
        // Changes the access alone; range and step rule stay as seeded, and the seeded step rule
        // is None.
        rules_[offset].access = access;
    }
    // Arrows over the stored range, or from a raised floor.
    void arrows(std::size_t offset, StepRule step = StepRule::Within) {
        arrows(offset, rules_[offset].minimum, step);
    }
    void arrows(std::size_t offset, int minimum, StepRule step = StepRule::Within) {
        // The minimum serves twice, as the lowest code the page keeps and as the floor for down
        // presses. The maximum is carried over from the existing entry, read before the assignment
        // replaces it.
        rules_[offset] = {EditAccess::Live, minimum, rules_[offset].maximum, step, 1, minimum};
    }
    void rule(std::size_t offset, EditRule r) { rules_[offset] = r; }

    // A band's bytes step over their stored ranges, but the type cycles above bypass and some
    // Qs stop above index 0.
    void band(std::size_t start, int qMinimum, EditAccess access = EditAccess::Live) {
        // The limits come from the field table, not from rules_, so a band's rules do not depend
        // on what was set for it before.
        const int types = fieldAt(start + kBandType).max;
        const FieldInfo& freq = fieldAt(start + kBandFreq);
        const int gains = fieldAt(start + kBandGain).max;
        const int qs = fieldAt(start + kBandQ).max;
        rules_[start + kBandType] = {access, 1, types, StepRule::None, 1, 1, EditCodes::TypeCycle};
        rules_[start + kBandFreq] = {access, freq.min, freq.max, StepRule::Within, 1, freq.min};
        // A minimum of 0 with Even codes leaves 0, 2, 4 and so on up to the stored maximum; a
        // slider moves the gain, hence no arrows.
        rules_[start + kBandGain] = {access, 0, gains, StepRule::None, 1, 0, EditCodes::Even};
        rules_[start + kBandQ] = {access, qMinimum, qs, StepRule::Within, 1, qMinimum};
    }

    // Of a tone filter only the frequency and, on a shelf, the gain move.
    void tone(std::size_t start, bool gainControl) {
        // The whole filter is locked first and the movable bytes are opened afterwards. In the
        // other order this loop would set the frequency and the gain back to Fixed.
        for (std::size_t i = 0; i < kBandSize; ++i) {
            rules_[start + i].access = EditAccess::Fixed;
        }
        arrows(start + kBandFreq);
        if (gainControl) {
            rules_[start + kBandGain] = {EditAccess::Live,
                                         0,
                                         rules_[start + kBandGain].maximum,
                                         StepRule::Within,
                                         kToneGainStep,
                                         kToneGainFloor};
        }
    }

    RuleTable finish() { return rules_; }

private:
    RuleTable rules_{};
};

void addHeader(RuleBuilder& b) {
    b.fader(kHdrFullFunction); // the mode button toggles it
    b.arrows(kHdrDisplayContrast);
    b.arrows(kHdrPanelLock, StepRule::TwoState);
    b.arrows(kFxMode, StepRule::EffectMode);
}

void addEffect(RuleBuilder& b) {
    for (std::size_t m = 0; m < kFxRecordCount; ++m) {
        const std::size_t base = kFxRecordBase + kFxRecordSize * m;
        b.fader(base + fx::kMainLevel);
        b.arrows(base + fx::kExtension, StepRule::Toggle);
        for (const std::size_t byte :
             {fx::kDelay, fx::kRepeat, fx::kReverbTime, fx::kReverbEchoMix}) {
            b.fader(base + byte);
        }
        for (std::size_t s = 0; s < fx::kSendCount; ++s) {
            // The sends are edited in record 0 for whichever mode is current. The same bytes in
            // the later records are marked as copies, so that sentLive() rejects them and no frame
            // is built from them.
            b.fader(base + fx::kToLeftRight + s,
                    m == 0 ? EditAccess::Live : EditAccess::MirrorCopy);
        }
        for (std::size_t i = 0; i < fx::kEqCount; ++i) {
            b.band(band(base + fx::kEq, i), kRaisedQMinimum);
        }
    }
}

void addMicrophone(RuleBuilder& b) {
    for (const std::size_t level :
         {kMicMainLevel, kMicInputGain, kMicToLeftRight, kMicToCenter, kMicToAux1, kMicToAux2}) {
        b.fader(level);
    }
    b.fader(kMicInputGainB, EditAccess::HiddenTwin);
    b.arrows(kMicMaxLevel);
    for (const std::size_t onOff : {kMicExciter, kMicNoiseGate, kMicAutoGain}) {
        b.arrows(onOff);
    }
    b.arrows(kMicLimiter);
    b.arrows(kMicFeedbackMode);
    // The range is given here outright, and the step rule stays None because the page only
    // displays this byte.
    b.rule(kMicGroupLink, {EditAccess::ShownOnly, 0, 1});
    for (std::size_t i = 0; i < kMicEqCount; ++i) {
        // Band 1 is the hidden twin of band 0. Both get the same raised Q minimum, so a value
        // allowed in one is also allowed in the other.
        b.band(band(kMicEq, i), i <= 1 ? kRaisedQMinimum : 0,
               i == 1 ? EditAccess::HiddenTwin : EditAccess::Live);
    }
    // High-pass and low-pass have a fixed gain; bass and treble a gain control.
    for (std::size_t i = 0; i < kMicToneCount; ++i) {
        b.tone(band(kMicTone, i), i == 1 || i == 2);
    }
}

void addMusic(RuleBuilder& b) {
    for (const std::size_t level : {kMusMainLevel, kMusInputLevel, kMusBgmLevel, kMusToLeftRight,
                                    kMusToAux1, kMusToAux2, kMusToCenter, kMusSubwoofer}) {
        b.fader(level);
    }
    b.arrows(kMusMaxLevel);
    b.arrows(kMusInputSelect);
    b.arrows(kMusNoiseGate);
    b.arrows(kMusAutoGain);
    b.arrows(kMusLimiter);
    for (std::size_t i = 0; i < kMusEqCount; ++i) {
        b.band(band(kMusEq, i), 0);
    }
}

void addOutput(RuleBuilder& b) {
    for (std::size_t i = 0; i < kOutRoomEqCount; ++i) {
        b.band(band(kOutRoomEq, i), 0);
    }
    for (std::size_t i = 0; i < kOutCenterEqCount; ++i) {
        b.band(band(kOutCenterEq, i), 0);
    }
    for (std::size_t i = 0; i < kOutBassEqCount; ++i) {
        b.band(band(kOutBassEq, i), 0);
    }
    for (const std::size_t level :
         {kOutCenterLevel, kOutSubwooferLevel, kOutAux1Level, kOutAux2Level}) {
        b.fader(level);
    }
    b.arrows(kOutAux1Delay);
    b.arrows(kOutAux2Delay);
    b.arrows(kOutBassHighPass);
    b.arrows(kOutBassLowPass, kLowPassFloor);
    b.arrows(kOutBassPhase, StepRule::TwoState);
    b.arrows(kOutAutoAttenuation, StepRule::Reversed);
}

RuleTable buildRules() {
    RuleBuilder b;
    addHeader(b);
    addEffect(b);
    addMicrophone(b);
    addMusic(b);
    addOutput(b);
    return b.finish();
}

} // namespace

const EditRule& editRule(std::size_t offset) {
    // Built once, on the first call; C++ makes that initialisation thread-safe. The returned
    // reference stays valid because the table is static, and at() throws std::out_of_range for an
    // offset beyond the image.
    static const RuleTable rules = buildRules();
    return rules.at(offset);
}

// The bound is tested before the step and the result is not clamped. With floor 1 and step 2, a
// value of 2 goes down to 0. With maximum 10 and step 1, a stray 12 ignores an up press and goes
// down to 11.
int stepWithin(int value, int delta, int floor, int maximum, int step) {
    if (isUpStep(delta)) {
        return value < maximum ? value + step : value;
    }
    return value > floor ? value - step : value;
}

bool isEffectSend(std::size_t recordByte) {
    return recordByte >= fx::kToLeftRight && recordByte < fx::kToLeftRight + fx::kSendCount;
}

std::size_t effectField(const ParameterImage& image, std::size_t recordByte) {
    return isEffectSend(recordByte) ? ParameterImage::fxSendField(recordByte)
                                    : image.currentFxField(recordByte);
}

// The end is exclusive, and integer division drops the position inside the record: the last byte
// of the first record still gives 0, the next byte gives 1.
std::optional<std::size_t> effectRecordOf(std::size_t offset) {
    if (offset < kFxRecordBase || offset >= kFxRecordBase + kFxRecordSize * kFxRecordCount) {
        return std::nullopt;
    }
    return (offset - kFxRecordBase) / kFxRecordSize;
}

// The mapping runs both ways, so applying it twice returns the starting offset. Inside a band the
// position is kept: byte 2 of the first band pairs with byte 2 of the second.
std::optional<std::size_t> groupLinkTwin(std::size_t offset) {
    if (offset == kMicInputGain) {
        return kMicInputGainB;
    }
    if (offset == kMicInputGainB) {
        return kMicInputGain;
    }
    const std::size_t first = band(kMicEq, 0);
    const std::size_t second = band(kMicEq, 1);
    if (offset >= first && offset < first + kBandSize) {
        return second + (offset - first);
    }
    if (offset >= second && offset < second + kBandSize) {
        return first + (offset - second);
    }
    return std::nullopt;
}

std::string notLiveReason(std::size_t offset) {
    const std::string& name = fieldAt(offset).name;
    switch (editRule(offset).access) {
    case EditAccess::Live:
        return {};
    // The twin is dereferenced unchecked. A byte given HiddenTwin access in addMicrophone()
    // therefore needs an answer from groupLinkTwin(), and a new hidden byte has to be added in
    // both places.
    case EditAccess::HiddenTwin:
        return name + " belongs to the hidden second microphone group, which no page edits; the " +
               "group link (micGroupLink) keeps it equal to " +
               fieldAt(*groupLinkTwin(offset)).name;
    case EditAccess::MirrorCopy: {
        // The remainder strips the record number, leaving the position that fxSendField() expects.
        const std::size_t recordByte = (offset - kFxRecordBase) % kFxRecordSize;
        return name + " is a copy of " + fieldAt(ParameterImage::fxSendField(recordByte)).name +
               ": the effect page edits the sends of record 0 only";
    }
    case EditAccess::ShownOnly:
        return "the microphone page shows " + name + " but does not change it";
    case EditAccess::Fixed:
        return "the microphone page has no control for " + name +
               "; it changes only with a whole write";
    case EditAccess::BulkOnly:
        return "no page edits " + name + "; it changes only with a whole write";
    }
    return {};
}

} // namespace mivo
