/*
 * Drives the microphone page through its real controls and checks three things after each action:
 * the byte in the console's image, the text shown, and the exact frames handed to a recording
 * sink. Controls are found by number. A case usually starts with load, which sets the given bytes,
 * refreshes the page and empties the sink, while bytes it does not name keep their values from
 * earlier steps. The last test, on Unix only, replaces the sink with a real port linked to a
 * simulated processor and waits for the changes to arrive in its image.
 */
#include "ConsoleFixture.h"
#include "FakeDialogs.h"
#include "PageTestKit.h"
#include "pages/CMicPage.h"
#include "pages/ResponseGraph.h"
#ifdef __unix__
#include "serial/CSerialPort.h"
#include "sim/PtySimulator.h"
#endif

#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <functional>
#include <tuple>

namespace mivo {
namespace {

using namespace layout;
using MicPageTest = pagetest::PageFixture<CMicPage>;
using Frames = std::vector<std::string>;

// Offset in the image of one byte of equalizer band b, counted from 0. Band 1 is the hidden twin
// of band 0, so the next visible band is 2.
std::size_t bandByte(std::size_t b, std::size_t byte) {
    return band(kMicEq, b) + byte;
}
// The same for the tone records. In the frames they follow the seven equalizer bands: band 0 is
// sent as 100, tone 0 as 107.
std::size_t toneByte(std::size_t t, std::size_t byte) {
    return band(kMicTone, t) + byte;
}

TEST_F(MicPageTest, LevelFadersSendTheirOwnFrames) {
    const struct {
        int slider, edit;
        std::size_t offset;
        const char* frame;
    } faders[] = {
        {1094, 1093, kMicMainLevel, "(01$005000039)"},
        {1096, 1095, kMicToLeftRight, "(01$005009039)"},
        {1098, 1097, kMicToCenter, "(01$005010039)"},
        {1100, 1099, kMicToAux1, "(01$005011039)"},
        {1102, 1101, kMicToAux2, "(01$005012039)"},
        {1157, 1156, kMicInputGain, "(01$005004039)"},
    };
    // Each fader starts at 40 and goes one step down, so the frame ends in 039. Comparing the
    // whole list shows that no other fader sent anything along with it.
    for (const auto& f : faders) {
        load({{f.offset, 40}});
        EXPECT_EQ(text(f.edit), "40");
        key(f.slider, Qt::Key_Down);
        EXPECT_EQ(console.image[f.offset], 39) << f.slider;
        EXPECT_EQ(text(f.edit), "39") << f.slider;
        EXPECT_EQ(sink.frames, Frames{f.frame}) << f.slider;
    }
}

TEST_F(MicPageTest, MainLevelMayReachTheMaximumButNotPassIt) {
    load({{kMicMainLevel, 28}, {kMicMaxLevel, 29}});
    key(1094, Qt::Key_Up);
    EXPECT_EQ(console.image[kMicMainLevel], 29);
    // The level already equals the maximum of 29, so this press changes nothing and adds no frame.
    // The slider runs opposite to the value, 50 - 29 = 21, and has to be put back there.
    key(1094, Qt::Key_Up);
    EXPECT_EQ(console.image[kMicMainLevel], 29);
    EXPECT_EQ(control<QSlider>(1094)->value(), 21) << "the thumb goes back";
    EXPECT_EQ(text(1093), "29");
    EXPECT_EQ(sink.frames, Frames{"(01$005000029)"});
}

TEST_F(MicPageTest, LoweringTheMaximumDragsTheMainLevelAndSendsItAfter) {
    load({{kMicMainLevel, 30}, {kMicMaxLevel, 30}});
    down(1164);
    EXPECT_EQ(console.image[kMicMaxLevel], 29);
    EXPECT_EQ(text(1162), "29");
    EXPECT_EQ(console.image[kMicMainLevel], 29);
    EXPECT_EQ(text(1093), "29");
    EXPECT_EQ(control<QSlider>(1094)->value(), 21);
    // The maximum goes out first and the level it dragged down second; the list compares the order
    // too.
    EXPECT_EQ(sink.frames, (Frames{"(01$005001029)", "(01$005000029)"}));

    load({{kMicMaxLevel, 0}, {kMicMainLevel, 0}});
    down(1164);
    // 50 is the top of the range, so the press that follows leaves the value alone and still sends
    // it, as 050.
    load({{kMicMaxLevel, 50}});
    up(1164);
    EXPECT_EQ(sink.frames, Frames{"(01$005001050)"}) << "sent at either limit";
}

TEST_F(MicPageTest, ParameterSpinnersShowTheirTextsAndSendAtEveryPress) {
    // A row gives the arrows, the text box, the byte, its start value, whether the press is up,
    // then the expected value, text and frame. A limiter value below 25 reads as value - 18, so 24
    // is "6dBV" and 0 is "-18dBV", while 25 is "OFF". A press at a limit sends the unchanged value
    // again. The feedback mode is padded with spaces in its frame, not with zeros.
    const pagetest::SpinCase cases[] = {
        {1165, 1170, kMicExciter, 0, true, 1, " ON", "(01$005005001)"},
        {1165, 1170, kMicExciter, 1, true, 1, " ON", "(01$005005001)"},
        {1165, 1170, kMicExciter, 1, false, 0, "OFF", "(01$005005000)"},
        {1165, 1170, kMicExciter, 2, false, 1, "OFF", "(01$005005001)"}, // text follows the press
        {1166, 1171, kMicNoiseGate, 0, false, 0, "OFF", "(01$005006000)"},
        {1168, 1173, kMicAutoGain, 0, true, 1, " ON", "(01$005007001)"},
        {1167, 1172, kMicLimiter, 24, true, 25, "OFF", "(01$005008025)"},
        {1167, 1172, kMicLimiter, 25, true, 25, "OFF", "(01$005008025)"},
        {1167, 1172, kMicLimiter, 25, false, 24, "6dBV", "(01$005008024)"},
        {1167, 1172, kMicLimiter, 0, false, 0, "-18dBV", "(01$005008000)"},
        {1176, 1175, kMicFeedbackMode, 1, true, 2, "FB.EX2", "(01$003000  2)"},
        {1176, 1175, kMicFeedbackMode, 3, true, 3, "FB.EX3", "(01$003000  3)"},
        {1176, 1175, kMicFeedbackMode, 0, false, 0, "FB.EX0", "(01$003000  0)"},
    };
    expectSpins(cases);
    EXPECT_EQ(console.image[kMicMaxLevel], 50);

    // The group link is shown but cannot be changed here.
    EXPECT_EQ(text(1174), " ON");
    // Both halves are checked: the box takes no typing and its arrows take no press.
    EXPECT_TRUE(control<QLineEdit>(1174)->isReadOnly());
    EXPECT_FALSE(control(1169)->isEnabled());
}

// The first band and the input gain carry their values to the hidden second group while the
// link is on; only the visible control's frame goes out.
TEST_F(MicPageTest, GroupLinkCopiesTheFirstBandIntoItsHiddenTwin) {
    // Different ways to change the first band, each of which must keep the twin in step. For the
    // typed frequency, selecting all makes the keys replace the old text, and Return commits it.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"gain fader", [this] { key(1110, Qt::Key_Up); }},
        {"type button", [this] { QTest::mouseClick(control<QPushButton>(1116), Qt::LeftButton); }},
        {"frequency arrows", [this] { up(1113); }},
        {"Q arrows", [this] { down(1114); }},
        {"frequency commit",
         [this] {
             auto* box = control<QLineEdit>(1158);
             box->setFocus();
             box->selectAll();
             QTest::keyClicks(box, "2k");
             QTest::keyClick(box, Qt::Key_Return);
         }},
    };
    // Written to the second band before every edit. With the link on it must be overwritten by the
    // first band; with the link off it must survive as it is.
    const EqBand twin = {4, 20, 10, 5};
    for (const int link : {1, 0}) {
        for (const auto& [name, edit] : edits) {
            // Comes before load, whose refresh then shows the twin's values in the hidden
            // controls.
            console.image.setBandAt(band(kMicEq, 1), twin);
            load({{kMicGroupLink, link}});
            edit();
            const EqBand first = console.image.bandAt(band(kMicEq, 0));
            const EqBand second = console.image.bandAt(band(kMicEq, 1));
            const EqBand expected = link != 0 ? first : twin;
            EXPECT_EQ(std::tie(second.type, second.freq, second.gain, second.q),
                      std::tie(expected.type, expected.freq, expected.gain, expected.q))
                << name << ", link " << link;
            ASSERT_EQ(sink.frames.size(), 1u) << name;
            // The first ten characters end in the record number: 100 is the first band, and a
            // frame for the twin would read 101.
            EXPECT_EQ(sink.frames[0].substr(0, 10), "(01$008100") << name;
        }
    }
    // The hidden controls show the copy.
    load({{kMicGroupLink, 1}});
    key(1110, Qt::Key_Up);
    EXPECT_EQ(text(1109), text(1108));
    EXPECT_EQ(text(1160), text(1158));
}

TEST_F(MicPageTest, GroupLinkCopiesTheInputGainAndTheTwinsMirrorBack) {
    // The two gains start apart, at 30 and 10, so the 29 found in the second can only be a copy of
    // the new value.
    load({{kMicGroupLink, 1}, {kMicInputGain, 30}, {kMicInputGainB, 10}});
    key(1157, Qt::Key_Down);
    EXPECT_EQ(console.image[kMicInputGainB], 29);
    EXPECT_EQ(text(1154), "29");
    EXPECT_EQ(sink.frames, Frames{"(01$005004029)"});

    // The hidden twins copy the other way and send their own frames.
    sink.frames.clear();
    // A hidden slider is moved by setting its value, as no key press would reach it in use. Its
    // scale is reversed, 50 - 45 = 5.
    control<QSlider>(1155)->setValue(45); // value 5
    EXPECT_EQ(console.image[kMicInputGain], 5);
    EXPECT_EQ(text(1156), "5");
    EXPECT_EQ(control<QSlider>(1157)->value(), 45);
    EXPECT_EQ(sink.frames, Frames{"(01$005003005)"});
    sink.frames.clear();
    // The arrows are hidden as well, so their signal is emitted directly. The frequency steps from
    // 69 to 70 in both bands, and the frame carries record 101, the twin's own.
    emit control<SpinArrows>(1112)->stepped(SpinArrows::kUp);
    EXPECT_EQ(console.image[bandByte(0, kBandFreq)], 70);
    EXPECT_EQ(text(1158), "1.06KHz");
    EXPECT_EQ(sink.frames, Frames{"(01$008101001070024046)"});

    load({{kMicGroupLink, 0}, {kMicInputGainB, 10}});
    key(1157, Qt::Key_Down);
    EXPECT_EQ(console.image[kMicInputGainB], 10);
}

TEST_F(MicPageTest, BandArrowsTextsAndQMinimaDifferByBand) {
    // Without the link the first band keeps the one-decimal text of its arrows (1250 Hz reads
    // 1.3 with the single-precision factor); with it the refresh of the pair rewrites it.
    load({{kMicGroupLink, 0}, {bandByte(0, kBandFreq), 72}, {bandByte(2, kBandFreq), 72}});
    up(1113);
    EXPECT_EQ(text(1158), "1.3KHz");
    up(1120);
    EXPECT_EQ(text(1122), "1.25KHz");
    load({{kMicGroupLink, 1}, {bandByte(0, kBandFreq), 72}});
    up(1113);
    EXPECT_EQ(text(1158), "1.25KHz");

    // Only type and Q are set here; both frequencies are still at 73 from the presses above, which
    // is why the frames carry 073. The first band's Q stops at 1, shown as 0.32, while the third
    // band's goes on down to 0, shown as 0.31.
    load({{bandByte(0, kBandQ), 1}, {bandByte(2, kBandType), 1}, {bandByte(2, kBandQ), 1}});
    down(1114);
    down(1121);
    EXPECT_EQ(text(1159), "0.32");
    EXPECT_EQ(text(1123), "0.31");
    EXPECT_EQ(sink.frames, (Frames{"(01$008100001073024001)", "(01$008102001073024000)"}));

    // A typed frequency is committed with two decimals.
    auto* box = control<QLineEdit>(1129);
    // "15" lies below the scale and is raised to its lowest frequency, index 1 at 20 Hz. Tab
    // commits by taking the focus out of the box.
    for (const auto& [typed, index, shown] : std::vector<std::tuple<const char*, int, const char*>>{
             {"1k", 69, "1.00KHz"}, {"15", 1, "20.00Hz"}}) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(console.image[bandByte(3, kBandFreq)], index) << typed;
        EXPECT_EQ(box->text(), shown) << typed;
    }
}

