#include "venue/RoomState.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

TEST(RoomState, FollowsWhatTheRunFoundOut) {
    using O = RoomOutcome;
    using K = RoomStateKind;
    const struct {
        O outcome;
        bool answered;
        bool writeBegan;
        std::size_t differences;
        RoomState state;
    } cases[] = {
        {O::Matches, true, false, 0, {K::Matches, 0}},
        {O::AlreadyMatching, true, false, 0, {K::Matches, 0}},
        {O::Verified, true, true, 0, {K::Matches, 0}},
        {O::Differs, true, false, 3, {K::Differs, 3}},
        {O::NoAnswer, false, false, 0, {K::Unreachable, 0}},
        {O::Failed, false, false, 0, {K::Unreachable, 0}},
        // Written, read back and found different: how far it differs is known.
        {O::Failed, true, true, 2, {K::Differs, 2}},
        // Written, then lost: nothing is known of what it holds.
        {O::Failed, true, true, 0, {K::Unreachable, 0}},
        // Read, but refused before the write (no backup kept): not compared.
        {O::Failed, true, false, 0, {K::NotChecked, 0}},
        {O::Stopped, true, false, 0, {K::NotChecked, 0}},
        {O::NotReached, false, false, 0, {K::NotChecked, 0}},
        {O::Answers, true, false, 0, {K::NotChecked, 0}},
    };
    for (const auto& c : cases) {
        RoomReport r;
        r.outcome = c.outcome;
        r.answered = c.answered;
        r.writeBegan = c.writeBegan;
        r.differences.resize(c.differences);
        EXPECT_EQ(roomStateOf(r), c.state) << roomOutcomeText(c.outcome) << ' ' << c.differences;
    }
}

TEST(RoomState, ASettingHeldNowCountsItsDifferingFields) {
    ParameterImage preset;
    preset.ResetToDefaults();
    ParameterImage setting = preset;
    EXPECT_EQ(roomStateOf(setting, preset, true), (RoomState{RoomStateKind::Matches, 0}));
    setting.set(59, static_cast<std::uint8_t>(preset[59] + 1));   // main block
    setting.set(200, static_cast<std::uint8_t>(preset[200] + 1)); // extension block
    EXPECT_EQ(roomStateOf(setting, preset, true), (RoomState{RoomStateKind::Differs, 2}));
    // Without the extension block its fields are not the processor's to hold.
    EXPECT_EQ(roomStateOf(setting, preset, false), (RoomState{RoomStateKind::Differs, 1}));
}

TEST(RoomState, EveryKindHasItsText) {
    EXPECT_STREQ(roomStateText(RoomStateKind::NotChecked), "未检查");
    EXPECT_STREQ(roomStateText(RoomStateKind::Matches), "与预设一致");
    EXPECT_STREQ(roomStateText(RoomStateKind::Differs), "有 %1 项与预设不同");
    EXPECT_STREQ(roomStateText(RoomStateKind::Unreachable), "无法联接");
}

} // namespace
} // namespace mivo
