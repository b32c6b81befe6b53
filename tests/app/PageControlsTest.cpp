/*
 * Tests the page's building blocks on their own: the level fader, the equaliser band column and
 * the stepped value box. A bare widget stands in for the page, and a context joins the console
 * image, a sink that records frames and a counter of graph redraws. Tests usually write a byte to
 * the image, refresh the control, act on it as a user would, and then compare image, text, slider
 * position and frames. The refresh matters, as it is what brings a directly written byte onto the
 * screen.
 */
#include "pages/PageControls.h"
#include "model/DisplayTexts.h"
#include "model/ValueScales.h"
#include "widgets/CFilterEdit.h"

#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mivo {
namespace {

// Keeps the frames in sending order. Each is copied into a string, because a string_view does not
// keep its characters alive after the call.
struct CapturingSink : FrameSink {
    std::vector<std::string> frames;
    void Write(std::string_view frame) override { frames.emplace_back(frame); }
};

// A view that takes the focus, a page under it, and the page's context.
class PageControlsTest : public ::testing::Test {
protected:
    // Starts each test from default values with the link up, so an edit is sent unless the test
    // turns the link off. The callback only counts, which lets tests assert that an action did or
    // did not ask for a graph redraw.
    PageControlsTest() : context{console, sink, [this] { ++redraws; }} {
        console.image.ResetToDefaults();
        console.linkReady = true;
        // Enter in a frequency box hands the focus to the view, which needs a policy that accepts
        // it.
        view.setFocusPolicy(Qt::StrongFocus);
        page->resize(600, 400);
        view.resize(600, 400);
    }
    // Needed by tests that depend on real focus changes, since a widget gains focus only in a
    // shown window. Pending events are processed so that the window is ready on return.
    void show() {
        view.show();
        QApplication::processEvents();
    }

