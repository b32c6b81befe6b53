/*
 * Checks the rules by which a FieldEditor changes an image, for arrow presses, buttons, typed
 * frequencies and values set by a script. Each edit returns an outcome that tells whether it was
 * accepted, which frames to send, which tied fields moved along and, for a refusal, why. The
 * editor and the tests work on one shared image, so a test can store a code directly and then edit
 * from there. A last test checks the rule table against the field table.
 */
#include "edit/FieldEditor.h"
#include "edit/EditRules.h"
#include "model/FieldTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mivo {
namespace {

using namespace layout;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Frames = std::vector<std::string>;

// The sign follows the direction of the arrow, not of the code: kUp takes micFeedbackMode from 1
// to 2, but the reversed outAutoAttenuation from 1 to 0.
constexpr int kUp = -1;
constexpr int kDown = +1;

std::size_t offsetOf(const char* name) {
    const FieldInfo* f = findField(name);
    if (f == nullptr) {
        // ASSERT macros cannot be used in a function that returns a value, so a misspelt name is
        // recorded as a failure and the test goes on with offset 0.
        ADD_FAILURE() << "no field " << name;
        return 0;
    }
    return f->offset;
}

class FieldEditorTest : public ::testing::Test {
protected:
    FieldEditorTest() { image.ResetToDefaults(); }
    void put(const char* name, int value) {
        // Writes past the editor's rules, which lets a test start from codes that no page would
        // produce, as a file may hold them. Values must fit in a byte.
        image.set(offsetOf(name), static_cast<std::uint8_t>(value));
    }
    int at(const char* name) const { return image[offsetOf(name)]; }

