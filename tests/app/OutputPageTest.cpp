/*
 * Drives the output page through simulated keys, arrow presses and value loads, then compares
 * three results: the byte stored in the console image, the text shown, and the exact frames handed
 * to the sink. Controls are found by number, and the band table below ties those numbers to image
 * offsets. Tests that write to the image directly do so to prove when the page does or does not
 * reread it. The closing test, built on Unix only, replaces the sink with a serial link to a
 * simulated processor and waits for edits to arrive in its image.
 */
#include "PageTestKit.h"
#include "pages/COutputPage.h"
#include "pages/ResponseGraph.h"

#ifdef __unix__
#include "ConsoleFixture.h"
#include "FakeDialogs.h"
#include "serial/CSerialPort.h"
#include "sim/PtySimulator.h"
#endif

#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

namespace mivo {
namespace {

using namespace layout;
using OutputPageTest = pagetest::PageFixture<COutputPage>;
using Frames = std::vector<std::string>;

// Searched for in the graph's back buffer: finding one pixel of this colour means the crossover
// curve was drawn, so the page must not use it for anything else there.
const QRgb kOverlayColour = qRgb(255, 0, 255);

// Joins one equaliser band's place in the image with the numbers of its controls. The offset is
// the start of the band, to which kBandType, kBandFreq, kBandGain or kBandQ is added.
struct Band {
    std::size_t offset;
    int typeButton, gainSlider, gainEdit, freqEdit, freqArrows, qEdit, qArrows;
};
// The control numbers follow no formula from band to band: the frequency arrows run 1064, 1066,
// 1189 for the three room bands. A new band therefore needs its own row, in the field order of
// Band.
const Band kRoom1{band(kOutRoomEq, 0), 1017, 1013, 1026, 1027, 1064, 1028, 1065};
const Band kRoom2{band(kOutRoomEq, 1), 1021, 1014, 1031, 1029, 1066, 1030, 1077};
const Band kRoom3{band(kOutRoomEq, 2), 1022, 1015, 1034, 1032, 1189, 1033, 1068};
const Band kCentre1{band(kOutCenterEq, 0), 1129, 1128, 1130, 1124, 1125, 1126, 1127};
const Band kCentre2{band(kOutCenterEq, 1), 1105, 1104, 1106, 1093, 1094, 1095, 1096};
const Band kBass2{band(kOutBassEq, 1), 1115, 1114, 1116, 1110, 1111, 1112, 1113};

// The faders start at their top value of 50, so the Up key must leave no trace and the Down key
// alone accounts for the single expected frame. Its last three digits are the new value, 049.
TEST_F(OutputPageTest, LevelFadersSendTheirFrames) {
    const struct {
        int slider, edit;
        std::size_t offset;
        const char* frame;
    } faders[] = {{1179, 1178, kOutCenterLevel, "(01$007000049)"},
                  {1005, 1006, kOutSubwooferLevel, "(01$007009049)"},
                  {1181, 1180, kOutAux1Level, "(01$007022049)"},
                  {1011, 1182, kOutAux2Level, "(01$007024049)"}};
    for (const auto& f : faders) {
        // Cleared for each fader because the check below compares the whole list, not just its
        // last entry.
        sink.frames.clear();
        key(f.slider, Qt::Key_Up); // already at the top: nothing
        key(f.slider, Qt::Key_Down);
        EXPECT_EQ(console.image[f.offset], 49) << f.slider;
        EXPECT_EQ(text(f.edit), "49") << f.slider;
        EXPECT_EQ(sink.frames, Frames{f.frame}) << f.slider;
    }
}

TEST_F(OutputPageTest, BassManagementStepsWithinItsRangesAndResendsAtABound) {
    // A row gives arrows, text box, image offset, starting code, direction (true is up), then the
    // expected code, text and frame. For example, the second row starts at 1, presses down and
    // expects 2, "-6dB" and a frame ending in 002. Where start and expected code are equal, as in
    // 50 up to 50, the press is at a bound and the unchanged value is still sent.
    const pagetest::SpinCase cases[] = {
        // Automatic attenuation runs the other way: up toward OFF, down toward MUTE.
        {1197, 1192, kOutAutoAttenuation, 1, true, 0, "OFF", "(01$007013000)"},
        {1197, 1192, kOutAutoAttenuation, 1, false, 2, "-6dB", "(01$007013002)"},
        {1197, 1192, kOutAutoAttenuation, 4, false, 5, "MUTE", "(01$007013005)"},
        {1197, 1192, kOutAutoAttenuation, 5, false, 5, "MUTE", "(01$007013005)"},
        {1196, 1198, kOutBassLowPass, 25, false, 25, "80.0Hz", "(01$007011025)"},
        {1196, 1198, kOutBassLowPass, 25, true, 26, "85.0Hz", "(01$007011026)"},
        {1196, 1198, kOutBassLowPass, 50, true, 50, "335.0Hz", "(01$007011050)"},
        {1195, 1191, kOutBassHighPass, 1, false, 0, "OFF", "(01$007010000)"},
        {1195, 1191, kOutBassHighPass, 0, true, 1, "20.0Hz", "(01$007010001)"},
        {1195, 1191, kOutBassHighPass, 25, true, 25, "80.0Hz", "(01$007010025)"},
        {1194, 1190, kOutBassPhase, 0, true, 1, "Reverse", "(01$007012001)"},
        {1194, 1190, kOutBassPhase, 1, false, 0, "Normal", "(01$007012000)"},
    };
    expectSpins(cases);
}

// One stored byte feeds both boxes, so either pair of arrows must update both. A unit is half a
// millisecond, and the distances fit 0.34 m per millisecond: code 1 gives 0.5 ms and 0.17 m, shown
// as 0.2m, while 100 gives 50.0 ms and 17.0 m. At 0 and 100 the press repeats the frame.
TEST_F(OutputPageTest, EitherDelaySpinnerStepsTimeAndDistance) {
    const struct {
        int arrows;
        std::size_t offset;
        int start;
        bool up;
        int timeEdit, distanceEdit;
        const char* time;
        const char* distance;
        const char* frame;
    } cases[] = {
        {1084, kOutAux1Delay, 0, true, 1083, 1085, "0.5ms", "0.2m", "(01$007023001)"},
        {1086, kOutAux1Delay, 0, true, 1083, 1085, "0.5ms", "0.2m", "(01$007023001)"},
        {1086, kOutAux1Delay, 0, false, 1083, 1085, "0.0ms", "0.0m", "(01$007023000)"},
        {1088, kOutAux2Delay, 99, true, 1087, 1089, "50.0ms", "17.0m", "(01$007025100)"},
        {1090, kOutAux2Delay, 100, true, 1087, 1089, "50.0ms", "17.0m", "(01$007025100)"},
        {1090, kOutAux2Delay, 2, false, 1087, 1089, "0.5ms", "0.2m", "(01$007025001)"},
    };
    for (const auto& c : cases) {
        // The exact comparison below also depends on load leaving the frame list empty, since this
        // loop does not clear it.
        load({{c.offset, c.start}});
        c.up ? up(c.arrows) : down(c.arrows);
        EXPECT_EQ(text(c.timeEdit), c.time) << c.arrows << " from " << c.start;
        EXPECT_EQ(text(c.distanceEdit), c.distance) << c.arrows << " from " << c.start;
        EXPECT_EQ(sink.frames, Frames{c.frame}) << c.arrows << " from " << c.start;
    }
}

// These two settings use short commands in place of the numbered parameter frames. The lock has a
// separate letter for on and off and carries no value; the contrast appends its digit.
TEST_F(OutputPageTest, PanelLockAndContrastSendTheirCommandsAtEveryPress) {
    load({{kHdrPanelLock, 0}, {kHdrDisplayContrast, 2}});
    // The second press in each direction changes nothing in the image but must still send, hence
    // two equal frames per direction. The trailing space in "ON " is part of the expected text.
    up(1080);
    EXPECT_EQ(text(1079), "ON ");
    up(1080);
    down(1080);
    EXPECT_EQ(text(1079), "OFF");
    down(1080);
    EXPECT_EQ(console.image[kHdrPanelLock], 0);
    EXPECT_EQ(sink.frames, (Frames{"(01CD)", "(01CD)", "(01CE)", "(01CE)"}));

    sink.frames.clear();
    up(1082);
    up(1082);
    EXPECT_EQ(text(1081), "3");
    EXPECT_EQ(console.image[kHdrDisplayContrast], 3);
    // From 3, four presses give 2, 1, 0 and 0 again. With the two upward presses, the second of
    // which repeats 3, that makes six frames.
    for (int i = 0; i < 4; ++i) {
        down(1082);
    }
    EXPECT_EQ(text(1081), "0");
    EXPECT_EQ(sink.frames, (Frames{"(01T3)", "(01T3)", "(01T2)", "(01T1)", "(01T0)", "(01T0)"}));
}

// A code of 2 comes only from a file or the device: the arrow decides, not the stored code.
TEST_F(OutputPageTest, TwoStateControlsFollowTheArrowFromAnyStoredCode) {
    // Plain stepping would turn a stored 2 into 1 on a down press. The expected 0 shows that the
    // direction alone picks the result.
    const pagetest::SpinCase cases[] = {
        {1080, 1079, kHdrPanelLock, 2, true, 1, "ON ", "(01CD)"},
        {1080, 1079, kHdrPanelLock, 2, false, 0, "OFF", "(01CE)"},
        {1194, 1190, kOutBassPhase, 2, true, 1, "Reverse", "(01$007012001)"},
        {1194, 1190, kOutBassPhase, 2, false, 0, "Normal", "(01$007012000)"},
    };
    expectSpins(cases);
}

// The three bands come from different equalisers, so the test covers the wiring of each. Index 68
// reads 950.00Hz and 69 reads 1.00KHz, which crosses the change of unit in one step.
TEST_F(OutputPageTest, EveryEqualiserSwitchesToKilohertzAndReachesQZero) {
    for (const Band& b : {kRoom1, kCentre2, kBass2}) {
        load({{b.offset + kBandFreq, 68}, {b.offset + kBandQ, 1}});
        EXPECT_EQ(text(b.freqEdit), "950.00Hz");
        up(b.freqArrows);
        EXPECT_EQ(text(b.freqEdit), "1.00KHz");
        // The first press takes Q from 1 to 0 and the second finds it at the bound. Together with
        // the frequency step this gives three frames, the last two identical.
        down(b.qArrows);
        down(b.qArrows);
        EXPECT_EQ(text(b.qEdit), "0.31");
        EXPECT_EQ(console.image[b.offset + kBandQ], 0);
        ASSERT_EQ(sink.frames.size(), 3u);
        EXPECT_EQ(sink.frames[1], sink.frames[2]) << "sent again at index 0";
    }
    // A band frame carries the whole band in three-digit fields: here type 001, frequency 069,
    // gain 024 and Q 000. The band is kBass2, the last one in the loop.
    EXPECT_EQ(sink.frames.back(), "(01$008501001069024000)");

    // Index 121 is the top frequency. The first press reaches it from 120 and the second stays
    // there, so both frames carry 121.
    load({{kCentre1.offset + kBandFreq, 120}});
    up(kCentre1.freqArrows);
    up(kCentre1.freqArrows);
    EXPECT_EQ(text(kCentre1.freqEdit), "20.00KHz");
    EXPECT_EQ(sink.frames, (Frames{"(01$008400001121024046)", "(01$008400001121024046)"}));
}

// The gain fader moves in whole decibels, two codes apart, so code 47 has no position of its own
// and shares the top one with 48. The first key press moves nothing, yet stores and sends 48
// because that is what the position stands for. The second press finds image and fader in
// agreement and sends nothing.
TEST_F(OutputPageTest, OddGainCodeIsStoredEvenOnTheFirstNotification) {
    load({{kCentre1.offset + kBandGain, 47}});
    EXPECT_EQ(control<QSlider>(kCentre1.gainSlider)->value(), 0); // +11.5 dB shows at the top
    key(kCentre1.gainSlider, Qt::Key_Up);                         // no movement
    EXPECT_EQ(console.image[kCentre1.offset + kBandGain], 48);
    EXPECT_EQ(text(kCentre1.gainEdit), "12");
    key(kCentre1.gainSlider, Qt::Key_Up);
    EXPECT_EQ(sink.frames, Frames{"(01$008400001069048046)"});
}

TEST_F(OutputPageTest, RestrictedEditingLocksOnlyNotchGainsAndLeavesTheArrowsFree) {
    // One band each of type 5 (notch), 0 (byPass) and 2 (bandpass), to show that under restriction
    // the gain depends on the type while type, frequency and Q are locked regardless.
    load({{kHdrFullFunction, 0},
          {kRoom1.offset + kBandType, 5},
          {kRoom2.offset + kBandType, 0},
          {kRoom3.offset + kBandType, 2}});
    console.image.set(kHdrPanelLock, 1); // behind the page: restricted editing refills nothing
    page->EditRestriction();
    for (const auto& [b, gain] :
         {std::pair{kRoom1, false}, std::pair{kRoom2, true}, std::pair{kRoom3, true}}) {
        EXPECT_EQ(control(b.gainSlider)->isEnabled(), gain) << b.gainSlider;
        EXPECT_EQ(control(b.gainEdit)->isEnabled(), gain) << b.gainEdit;
        for (int locked : {b.typeButton, b.freqEdit, b.qEdit}) {
            EXPECT_FALSE(control(locked)->isEnabled()) << locked;
        }
    }
    // A level fader and the arrows for panel lock, high-pass and delay: restriction must reach no
    // further than the bands.
    for (int free : {1179, 1080, 1195, 1084}) {
        EXPECT_TRUE(control(free)->isEnabled()) << free;
    }
    // The image already holds 1, so the old text proves that the page was not refilled.
    EXPECT_EQ(text(1079), "OFF");

    // The boxes are locked but their arrows still edit. Frequency goes from 69 to 70, then Q from
    // 46 to 45; the second frame repeats 070 because it sends the whole band.
    up(kRoom1.freqArrows);
    down(kRoom1.qArrows);
    EXPECT_EQ(text(kRoom1.freqEdit), "1.06KHz");
    EXPECT_EQ(text(kRoom1.qEdit), "4.09");
    EXPECT_EQ(sink.frames, (Frames{"(01$008300005070024046)", "(01$008300005070024045)"}));

    console.image.set(kHdrFullFunction, 1);
    page->EditRestriction(); // full-function editing refills the page
    EXPECT_EQ(text(1079), "ON ");
    EXPECT_TRUE(control(kRoom2.typeButton)->isEnabled());
    EXPECT_FALSE(control(kRoom2.gainSlider)->isEnabled()) << "byPass has no gain by its type";
}

// Control 1012 is not visible, yet its text must follow kFxMode whenever the page is refilled.
TEST_F(OutputPageTest, RefreshFillsTheHiddenEffectModeText) {
    EXPECT_EQ(text(1012), "甜美");
    load({{kFxMode, 2}});
    EXPECT_EQ(text(1012), "激情");
    EXPECT_FALSE(control(1012)->isVisible());
    EXPECT_FALSE(control(1078)->isVisible());
}

TEST_F(OutputPageTest, CrossoverOverlayIsRedrawnBeforeTheFilterFrame) {
    ResponseGraph* graph = page->graph();
    // Redrawn explicitly so that the back buffer shows the current image before its pixels are
    // examined.
    page->redrawGraph();
    EXPECT_TRUE(pagetest::hasColour(graph->backBuffer(), kOverlayColour)) << "low-pass at 80 Hz";

    load({{kOutBassHighPass, 0}, {kOutBassLowPass, 122}}); // 122 only comes from a file
    page->redrawGraph();
    EXPECT_FALSE(pagetest::hasColour(graph->backBuffer(), kOverlayColour)) << "both filters off";

    std::vector<bool> overlayAtSend;
    // Runs inside each write and samples the graph at that moment. Checking after the press could
    // not tell whether the redraw came before or after the frame.
    sink.onWrite = [&] {
        overlayAtSend.push_back(pagetest::hasColour(graph->backBuffer(), kOverlayColour));
    };
    // High-pass goes from 0 to 1 and the overlay appears. Back at 0, with low-pass still at 122,
    // both filters are off and it vanishes. Low-pass then drops to 121 and brings it back, giving
    // true, false, true.
    up(1195);   // high-pass on
    down(1195); // and off again
    down(1196); // low-pass from "off" to 121
    EXPECT_EQ(overlayAtSend, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(sink.frames, (Frames{"(01$007010001)", "(01$007010000)", "(01$007011121)"}));
}

TEST_F(OutputPageTest, MouseMovesDoNotRepaintTheGraph) {
    page->redrawGraph();
    // A deep copy, so later painting in the graph's buffer cannot alter the picture compared
    // against.
    const QImage before = page->graph()->backBuffer().copy();
    // Changed behind the page: without a pending difference, a repaint would produce the same
    // picture and go unnoticed.
    console.image.set(kRoom1.offset + kBandGain, 48);
    for (const QPoint at : {QPoint(100, 100), QPoint(700, 400)}) {
        QMouseEvent move(QEvent::MouseMove, at, page->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(page, &move);
    }
    // Lets any update posted by the mouse moves run before the comparison.
    QApplication::processEvents();
    EXPECT_EQ(page->graph()->backBuffer(), before);
}

using OutputPageLayoutTest = pagetest::PageInLanguage<COutputPage>;

// Runs once per language, first with the initial values and then with values chosen for long
// texts, such as 335.0Hz, 950.00Hz and 20.00KHz. The page size must stay the same with them.
TEST_P(OutputPageLayoutTest, FitsWithTheWidestTexts) {
    pagetest::expectReadableLayout(page);
    load({{kHdrPanelLock, 1},
          {kOutAux1Delay, 100},
          {kOutBassPhase, 1},
          {kOutBassHighPass, 25},
          {kOutBassLowPass, 50},
          {kOutAutoAttenuation, 4},
          {kRoom1.offset + kBandFreq, 121},
          {kRoom2.offset + kBandFreq, 68},
          {kRoom2.offset + kBandType, 2},
          {kRoom3.offset + kBandType, 3},
          {kCentre2.offset + kBandFreq, 110},
          {kCentre2.offset + kBandQ, 72},
          {kBass2.offset + kBandGain, 0}});
    pagetest::expectReadableLayout(page);
    EXPECT_EQ(page->size(), QSize(1010, 592));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, OutputPageLayoutTest, pagetest::bothLanguages(),
                         pagetest::languageName);

#ifdef __unix__
// The window linked to the processor simulator over a pseudo-terminal: edits on the music and
// output pages reach the processor's image.
TEST(PagesLinkTest, LevelBandAndPanelLockReachTheProcessor) {
    // Started before the port is built because the port directory needs the simulator's device
    // path. The simulator, console, dialogs and port are declared ahead of the window, so they are
    // destroyed after it.
    PtySimulator sim;
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    ConsoleState console;
    fakes::FakeDialogs dialogs;
    CSerialPort port(nullptr,
                     PortDirectory({sim.devicePath()}, PortDirectory::SystemPorts::Exclude));
    const auto window = testkit::buildOn(console, port, dialogs, testkit::Framing::ViewAlone);
    CMivoView& view = window->view();
    // Frames travel asynchronously, so the processor's image is polled for up to three seconds
    // while Qt events keep running. It returns as soon as the value matches.
    const auto reaches = [&](std::size_t offset, int value) {
        return QTest::qWaitFor([&] { return sim.image()[offset] == value; }, 3000);
    };

    QTest::mouseClick(view.commandButton(1203), Qt::LeftButton); // read from the device
    // An assertion that ends the test here, since the edits below mean nothing until the link is
    // ready.
    ASSERT_TRUE(QTest::qWaitFor([&] { return console.linkReady; }, 5000));

    view.SelectPage(CMivoView::MusicPage);
    ParameterPage* music = view.page(CMivoView::MusicPage);
    auto* subwoofer = music->findChild<QSlider*>("1005");
    subwoofer->setFocus();
    QTest::keyClick(subwoofer, Qt::Key_Down);
    EXPECT_TRUE(reaches(kMusSubwoofer, 49));
    const std::size_t freq = band(kMusEq, 1) + kBandFreq;
    // Computed before the click, because the click itself changes the console image.
    const int next = console.image[freq] + 1;
    QTest::mouseClick(music->findChild<SpinArrows*>("1127")->upButton(), Qt::LeftButton);
    EXPECT_TRUE(reaches(freq, next));

    view.SelectPage(CMivoView::OutputPage);
    ParameterPage* output = view.page(CMivoView::OutputPage);
    QTest::mouseClick(output->findChild<SpinArrows*>("1080")->upButton(), Qt::LeftButton);
    EXPECT_TRUE(reaches(kHdrPanelLock, 1));
    EXPECT_EQ(sim.recentFrames().back(), "(01CD)");
}
#endif

} // namespace
} // namespace mivo