    ConsoleState console;
    CapturingSink sink;
    int redraws = 0;
    // Declared after the console and sink it is built from, because members are initialised in
    // declaration order.
    PageContext context;
    QWidget view;
    // Owned by the view through Qt parenting, so it is not deleted here. Controls created with the
    // page as parent are released the same way.
    QWidget* page = new QWidget(&view);
};

constexpr std::size_t kMicMain = layout::kMicMainLevel;
const std::size_t kMusBand3 = layout::band(layout::kMusEq, 3);

// Builds a band column whose parts have places of their own, and then refreshes it. Values a test
// puts in the image before this call are shown at once; values set later need another refresh. The
// start offset selects the band, so despite its name the helper also serves a microphone band.
BandColumn* musicBand(QWidget* page, const PageContext& context, BandColumn::Style style = {},
                      std::size_t start = kMusBand3) {
    auto* column = new BandColumn(context, page, {1143, 1140, 1139, 1141, 1144, 1142, 1145},
                                  fixedOffset(start), style);
    column->typeButton()->setGeometry(0, 0, 60, 20);
    column->gainSlider()->setGeometry(0, 30, 20, 150);
    column->frequency()->edit()->setGeometry(0, 200, 80, 20);
    column->qEdit()->setGeometry(0, 230, 80, 20);
    column->refresh();
    return column;
}

// The slider runs opposite to the level: position 0 is level 50 and position 50 is level 0. Each
// of the fifty presses changes the level by one and sends it, from 049 down to 000.
TEST_F(PageControlsTest, FaderDownKeyFromTopToBottomSendsFiftyFrames) {
    auto* fader = new LevelFader(context, page, 1094, 1093, fixedOffset(kMicMain));
    console.image.set(kMicMain, 50);
    fader->refresh();
    show();
    EXPECT_EQ(fader->slider()->objectName(), "1094");
    EXPECT_EQ(fader->slider()->value(), 0) << "the top is the maximum";
    fader->slider()->setFocus();
    for (int i = 0; i < 50; ++i) {
        QTest::keyClick(fader->slider(), Qt::Key_Down);
    }
    ASSERT_EQ(sink.frames.size(), 50u);
    EXPECT_EQ(sink.frames.front(), "(01$005000049)");
    EXPECT_EQ(sink.frames.back(), "(01$005000000)");
    EXPECT_EQ(fader->edit()->text(), "0");
    QTest::keyClick(fader->slider(), Qt::Key_Down); // at the bottom: nothing
    // The release reports a position whose level is already stored, so it must not send a second
    // 000.
    emit fader->slider()->sliderReleased();         // a notification without movement
    EXPECT_EQ(sink.frames.size(), 50u);
    EXPECT_EQ(redraws, 0) << "levels do not repaint the graph";
}

// A missing link stops the sending but not the editing: position 25 is still stored. Position 10
// means level 40, above the maximum of 30, so the image keeps 25 and the slider returns to
// position 25.
TEST_F(PageControlsTest, FaderSendsNothingWhileUnlinkedAndCanRefuse) {
    console.linkReady = false;
    auto* fader = new LevelFader(context, page, 1094, 1093, fixedOffset(kMicMain));
    console.image.set(layout::kMicMaxLevel, 30); // the main level may not pass it
    fader->refresh();
    fader->slider()->setValue(25); // value 25
    EXPECT_EQ(console.image[kMicMain], 25);
    fader->slider()->setValue(10); // value 40: refused, the thumb goes back
    EXPECT_EQ(console.image[kMicMain], 25);
    EXPECT_EQ(fader->slider()->value(), 25);
    EXPECT_TRUE(sink.frames.empty());
}

// Types into a box as a user does: over the whole text, then Enter.
void typeInto(QLineEdit* box, const char* text) {
    box->setFocus(Qt::MouseFocusReason);
    // Without the selection, the typed keys would be added to the old text instead of replacing
    // it.
    box->selectAll();
    QTest::keyClicks(box, QString::fromUtf8(text));
    QTest::keyClick(box, Qt::Key_Return);
}

// The box above a level fader takes a typed number on Enter, brought into the fader's range, as
// if the fader had been moved there; anything else puts the value back.
TEST_F(PageControlsTest, LevelBoxTakesATypedValueOnEnter) {
    // A number is rounded and then held within 0 to 50: 12.6 becomes 13 and 75 becomes 50. The
    // minus key is ignored, so "-5" arrives as 5.
    const struct {
        const char* typed;
        int stored; // from 10
        const char* shown;
    } cases[] = {
        {"30", 30, "30"},   {"75", 50, "50"}, // past the top: the maximum
        {"12.6", 13, "13"}, {"-5", 5, "5"},   // a sign cannot be typed
        {"", 10, "10"},     {"10", 10, "10"}, // unchanged: nothing is sent
        {"ab", 10, "10"},
    };
    auto* fader = new LevelFader(context, page, 1094, 1093, fixedOffset(kMicMain));
    fader->edit()->setGeometry(0, 0, 50, 20);
    show();
    for (const auto& c : cases) {
        // Every row starts again from 10, which is why an expected 10 means no change and no
        // frame.
        console.image.set(kMicMain, 10);
        fader->refresh();
        sink.frames.clear();
        typeInto(fader->edit(), c.typed);
        EXPECT_EQ(console.image[kMicMain], c.stored) << "'" << c.typed << "'";
        EXPECT_EQ(fader->edit()->text().toStdString(), c.shown) << "'" << c.typed << "'";
        // The fader must follow the box: a typed 30 puts it at position 50 - 30 = 20.
        EXPECT_EQ(fader->slider()->sliderPosition(), 50 - c.stored) << "'" << c.typed << "'";
        EXPECT_EQ(sink.frames.size(), c.stored == 10 ? 0u : 1u) << "'" << c.typed << "'";
    }
    EXPECT_EQ(fader->edit()->focusPolicy() & Qt::TabFocus, Qt::TabFocus) << "reached by Tab";

    // The main level may not pass its maximum: refused, the box shows the stored value again.
    console.image.set(layout::kMicMaxLevel, 30);
    // Typing 40 is within the fader's own range but above the maximum level of 30. It is refused
    // outright, not lowered to 30, unlike 75 in the table above.
    console.image.set(kMicMain, 20);
    fader->refresh();
    sink.frames.clear();
    typeInto(fader->edit(), "40");
    EXPECT_EQ(console.image[kMicMain], 20);
    EXPECT_EQ(fader->edit()->text(), "20");
    EXPECT_TRUE(sink.frames.empty());
}

// A band's gain box takes whole decibels, -12 to +12, and moves the gain fader with them.
TEST_F(PageControlsTest, GainBoxTakesTypedDecibelsOnEnter) {
    BandColumn* band = musicBand(page, context);
    band->gainEdit()->setGeometry(0, 260, 50, 20);
    show();
    // The code is (decibels + 12) * 2, so 5 gives 34 and -3 gives 18. Input is brought to whole
    // decibels within range first: 20 becomes 12 and code 48, 2.4 becomes 2 and code 28.
    const struct {
        const char* typed;
        int code;
    } cases[] = {{"5", 34}, {"-3", 18}, {"20", 48}, {"-12", 0}, {"+4", 32}, {"2.4", 28}};
    for (const auto& c : cases) {
        sink.frames.clear();
        typeInto(band->gainEdit(), c.typed);
        const int code = console.image[kMusBand3 + layout::kBandGain];
        EXPECT_EQ(code, c.code) << c.typed;
        EXPECT_EQ(band->gainEdit()->text().toStdString(), gainText(c.code)) << c.typed;
        // The slider has one position per decibel with the maximum at 0: code 34 sits at 24 - 17 =
        // 7.
        EXPECT_EQ(band->gainSlider()->sliderPosition(), 24 - c.code / 2) << c.typed;
        // Rows are not reset between inputs, but each code differs from the one before it, so each
        // row must send.
        EXPECT_FALSE(sink.frames.empty()) << c.typed;
    }
}

// Each press moves to the next type offered, returning from notch to peaking, and enables only the
// parts that type uses: shelves have no Q and a notch has no gain. Each press also sends the band
// and redraws the graph, hence five of both.
TEST_F(PageControlsTest, TypeButtonCyclesAndEnablesByType) {
    BandColumn* band = musicBand(page, context);
    EXPECT_EQ(band->typeButton()->text(), "Peaking");
    const struct {
        const char* caption;
        bool gain, q;
    } expected[] = {{"Hi-shelf", true, false},
                    {"Lo-shelf", true, false},
                    {"Notch", false, true},
                    {"Peaking", true, true},
                    {"Hi-shelf", true, false}};
    for (const auto& e : expected) {
        QTest::mouseClick(band->typeButton(), Qt::LeftButton);
        EXPECT_EQ(band->typeButton()->text(), e.caption);
        EXPECT_EQ(band->gainSlider()->isEnabled(), e.gain) << e.caption;
        EXPECT_EQ(band->gainEdit()->isEnabled(), e.gain) << e.caption;
        EXPECT_EQ(band->qEdit()->isEnabled(), e.q) << e.caption;
        EXPECT_TRUE(band->frequency()->edit()->isEnabled());
    }
    EXPECT_EQ(sink.frames.size(), 5u);
    EXPECT_EQ(sink.frames.back(), "(01$008203003069024046)");
    EXPECT_EQ(redraws, 5);

    // Stored codes no button produces.
    const struct {
        int stored;
        const char* shown;
        const char* afterPress;
        bool gainShown, freqShown;
    } stored[] = {{0, "byPass", "Peaking", false, false}, {2, "bandpass", "Hi-shelf", false, true}};
    // The type is written at the band's own offset. A press moves on to the next type on offer:
    // byPass goes to Peaking and bandpass to Hi-shelf, both of which have a gain, so the fader
    // must be enabled again.
    for (const auto& s : stored) {
        console.image.set(kMusBand3, static_cast<std::uint8_t>(s.stored));
        band->refresh();
        EXPECT_EQ(band->typeButton()->text(), s.shown);
        EXPECT_EQ(band->gainSlider()->isEnabled(), s.gainShown);
        EXPECT_EQ(band->frequency()->edit()->isEnabled(), s.freqShown);
        QTest::mouseClick(band->typeButton(), Qt::LeftButton);
        EXPECT_EQ(band->typeButton()->text(), s.afterPress);
        EXPECT_TRUE(band->gainSlider()->isEnabled());
    }
    console.image.set(kMusBand3, 9); // no name: the caption stays, everything enabled
    band->refresh();
    // This caption is left over from the press on the bandpass row just before.
    EXPECT_EQ(band->typeButton()->text(), "Hi-shelf");
    EXPECT_TRUE(band->qEdit()->isEnabled());
}

TEST_F(PageControlsTest, OddGainCodeIsShownHalfAStepUpAndStoredEvenOnTheFirstNotification) {
    console.image.set(kMusBand3 + layout::kBandGain, 25);
    BandColumn* band = musicBand(page, context);
    // Code 25 falls between two positions: (48 - 25) / 2 is 11.5, cut to 11. Position 11 stands
    // for code 48 - 22 = 26, the value that the release below stores.
    EXPECT_EQ(band->gainSlider()->value(), 11);
    EXPECT_EQ(band->gainEdit()->text(), "0");  // +0.5 dB printed without decimals
    emit band->gainSlider()->sliderReleased(); // a click on the thumb, no movement
    EXPECT_EQ(console.image[kMusBand3 + layout::kBandGain], 26);
    ASSERT_EQ(sink.frames.size(), 1u);
    EXPECT_EQ(sink.frames[0], "(01$008203001069026046)");
    // Image and slider now agree on 26, so a second release sends nothing.
    emit band->gainSlider()->sliderReleased();
    EXPECT_EQ(sink.frames.size(), 1u);

    band->gainSlider()->setValue(0);
    EXPECT_EQ(console.image[kMusBand3 + layout::kBandGain], 48);
    EXPECT_EQ(band->gainEdit()->text(), "12");
}

TEST_F(PageControlsTest, ArrowsAtABoundResendAndQStopsAtTheBandsMinimum) {
    // The first microphone band's Q stops at index 1; its group link is off here.
    const std::size_t kMicBand1 = layout::band(layout::kMicEq, 0);
    // Both values are put at their bounds, frequency at the top and Q at this band's minimum,
    // before the column is built and refreshed.
    console.image.set(layout::kMicGroupLink, 0);
    console.image.set(kMicBand1 + layout::kBandFreq, 121);
    console.image.set(kMicBand1 + layout::kBandQ, 1);
    BandColumn* band = musicBand(page, context, {}, kMicBand1);
    emit band->frequency()->arrows()->stepped(SpinArrows::kUp);
    EXPECT_EQ(console.image[kMicBand1 + layout::kBandFreq], 121);
    EXPECT_EQ(band->frequency()->edit()->text(), "20.00KHz");
    emit band->qArrows()->stepped(SpinArrows::kDown);
    EXPECT_EQ(console.image[kMicBand1 + layout::kBandQ], 1);
    EXPECT_EQ(band->qEdit()->text(), "0.32");
    ASSERT_EQ(sink.frames.size(), 2u);
    // Neither press changed the band and a frame carries all of it, so the two are equal although
    // they come from different arrows.
    EXPECT_EQ(sink.frames[0], sink.frames[1]);

    // Real button clicks this time, to cover the path from button to step signal that the direct
    // emits above skip. Both values can still move away from their bounds.
    QTest::mouseClick(band->qArrows()->upButton(), Qt::LeftButton);
    EXPECT_EQ(console.image[kMicBand1 + layout::kBandQ], 2);
    QTest::mouseClick(band->frequency()->arrows()->downButton(), Qt::LeftButton);
    EXPECT_EQ(band->frequency()->edit()->text(), "19.00KHz");

    console.image.set(kMicBand1 + layout::kBandFreq, 0); // only a file holds index 0
    band->refresh();
    EXPECT_EQ(band->frequency()->edit()->text(), "0.00Hz");
    // Down from 0 must stay at 0: the image stores bytes, and one less would wrap to 255.
    emit band->frequency()->arrows()->stepped(SpinArrows::kDown);
    EXPECT_EQ(console.image[kMicBand1 + layout::kBandFreq], 0);
    emit band->frequency()->arrows()->stepped(SpinArrows::kUp);
    EXPECT_EQ(console.image[kMicBand1 + layout::kBandFreq], 1);
}

TEST_F(PageControlsTest, FrequencyCommitsOnFocusLossAndDoesNotWalk) {
    // The formats differ so that the text reveals which path wrote it. A refresh or an arrow step
    // gives two decimals and "KH", as in 1.00KH and 1.60KH, while a commit gives one decimal and
    // "KHz", as in 1.5KHz.
    BandColumn::Style effect;
    effect.frequency = {{2, "KH", KiloFactor::Single},
                        {2, "KH", KiloFactor::Single},
                        {1, "KHz", KiloFactor::Double}};
    BandColumn* band = musicBand(page, context, effect);
    auto* other = new QLineEdit(page);
    show();
    CFilterEdit* box = band->frequency()->edit();
    EXPECT_EQ(box->text(), "1.00KH");

    // Tabbing through without typing sends the band once, unchanged.
    box->setFocus();
    other->setFocus();
    ASSERT_EQ(sink.frames.size(), 1u);
    EXPECT_EQ(console.image[kMusBand3 + layout::kBandFreq], 69);
    EXPECT_EQ(box->text(), "1.0KHz");

    // Typed text is parsed; Enter hands the focus to the view.
    box->setFocus();
    box->selectAll();
    // The "k" multiplies by a thousand, so 1500 Hz is looked up and found at index 76. The next
    // arrow step goes on from that index.
    QTest::keyClicks(box, "1.5k");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(view.hasFocus());
    EXPECT_EQ(console.image[kMusBand3 + layout::kBandFreq], 76);
    EXPECT_EQ(box->text(), "1.5KHz");
    emit band->frequency()->arrows()->stepped(SpinArrows::kUp);
    EXPECT_EQ(box->text(), "1.60KH");

    // 1060 Hz reads "1.1KHz" after a commit, which would parse to 1120 Hz: leaving the box
    // with the program's own text keeps the band where it is.
    console.image.set(kMusBand3 + layout::kBandFreq, 69);
    band->refresh();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "1060");
    other->setFocus();
    EXPECT_EQ(box->text(), "1.1KHz");
    // Repeated because each visit could add its own step: one pass might hide a slow drift upward,
    // three would show it.
    for (int i = 0; i < 3; ++i) {
        box->setFocus();
        other->setFocus();
        EXPECT_EQ(console.image[kMusBand3 + layout::kBandFreq], 70);
    }
    EXPECT_EQ(sink.frames.back(), "(01$008203001070024046)");
}