    ParameterImage image;
    // Has to stay below image, because members are built in the order of declaration and this one
    // is given image.
    FieldEditor editor{image};
};

// One arrow press from a stored code: the code after it and the one frame it sends, also at a
// bound.
TEST_F(FieldEditorTest, ArrowPressesFollowEachFieldsRule) {
    // A band's frame carries the whole band, not just the field edited: micTone[1].gain going from
    // 24 to 26 sends type 4, frequency 37, gain 26 and Q 46. A press at a bound is still accepted
    // and sends the unchanged code.
    const struct {
        const char* field;
        int start, delta, value;
        const char* frame;
    } cases[] = {
        {"micLimiter", 25, kUp, 25, "(01$005008025)"},
        {"micLimiter", 0, kDown, 0, "(01$005008000)"},
        {"micExciter", 2, kDown, 1, "(01$005005001)"}, // a code from a file counts down
        {"micFeedbackMode", 1, kUp, 2, "(01$003000  2)"},
        {"musInputSelect", 3, kUp, 3, "(01$002000003)"},
        {"outAutoAttenuation", 1, kUp, 0, "(01$007013000)"}, // reversed: up toward OFF
        {"outAutoAttenuation", 5, kDown, 5, "(01$007013005)"},
        {"outBassLowPass", 25, kDown, 25, "(01$007011025)"},
        {"outAux2Delay", 100, kUp, 100, "(01$007025100)"},
        // Two-state switches follow the arrow whatever code they hold.
        {"hdrPanelLock", 2, kUp, 1, "(01CD)"},
        {"hdrPanelLock", 2, kDown, 0, "(01CE)"},
        {"outBassPhase", 2, kUp, 1, "(01$007012001)"},
        {"outBassPhase", 2, kDown, 0, "(01$007012000)"},
        {"hdrDisplayContrast", 3, kUp, 3, "(01T3)"},
        {"fxRecord[0].extension", 2, kDown, 2, "(01$004001002)"}, // only 0 and 1 toggle
        {"fxRecord[0].extension", 0, kUp, 1, "(01$004001001)"},
        {"fxMode", 7, kUp, 1, "(01$001000001)"}, // a mode beyond the records steps from 0
        {"fxMode", 2, kUp, 2, "(01$001000002)"},
        {"fxRecord[0].eq[1].q", 1, kDown, 1, "(01$008001003089024001)"},
        {"outBassEq[1].q", 1, kDown, 0, "(01$008501001021024000)"},
        {"micEq[0].freq", 121, kUp, 121, "(01$008100001121024046)"},
        {"micTone[1].gain", 24, kUp, 26, "(01$008108004037026046)"},
        {"micTone[2].gain", 1, kDown, 1, "(01$008109003101001046)"}, // tone gains stop above 1
        {"micTone[2].gain", 2, kDown, 0, "(01$008109003101000046)"},
    };
    for (const auto& c : cases) {
        // Starts each case from the defaults, since a band's frame also shows the fields the case
        // does not set.
        image.ResetToDefaults();
        put(c.field, c.start);
        const EditOutcome out = editor.step(offsetOf(c.field), c.delta);
        EXPECT_TRUE(out.accepted) << c.field;
        EXPECT_EQ(at(c.field), c.value) << c.field << " from " << c.start;
        EXPECT_EQ(out.frames, Frames{c.frame}) << c.field << " from " << c.start;
    }
}

// The main level's frame follows the maximum's, so a processor that does not tie the two
// itself never keeps a main level above its maximum.
TEST_F(FieldEditorTest, ALoweredMaximumPullsTheMainLevelAndSendsItAfter) {
    for (const auto& [max, main, frame, mainFrame] :
         {std::tuple{"micMaxLevel", "micMainLevel", "(01$005001029)", "(01$005000029)"},
          std::tuple{"musMaxLevel", "musMainLevel", "(01$006001029)", "(01$006000029)"}}) {
        // Maximum and main level start equal, so one press down, 30 to 29, has to move both.
        put(max, 30);
        put(main, 30);
        const EditOutcome out = editor.step(offsetOf(max), kDown);
        EXPECT_EQ(at(main), 29) << max;
        EXPECT_THAT(out.tied, ElementsAre(offsetOf(main)));
        EXPECT_EQ(out.frames, (Frames{frame, mainFrame}));
        // A maximum lowered while the main level stays under it sends only its own frame.
        put(main, 10);
        // The maximum goes from 29 to 28 here, still well above the main level's 10.
        EXPECT_EQ(editor.step(offsetOf(max), kDown).frames.size(), 1u) << max;
        put(max, 30);

        // Up never pulls, even a main level from a file that stands above the maximum.
        put(main, 45);
        EXPECT_TRUE(editor.step(offsetOf(max), kUp).tied.empty());
        EXPECT_EQ(at(main), 45);
        // A script's maximum below the main level pulls it too.
        editor.set(offsetOf(max), 20);
        EXPECT_EQ(at(main), 20) << max;
    }
    put("micMaxLevel", 0);
    put("micMainLevel", 3);
    // The maximum is already 0 and cannot move, but the main level of 3 is above it and has to
    // come down to 0.
    editor.step(kMicMaxLevel, kDown); // at the bound: still pulls
    EXPECT_EQ(at("micMainLevel"), 0);
}

TEST_F(FieldEditorTest, TheMainLevelMayReachItsMaximumButNotPassIt) {
    put("musMaxLevel", 29);
    EXPECT_TRUE(editor.moveTo(kMusMainLevel, 29).accepted);
    // The main level stops at the current maximum of 29, although its own range goes on to 50.
    const EditOutcome out = editor.moveTo(kMusMainLevel, 30);
    EXPECT_FALSE(out.accepted);
    EXPECT_TRUE(out.frames.empty());
    EXPECT_EQ(at("musMainLevel"), 29);
    // The range is checked against fixed bounds here; the next refusal comes from the maximum set
    // just below and names it with its value.
    EXPECT_THAT(editor.set(kMicMainLevel, 51).refusal, HasSubstr("0 to 50"));
    put("micMaxLevel", 10);
    EXPECT_THAT(editor.set(kMicMainLevel, 11).refusal, HasSubstr("micMaxLevel (10)"));
}

// While the group link is on, the first band and the input gain carry every change over to their
// hidden twins, which send nothing; either side copies to the other.
TEST_F(FieldEditorTest, GroupLinkCopiesToTheTwinWithoutItsFrame) {
    // Differs from the first band's defaults in all four values, so a copy of the whole band can
    // be told from a copy of the edited field alone.
    const EqBand twin{4, 20, 10, 5};
    // The same three edits run with the link on and off. The frames expected are the same both
    // times; only the twins' contents differ.
    for (const int link : {1, 0}) {
        image.ResetToDefaults();
        put("micGroupLink", link);
        image.setBandAt(band(kMicEq, 1), twin);
        image.set(kMicInputGainB, 7);

        const EditOutcome gain = editor.moveTo(band(kMicEq, 0) + kBandGain, 30);
        const EditOutcome type = editor.cycleType(band(kMicEq, 0) + kBandType);
        const EditOutcome input = editor.moveTo(kMicInputGain, 12);
        EXPECT_EQ(gain.frames, Frames{"(01$008100001069030046)"});
        EXPECT_EQ(type.frames, Frames{"(01$008100003069030046)"});
        EXPECT_EQ(input.frames, Frames{"(01$005004012)"});
        const EqBand second = image.bandAt(band(kMicEq, 1));
        if (link != 0) {
            EXPECT_EQ(second.type, 3);
            EXPECT_EQ(second.gain, 30);
            EXPECT_EQ(image[kMicInputGainB], 12);
            // Only the gain was moved, yet the twin's Q goes from 5 to the first band's 46.
            EXPECT_TRUE(gain.changed(band(kMicEq, 1) + kBandQ)) << "the whole band is copied";
            EXPECT_TRUE(input.changed(kMicInputGainB));
        } else {
            EXPECT_EQ(second.gain, twin.gain);
            EXPECT_EQ(image[kMicInputGainB], 7);
            EXPECT_TRUE(gain.tied.empty());
        }
    }
    put("micGroupLink", 1);
    // The loop ended with the link off, so the second band still holds twin. Its frequency goes
    // from 20 to 21, and the first band takes over the type 4 with it.
    const EditOutcome back = editor.step(band(kMicEq, 1) + kBandFreq, kUp);
    EXPECT_EQ(image[band(kMicEq, 0) + kBandType], twin.type);
    EXPECT_EQ(image[band(kMicEq, 0) + kBandFreq], 21);
    EXPECT_EQ(back.frames, Frames{"(01$008101004021010005)"});
}

TEST_F(FieldEditorTest, EffectFieldsFollowTheModeButTheSendsStayInRecordZero) {
    put("fxMode", 2);
    EXPECT_EQ(effectField(image, fx::kDelay), offsetOf("fxRecord[2].delay"));
    EXPECT_EQ(effectField(image, fx::kEq + kBandFreq), offsetOf("fxRecord[2].eq[0].freq"));
    // Unlike the delay and the band above, this field is found in record 0 while the mode is 2.
    EXPECT_EQ(effectField(image, fx::kToCenter), offsetOf("fxRecord[0].toCenter"));
    // No record belongs to mode 9, so the lookup falls back to record 0 instead of pointing past
    // the records.
    put("fxMode", 9);
    EXPECT_EQ(effectField(image, fx::kDelay), offsetOf("fxRecord[0].delay"));
}

TEST_F(FieldEditorTest, TypeButtonCyclesAndAFrequencyCommitParsesOrKeeps) {
    const std::size_t type = band(kMusEq, 2) + kBandType;
    std::vector<int> seen;
    // The button goes round 1, 3, 4, 5 and back to 1. The stored codes 0 and 2 are outside that
    // round and enter it at 1 and 3.
    for (const int start : {1, 3, 4, 5, 0, 2}) {
        image.set(type, static_cast<std::uint8_t>(start));
        editor.cycleType(type);
        seen.push_back(image[type]);
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 5, 1, 1, 3}));

    const std::size_t freq = band(kMusEq, 2) + kBandFreq;
    // The loop's last pass left the type at 3, which is why the frame has 003 before the
    // frequency. 1k becomes index 69, about 1016 Hz.
    EXPECT_EQ(editor.commitFrequency(freq, "1k").frames, Frames{"(01$008202003069024046)"});
    image.set(freq, 0);
    editor.commitFrequency(freq, std::nullopt);
    EXPECT_EQ(image[freq], 1) << "an untouched box brings a stored 0 into range";
}

