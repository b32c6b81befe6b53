/*
 * Pins the texts shown for stored parameter codes, exact down to padding and unit spelling. The
 * scale functions are called directly with a code. Field texts go through the field table instead:
 * findField gives the entry, the entry's offset picks the byte in a ParameterImage, and fieldText
 * turns the two into text. Codes beyond a field's named choices are tested last.
 */
#include "model/DisplayTexts.h"
#include "model/FieldTable.h"
#include "model/ParameterImage.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

// The samples pin step size and ends. Limiter codes move 1 dB each, from -18 at 0 to 6 at 24, with
// 25 as OFF. Gain codes move half a dB around 24, so 0 gives (0 - 24) / 2 = -12. Delay codes add
// 0.5 ms each, and code 100 gives 50.0ms and 17.0m.
TEST(DisplayTexts, PageScales) {
    EXPECT_EQ(limiterText(25), "OFF");
    EXPECT_EQ(limiterText(24), "6dBV");
    EXPECT_EQ(limiterText(0), "-18dBV");
    EXPECT_EQ(micSwitchText(1), " ON");
    EXPECT_EQ(micSwitchText(0), "OFF");
    EXPECT_EQ(musicSwitchText(1), "ON ");
    EXPECT_EQ(effectExtensionText(1), "ON ");
    EXPECT_EQ(effectExtensionText(0), "OFF");
    EXPECT_EQ(feedbackModeText(2), "FB.EX2");
    EXPECT_EQ(inputSelectText(0), "AUTO");
    EXPECT_EQ(inputSelectText(3), "BGM");
    EXPECT_EQ(delayTimeText(1), "0.5ms");
    EXPECT_EQ(delayDistanceText(1), "0.2m");
    EXPECT_EQ(delayTimeText(100), "50.0ms");
    EXPECT_EQ(delayDistanceText(100), "17.0m");
    EXPECT_EQ(bassHighPassText(0), "OFF");
    EXPECT_EQ(bassHighPassText(1), "20.0Hz");
    EXPECT_EQ(bassHighPassText(25), "80.0Hz");
    EXPECT_EQ(bassLowPassText(50), "335.0Hz");
    EXPECT_EQ(bassPhaseText(0), "Normal");
    EXPECT_EQ(bassPhaseText(1), "Reverse");
    EXPECT_EQ(autoAttenuationText(0), "OFF");
    EXPECT_EQ(autoAttenuationText(1), "-3dB");
    EXPECT_EQ(autoAttenuationText(4), "-12dB");
    EXPECT_EQ(autoAttenuationText(5), "MUTE");
    EXPECT_EQ(panelLockText(1), "ON ");
    EXPECT_EQ(effectModeName(1), "豪迈");
    EXPECT_EQ(fullFunctionCaption(0), "简易模式");
    EXPECT_EQ(fullFunctionCaption(1), "全功能模式");
    EXPECT_EQ(gainText(24), "0");
    EXPECT_EQ(gainText(0), "-12");
    EXPECT_EQ(gainText(48), "12");
    EXPECT_EQ(toneGainText(4), "-10dB");
    EXPECT_EQ(qText(46), "4.33");
    EXPECT_EQ(qText(0), "0.31");
}

TEST(DisplayTexts, FieldTextsOfTheDefaults) {
    ParameterImage image;
    image.ResetToDefaults();
    const struct {
        const char* field;
        const char* text;
    } cases[] = {
        {"hdrByte0", "1"},
        {"hdrFullFunction", "简易模式"},
        {"fxMode", "甜美"},
        {"fxRecord[0].eq[0].type", "Lo-shelf"},
        {"fxRecord[0].eq[0].freq", "118.00Hz"},
        {"fxRecord[0].eq[1].freq", "3.15KH"},
        {"fxRecord[1].toCenter", "0"}, // mirror copy: shown as its code
        {"fxRecord[0].extension", "OFF"},
        {"micNoiseGate", " ON"},
        {"micLimiter", "OFF"},
        {"micFeedbackMode", "FB.EX0"},
        {"micGroupLink", " ON"},
        {"micEq[6].freq", "3.15KHz"},
        // The hidden twins read as the fields they mirror.
        {"micEq[1].type", "Peaking"},
        {"micEq[1].freq", "1.00KHz"},
        {"micEq[1].q", "4.33"},
        {"micTone[0].gain", "4"}, // no page shows the high-pass gain
        {"micTone[1].gain", "0dB"},
        {"micTone[3].freq", "20.00KHz"},
        {"musInputSelect", "VOD"},
        {"musNoiseGate", "OFF"},
        {"outAux1Delay", "0.0ms 0.0m"},
        {"outBassLowPass", "80.0Hz"},
        {"outBassEq[0].freq", "63.00Hz"},
        {"outRoomEq[0].q", "4.33"},
    };
    for (const auto& c : cases) {
        // An unknown name ends the test here, before the null entry would be dereferenced for its
        // offset.
        const FieldInfo* f = findField(c.field);
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_EQ(fieldText(*f, image[f->offset]), c.text) << c.field;
    }
}

// A choice without a name falls back to its number, so an odd byte stays visible. Frequency and Q
// behave differently: code 250 still yields a scale text, 20.00KHz or 19.40, not the digits.
TEST(DisplayTexts, CodesWithoutTextShowTheCode) {
    EXPECT_EQ(fieldText(*findField("micEq[2].type"), 9), "9");
    EXPECT_EQ(fieldText(*findField("fxMode"), 3), "3");
    EXPECT_EQ(fieldText(*findField("musInputSelect"), 7), "7");
    EXPECT_EQ(fieldText(*findField("hdrFullFunction"), 2), "2");
    EXPECT_EQ(fieldText(*findField("micEq[2].freq"), 250), "20.00KHz");
    EXPECT_EQ(fieldText(*findField("micEq[2].q"), 250), "19.40");
}

} // namespace
} // namespace mivo