TEST_F(PageControlsTest, RestrictionLocksTypeFrequencyAndQButNotTheArrows) {
    BandColumn::Style style;
    // With this option a restricted bandpass band loses its gain as a notch does, hence false for
    // types 2 and 5. The output page's tests expect the bandpass gain to stay enabled.
    style.restrictedBandPassGain = true;
    BandColumn* band = musicBand(page, context, style);
    for (const auto& [type, gain] :
         std::vector<std::pair<int, bool>>{{1, true}, {0, true}, {2, false}, {5, false}}) {
        console.image.set(kMusBand3, static_cast<std::uint8_t>(type));
        // The order matters: refresh enables the parts by type, and restrict then locks on top of
        // that. It also frees the gain of type 0, which a refresh alone leaves disabled.
        band->refresh();
        band->restrict();
        EXPECT_FALSE(band->typeButton()->isEnabled());
        EXPECT_FALSE(band->frequency()->edit()->isEnabled());
        EXPECT_FALSE(band->qEdit()->isEnabled());
        EXPECT_EQ(band->gainSlider()->isEnabled(), gain) << type;
        EXPECT_TRUE(band->frequency()->arrows()->isEnabled());
    }
    // The locked box still shows the result of an arrow step, here from index 69 to 70.
    emit band->frequency()->arrows()->stepped(SpinArrows::kUp);
    EXPECT_EQ(console.image[kMusBand3 + layout::kBandFreq], 70);
    EXPECT_EQ(band->frequency()->edit()->text(), "1.06KHz");
}