TEST_F(FieldEditorTest, ModeButtonTogglesOnlyZeroAndOne) {
    EXPECT_EQ(editor.toggleFullFunction().frames, Frames{"(01O1)"});
    EXPECT_EQ(editor.toggleFullFunction().frames, Frames{"(01O0)"});
    // A code that is neither 0 nor 1 has no opposite, so the button refuses and leaves it as it
    // is.
    put("hdrFullFunction", 4);
    const EditOutcome out = editor.toggleFullFunction();
    EXPECT_FALSE(out.accepted);
    EXPECT_EQ(at("hdrFullFunction"), 4);
}

// A script's change is refused, with nothing stored and nothing to send, where no page could make
// it.
TEST_F(FieldEditorTest, ScriptChangesNoPageCouldMakeAreRefused) {
    // The mode makes record 1 the current one, which the refusals for records 0 and 2 rely on. The
    // maximum of 40 makes a main level of 41 fail, though it is within 0 to 50.
    put("fxMode", 1);
    put("micMaxLevel", 40);
    const struct {
        const char* field;
        int value;
        const char* why;
    } cases[] = {
        {"hdrByte0", 2, "whole write"},
        {"fxRecord[1].toAux1", 3, "copy of fxRecord[0].toAux1"},
        {"micInputGainB", 3, "hidden second microphone group"},
        {"micEq[1].gain", 30, "equal to micEq[0].gain"},
        {"micGroupLink", 0, "does not change it"},
        {"micTone[0].gain", 6, "no control for micTone[0].gain"},
        {"micTone[1].q", 6, "no control"},
        {"outBassLowPass", 24, "25 to 50"},
        {"hdrDisplayContrast", 4, "0 to 3"},
        {"musEq[0].gain", 25, "even codes"},
        {"musEq[0].type", 2, "type button gives"},
        {"outRoomEq[3].type", 0, "1 (Peaking)"},
        {"micEq[0].q", 0, "1 to 72"},
        {"fxRecord[2].delay", 40, "current mode (fxMode) is 1"},
        {"fxRecord[0].toLeftRight", 40, "set fxMode 0 first"},
        {"micMainLevel", 41, "but not pass it"},
    };
    for (const auto& c : cases) {
        // Comparing the whole image also shows that no tied or linked field was moved by a refused
        // change.
        const ParameterImage before = image;
        const EditOutcome out = editor.set(offsetOf(c.field), c.value);
        EXPECT_FALSE(out.accepted) << c.field;
        EXPECT_THAT(out.refusal, HasSubstr(c.why)) << c.field;
        EXPECT_TRUE(out.frames.empty()) << c.field;
        EXPECT_EQ(image, before) << c.field;
    }
}