TEST_F(MicPageTest, ToneArrowsWorkAndSendWhileTheExtensionLocksTheBoxes) {
    console.extensionEnabled = false;
    // Nothing is changed in the image; the call is there for its refresh, which applies the
    // extension flag to the boxes.
    load({});
    const int toneEdits[] = {1163, 1178, 1180, 1182, 1184, 1186};
    for (int id : toneEdits) {
        EXPECT_FALSE(control(id)->isEnabled()) << id;
    }
    // Brings the graph up to date first, so that any difference found later comes from the
    // presses. The copy is needed because the buffer is painted over.
    page->redrawGraph();
    const QImage before = page->graph()->backBuffer().copy();
    up(1187);   // high-pass 20 Hz -> 21.2 Hz
    up(1183);   // bass +1 dB
    down(1179); // treble -1 dB
    up(1177);   // low-pass already at 20 kHz: sent again
    EXPECT_EQ(text(1186), "21.20Hz");
    EXPECT_EQ(text(1182), "1dB");
    EXPECT_EQ(text(1178), "-1dB");
    EXPECT_EQ(text(1163), "20.00KHz");
    // After the record number come type, frequency, gain and Q, three digits each. One decibel is
    // two gain steps around 24, so bass +1 dB is sent as 026 and treble -1 dB as 022.
    EXPECT_EQ(sink.frames, (Frames{"(01$008107004002004046)", "(01$008108004037026046)",
                                   "(01$008109003101022046)", "(01$008110003121004046)"}));
    EXPECT_NE(page->graph()->backBuffer(), before);

    console.extensionEnabled = true;
    // The flag alone changes nothing on screen; the boxes are unlocked by this refresh.
    page->PageRefresh();
    for (int id : toneEdits) {
        EXPECT_TRUE(control(id)->isEnabled()) << id;
    }
}