// The box holds no value or range of its own. Arrows and the up and down keys in its text field
// end in the stepped callback, where the page applies its rule and writes the text.
TEST_F(PageControlsTest, SteppedBoxRunsThePagesRule) {
    auto* box = new SteppedValueBox(page, 1172, 1167);
    int value = 25;
    box->stepped = [&](int delta) {
        value = stepWithin(value, delta, 0, 25);
        box->setText(std::to_string(value));
    };
    emit box->arrows()->stepped(SpinArrows::kUp);
    EXPECT_EQ(value, 25);
    EXPECT_EQ(box->edit()->text(), "25");
    box->edit()->setFocus();
    QTest::keyClick(box->edit(), Qt::Key_Down);
    EXPECT_EQ(value, 24);
    // The bound is compared before the step, not after. From 7, above the maximum of 3, down gives
    // 6 instead of jumping to 3, and up stays at 7.
    EXPECT_EQ(stepWithin(7, SpinArrows::kDown, 0, 3), 6);
    EXPECT_EQ(stepWithin(7, SpinArrows::kUp, 0, 3), 7);
    EXPECT_EQ(stepWithin(1, SpinArrows::kDown, 1, 48, 2), 1);
    // With a step of 2 the result may therefore pass the minimum: 2 is above 1, so it steps to 0,
    // whereas 1 is already at the minimum and stays.
    EXPECT_EQ(stepWithin(2, SpinArrows::kDown, 1, 48, 2), 0);
}

} // namespace
} // namespace mivo