TEST_F(FieldEditorTest, ScriptChangesSendWhatThePageWould) {
    const struct {
        const char* field;
        int value;
        const char* frame;
    } cases[] = {
        {"outRoomEq[6].freq", 70, "(01$008306001070024046)"},
        {"micTone[3].freq", 100, "(01$008110003100004046)"},
        {"hdrPanelLock", 1, "(01CD)"},
        {"hdrDisplayContrast", 0, "(01T0)"},
        {"hdrFullFunction", 1, "(01O1)"},
        {"fxMode", 1, "(01$001000001)"},
        {"fxRecord[1].reverbTime", 9, "(01$004004009)"}, // record 1 is now the current one
        {"micFeedbackMode", 3, "(01$003000  3)"},
        {"musEq[4].type", 5, "(01$008204005089024046)"},
    };
    // The cases share one image without a reset, and their order counts: fxMode has to be set to 1
    // before the field of fxRecord[1] can be accepted.
    for (const auto& c : cases) {
        const EditOutcome out = editor.set(offsetOf(c.field), c.value);
        EXPECT_TRUE(out.accepted) << c.field << ": " << out.refusal;
        EXPECT_EQ(at(c.field), c.value) << c.field;
        EXPECT_EQ(out.frames, Frames{c.frame}) << c.field;
    }
}

TEST(EditRules, EveryLiveFieldHasAFrameAndItsPageBoundsLieInItsRange) {
    for (const FieldInfo& f : FieldTable()) {
        const EditRule& rule = editRule(f.offset);
        // A page may offer less than the field can hold, as with outBassLowPass, which stops at 25
        // to 50, but it must not offer more.
        EXPECT_LE(f.min, rule.minimum) << f.name;
        EXPECT_GE(f.max, rule.maximum) << f.name;
        // A reason for not being live has to be present exactly when the access is something other
        // than Live, so that a refusal has text to give.
        EXPECT_EQ(rule.access == EditAccess::Live, notLiveReason(f.offset).empty()) << f.name;
        if (rule.access == EditAccess::Live) {
            EXPECT_NE(f.frame, FrameKind::None) << f.name;
        }
    }
}

} // namespace
} // namespace mivo