TEST_F(MicPageTest, ToneGainsStepInWholeDecibelsWithinTheirBounds) {
    // Gain runs from 0 to 48 with 24 as 0 dB, and a press moves it by 2. From 2 a press down
    // reaches 0, but from 1 it would pass the bound, so the value stays at 1 and is shown as
    // "-12dB". The value is sent even when it did not move.
    const struct {
        int arrows, edit;
        std::size_t tone;
        int start;
        bool up;
        int code;
        const char* text;
    } cases[] = {{1183, 1182, 1, 48, true, 48, "12dB"},
                 {1183, 1182, 1, 2, false, 0, "-12dB"},
                 {1179, 1178, 2, 1, false, 1, "-12dB"},
                 {1179, 1178, 2, 24, true, 26, "1dB"}};
    for (const auto& c : cases) {
        load({{toneByte(c.tone, kBandGain), c.start}});
        c.up ? up(c.arrows) : down(c.arrows);
        EXPECT_EQ(console.image[toneByte(c.tone, kBandGain)], c.code) << c.arrows << c.start;
        EXPECT_EQ(text(c.edit), c.text) << c.arrows << " from " << c.start;
        EXPECT_EQ(sink.frames.size(), 1u);
    }
}

TEST_F(MicPageTest, RestrictedEditingLocksOnlyANotchGain) {
    // Full function is off and four visible bands get different types, because the lock on a gain
    // depends on the type: here type 5 locks it, while 0, 1 and 2 leave it free.
    load({{kHdrFullFunction, 0},
          {bandByte(0, kBandType), 2},
          {bandByte(2, kBandType), 5},
          {bandByte(3, kBandType), 0},
          {bandByte(4, kBandType), 1}});
    page->EditRestriction();
    const struct {
        int gainSlider, gainEdit;
        bool enabled;
    } gains[] = {{1110, 1108, true}, {1119, 1118, false}, {1126, 1125, true}, {1133, 1132, true}};
    for (const auto& g : gains) {
        EXPECT_EQ(control(g.gainSlider)->isEnabled(), g.enabled) << g.gainSlider;
        EXPECT_EQ(control(g.gainEdit)->isEnabled(), g.enabled) << g.gainEdit;
    }
    // The type buttons and the typed boxes for frequency and Q are closed, while the arrows beside
    // those boxes, checked next, stay usable.
    for (int locked : {1116, 1124, 1131, 1138, 1143, 1152, 1158, 1122, 1150, 1159, 1123, 1151}) {
        EXPECT_FALSE(control(locked)->isEnabled()) << locked;
    }
    for (int free : {1113, 1114, 1120, 1121, 1186, 1163, 1094, 1164}) {
        EXPECT_TRUE(control(free)->isEnabled()) << free;
    }

    // The link's refresh of the first band keeps the restriction, with the type's rule on top.
    load({{kHdrFullFunction, 0}, {kMicGroupLink, 1}, {bandByte(0, kBandType), 1}});
    page->EditRestriction();
    // With the link on, a Q step refreshes the first band's controls, and that refresh could
    // enable them again; the checks below make sure it does not.
    up(1114);
    EXPECT_FALSE(control(1116)->isEnabled());
    EXPECT_FALSE(control(1158)->isEnabled());
    EXPECT_TRUE(control(1110)->isEnabled());
}

