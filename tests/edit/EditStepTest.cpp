/*
 * Checks that edits can be recorded as steps, undone, redone, merged and built from two whole
 * images, and that differing fields are sorted by page and taken over under the pages' rules.
 * Edits go through a FieldEditor that changes the image in place, and a step is made from the
 * images before and after. Tests compare both the resulting image and the frames to send, because
 * some fields change without a frame.
 */
#include "edit/EditStep.h"
#include "edit/FieldEditor.h"
#include "edit/ImageDifference.h"
#include "link/CommandFrame.h"

#include <gtest/gtest.h>

#include <functional>

namespace mivo {
namespace {

using namespace layout;

ParameterImage defaults() {
    ParameterImage image;
    image.ResetToDefaults();
    return image;
}

// An edit made by the rules, recorded as a step.
EditStep recorded(ParameterImage& image, const std::function<EditOutcome(FieldEditor&)>& edit,
                  EditOutcome* outcome = nullptr) {
    // Has to be a copy taken before the edit, since the editor works on image itself and fromEdit
    // needs both sides.
    const ParameterImage before = image;
    FieldEditor editor(image);
    const EditOutcome out = edit(editor);
    if (outcome != nullptr) {
        *outcome = out;
    }
    return EditStep::fromEdit(before, image, out);
}

TEST(EditStep, UndoOfALoweredMaximumSendsTheMainLevelBackTooRedoSendsWhatTheEditSent) {
    ParameterImage image = defaults();
    image.set(kMicMaxLevel, 40);
    image.set(kMicMainLevel, 40);
    const ParameterImage start = image;
    EditOutcome edit;
    // A delta of +1 lowers this code, 40 to 39, and the main level, equal to the old maximum, is
    // pulled along. One step therefore holds two changes.
    const EditStep step = recorded(
        image, [](FieldEditor& e) { return e.step(kMicMaxLevel, 1); }, &edit);
    const ParameterImage after = image;
    ASSERT_EQ(image[kMicMainLevel], 39);

    const EditOutcome undone = step.undo(image);
    EXPECT_EQ(image, start);
    // The expected frames are built from start, so they carry the old 40 for both fields, the
    // maximum's first.
    EXPECT_EQ(undone.frames, (std::vector<std::string>{*liveFrame(start, kMicMaxLevel),
                                                       *liveFrame(start, kMicMainLevel)}));
    const EditOutcome redone = step.redo(image);
    EXPECT_EQ(image, after);
    EXPECT_EQ(redone.frames, edit.frames);
}

TEST(EditStep, LaterStepsOfOneControlAbsorbAndAStepBackToTheStartIsEmpty) {
    ParameterImage image = defaults();
    const int start = image[kMicToLeftRight];
    // Each call edits the image the last one left, so the second step runs from start + 1 to start
    // + 2.
    const auto moveTo = [&](int value) {
        return recorded(image,
                        [value](FieldEditor& e) { return e.moveTo(kMicToLeftRight, value); });
    };
    EditStep first = moveTo(start + 1);
    // Merging keeps the earlier step's before and takes the later step's after.
    first.absorb(moveTo(start + 2));
    ASSERT_EQ(first.changes().size(), 1u);
    EXPECT_EQ(first.changes()[0].before, start);
    EXPECT_EQ(first.changes()[0].after, start + 2);

    // With before and after equal again, the change is dropped rather than kept as one that does
    // nothing.
    first.absorb(moveTo(start));
    EXPECT_TRUE(first.empty());
}

TEST(EditStep, ValuesTakenOverGoModeFirstAndSkipTheRecordsOfOtherModes) {
    const ParameterImage start = defaults();
    ParameterImage target = start;
    target.set(kFxMode, 1);
    // With mode 1 in the target, record 1 is the one in use; record 2 is stored but gets no frame.
    const std::size_t shown = kFxRecordBase + kFxRecordSize * 1 + fx::kDelay;
    const std::size_t other = kFxRecordBase + kFxRecordSize * 2 + fx::kDelay;
    target.set(shown, 20);
    target.set(other, 21);
    target.set(kMicGroupLink, 1); // no page sends it

    const EditStep step = EditStep::between(start, target, EditStep::Sends::AllLive);
    ParameterImage image = start;
    const EditOutcome out = step.redo(image);
    // All four changes reach the image, though only two of them are sent.
    EXPECT_EQ(image, target);
    EXPECT_EQ(out.frames,
              (std::vector<std::string>{*liveFrame(target, kFxMode), *liveFrame(target, shown)}));
    EXPECT_TRUE(
        EditStep::between(start, target, EditStep::Sends::Nothing).redo(image).frames.empty());
}

TEST(ImageDifference, FieldsByPageAndTakingKeepsThePagesRules) {
    EXPECT_EQ(fieldPage(kHdrFullFunction), FieldPage::CommandRow);
    EXPECT_EQ(fieldPage(kHdrPanelLock), FieldPage::Output);
    EXPECT_EQ(fieldPage(kFxMode), FieldPage::Effect);
    EXPECT_EQ(fieldPage(band(kMicTone, 3)), FieldPage::Mic);
    EXPECT_EQ(fieldPage(kMusSubwoofer), FieldPage::Music);
    EXPECT_EQ(fieldPage(kOutBassEq + 7), FieldPage::Output);

    ParameterImage console = defaults();
    ParameterImage other = console;
    other.set(kOutBassPhase, 1);
    other.set(kFxMode, 2);
    other.set(kMicLimiter, 30);
    EXPECT_EQ(differingFieldsByPage(console, other),
              (std::vector<std::size_t>{kFxMode, kMicLimiter, kOutBassPhase}));
    EXPECT_TRUE(pageDiffers(FieldPage::Mic, console, other));
    EXPECT_FALSE(pageDiffers(FieldPage::Music, console, other));

    // A maximum taken below the console's main level pulls it; the group link copies the twin.
    console.set(kMicMainLevel, 45);
    console.set(kMicGroupLink, 1);
    other.set(kMicMaxLevel, 30);
    other.set(kMicInputGain, 7);
    // The console's main level goes from 45 to 30, the new maximum, not to the other image's 39,
    // since only the listed fields are taken. The twin's 7 comes through the link.
    takeFields(console, other, {kMicMaxLevel, kMicInputGain});
    EXPECT_EQ(console[kMicMainLevel], 30);
    EXPECT_EQ(console[kMicInputGainB], 7);
}

} // namespace
} // namespace mivo
