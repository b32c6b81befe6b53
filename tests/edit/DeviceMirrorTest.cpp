#include "edit/DeviceMirror.h"
#include "edit/EditStep.h"
#include "link/CommandFrame.h"
#include "model/FieldTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace mivo {
namespace {

std::size_t at(const char* name) {
    return findField(name)->offset;
}

// A console edit, the frame the console hands to the line for it, and whether the processor
// takes it: a byte no live frame carries keeps what the processor had.
TEST(DeviceMirror, FollowsOnlyTheBytesALiveFrameCarries) {
    const struct {
        const char* field;
        int delta;
        bool follows;
    } cases[] = {
        {"micMainLevel", -3, true},
        {"fxRecord[0].delay", 4, true}, // the record of the current mode
        {"micEq[0].gain", 2, true},
        {"fxRecord[1].delay", 4, false}, // another mode's record
        {"micEq[1].freq", 3, false},     // the hidden second group
    };
    for (const auto& c : cases) {
        ParameterImage device;
        device.ResetToDefaults();
        DeviceMirror mirror;
        mirror.reset(device);
        ParameterImage console = device;
        const std::size_t offset = at(c.field);
        console.set(offset, static_cast<std::uint8_t>(console[offset] + c.delta));
        for (const std::string& frame : liveFramesFor(console, {offset})) {
            mirror.frameSent(frame, console);
        }
        ASSERT_TRUE(mirror.image().has_value());
        EXPECT_EQ((*mirror.image())[offset], c.follows ? console[offset] : device[offset])
            << c.field;
        EXPECT_EQ(sentLive(console, offset), c.follows) << c.field;
    }
}

TEST(DeviceMirror, KeepsTheProcessorsOwnRulesAndIgnoresFramesWithoutAField) {
    ParameterImage device;
    device.ResetToDefaults();
    device.set(layout::kMicMainLevel, 30);
    DeviceMirror mirror;
    ParameterImage console = device;
    console.set(layout::kMicMaxLevel, 20);
    mirror.frameSent(*liveFrame(console, layout::kMicMaxLevel), console);
    EXPECT_FALSE(mirror.image()) << "nothing known before a read or a write";

    mirror.reset(device);
    for (const std::string& frame :
         {std::string(frame::kHello), std::string(frame::kStore), mainBlockWriteFrame(console)}) {
        mirror.frameSent(frame, console);
        EXPECT_EQ(*mirror.image(), device) << frame;
    }
    // The same address in another mode's record holds the same value: only the current
    // mode's record takes the frame.
    const std::size_t current = at("fxRecord[0].delay");
    const std::size_t other = at("fxRecord[1].delay");
    console.set(current, 77);
    console.set(other, 77);
    ASSERT_EQ(liveFrame(console, current), liveFrame(console, other));
    mirror.frameSent(*liveFrame(console, current), console);
    EXPECT_EQ((*mirror.image())[current], 77);
    EXPECT_EQ((*mirror.image())[other], device[other]);

    // A lowered maximum pulls the main level down with it, without a frame of its own.
    mirror.frameSent(*liveFrame(console, layout::kMicMaxLevel), console);
    EXPECT_EQ((*mirror.image())[layout::kMicMaxLevel], 20);
    EXPECT_EQ((*mirror.image())[layout::kMicMainLevel], 20);
}

} // namespace
} // namespace mivo