TEST_F(MicPageTest, MouseMovesOverCaptionsAndTheGraphRepaintIt) {
    QLabel* caption = nullptr;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        // The label is found by its Chinese text, so the page has to be built without the English
        // catalogue.
        if (label->text() == QString::fromUtf8("话筒限幅")) {
            caption = label;
        }
    }
    ASSERT_NE(caption, nullptr);
    // One point on a caption and one on the graph, both in page coordinates.
    for (const QPoint at : {caption->geometry().center(), QPoint(300, 100)}) {
        page->redrawGraph();
        const QImage before = page->graph()->backBuffer().copy();
        const std::size_t gain = bandByte(3, kBandGain);
        // Flipping between the two ends of the gain range makes sure the curve really changes on
        // each pass. The page is not told, so only a repaint caused by the mouse move can show it.
        console.image.set(gain, console.image[gain] == 48 ? 0 : 48); // behind the page's back
        // Through the window, so that the move reaches whatever lies under the pointer.
        QTest::mouseMove(view.windowHandle(), page->mapTo(&view, at));
        // Delivers the move before the buffer is compared.
        QApplication::processEvents();
        EXPECT_NE(page->graph()->backBuffer(), before) << at.x() << "," << at.y();
    }
}

using MicPageLayoutTest = pagetest::PageInLanguage<CMicPage>;

TEST_P(MicPageLayoutTest, FitsWithTheWidestTextsAndHidesTheSecondGroup) {
    // Checked once with the starting values and again after the load below, whose values are
    // picked for long texts: limiter 0 reads "-18dBV", frequency 121 reads "20.00KHz" and a tone
    // gain of 0 reads "-12dB".
    pagetest::expectReadableLayout(page);
    load({{kMicLimiter, 0},
          {bandByte(2, kBandFreq), 68},
          {bandByte(3, kBandType), 2},
          {bandByte(4, kBandFreq), 121},
          {bandByte(5, kBandQ), 72},
          {bandByte(6, kBandGain), 0},
          {toneByte(1, kBandFreq), 68},
          {toneByte(1, kBandGain), 0},
          {toneByte(0, kBandFreq), 121}});
    pagetest::expectReadableLayout(page);
    EXPECT_EQ(page->size(), QSize(1008, 592));
    for (int hidden : {1117, 1111, 1109, 1160, 1112, 1161, 1115, 1155, 1154}) {
        // isHidden() tells a control that was hidden itself from one that is merely not on screen
        // because its parent is not shown.
        EXPECT_TRUE(control(hidden)->isHidden()) << hidden;
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, MicPageLayoutTest, pagetest::bothLanguages(),
                         pagetest::languageName);

#ifdef __unix__
// The effect and microphone pages in the whole window, linked to the processor simulator over a
// pseudo-terminal: what the controls change reaches the processor's image.
TEST(PagesAgainstTheSimulator, FaderAndBandChangesReachTheProcessor) {
    // The simulator starts from the default image with full function on, and the console takes
    // over these values with its first read.
    ParameterImage device;
    device.ResetToDefaults();
    device.set(kHdrFullFunction, 1);
    PtySimulator::Options options;
    options.image = device;
    PtySimulator sim(options);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    ConsoleState console;
    fakes::FakeDialogs dialogs;
    CSerialPort port(nullptr,
                     PortDirectory({sim.devicePath()}, PortDirectory::SystemPorts::Exclude));
    const auto window = testkit::buildOn(console, port, dialogs, testkit::Framing::ViewAlone);
    CMivoView* view = &window->view();
    view->show();
    QTest::mouseClick(view->commandButton(1203), Qt::LeftButton);
    // The box marks the end of the read. It would also appear after a failure, so linkReady is
    // asserted before any control is used.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.shown.empty(); }, 5000));
    ASSERT_TRUE(console.linkReady);
    // A frame crosses the pseudo-terminal some time after the click, so the simulator's image is
    // polled for up to two seconds while events are processed.
    const auto reaches = [&](std::size_t offset, int value) {
        return QTest::qWaitFor([&] { return sim.image()[offset] == value; }, 2000);
    };

    ParameterPage* effect = view->page(CMivoView::EffectPage);
    // Controls carry their number as object name, which is how they are found within a page.
    auto* send = effect->findChild<QSlider*>("1096");
    send->setFocus();
    QTest::keyClick(send, Qt::Key_Down);
    EXPECT_TRUE(reaches(ParameterImage::fxSendField(fx::kToLeftRight), 49));
    QTest::mouseClick(effect->findChild<QPushButton*>("1085"), Qt::LeftButton); // Lo-shelf
    EXPECT_TRUE(reaches(band(kFxRecordBase + fx::kEq, 0) + kBandType, 5));

    // The page is brought to the front before its controls are used, since a widget on a hidden
    // page cannot hold the keyboard focus.
    view->SelectPage(CMivoView::MicPage);
    ParameterPage* mic = view->page(CMivoView::MicPage);
    auto* main = mic->findChild<QSlider*>("1094");
    main->setFocus();
    QTest::keyClick(main, Qt::Key_Down);
    EXPECT_TRUE(reaches(kMicMainLevel, 38));
    QTest::mouseClick(mic->findChild<SpinArrows*>("1113")->upButton(), Qt::LeftButton);
    EXPECT_TRUE(reaches(bandByte(0, kBandFreq), 70));
    // The linked twin changes in the console only: it travels with the next bulk write.
    EXPECT_EQ(console.image[bandByte(1, kBandFreq)], 70);
    EXPECT_EQ(sim.image()[bandByte(1, kBandFreq)], 69);
}
#endif

} // namespace
} // namespace mivo
