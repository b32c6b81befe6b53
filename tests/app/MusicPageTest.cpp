/*
 * Tests the music page by working its faders, arrows and boxes and checking what each action
 * leaves in the console image, in the texts and in the list of sent frames. load() supplies the
 * starting bytes and a new frame list, and the presses that follow build on one another until the
 * next load. The edit restriction is a separate step: it is worked out from the image when
 * EditRestriction() is called, so tests change the bytes first. Graph tests compare the back
 * buffer with an earlier copy, here also to show that mouse moves leave it alone.
 */
#include "PageTestKit.h"
#include "pages/CMusicPage.h"
#include "pages/ResponseGraph.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

namespace mivo {
namespace {

using namespace layout;
using MusicPageTest = pagetest::PageFixture<CMusicPage>;

// The parameter hides the function of the same name, so the call needs its namespace; without it
// the name would mean the number.
std::size_t bandByte(std::size_t band, std::size_t byte) {
    return layout::band(kMusEq, band) + byte;
}

TEST_F(MusicPageTest, EachFaderSendsItsOwnFrameWhateverTheImageOrder) {
    const struct {
        int slider, edit;
        std::size_t offset;
        const char* frame;
    } faders[] = {
        {1094, 1175, kMusMainLevel, "(01$006000039)"},
        {1177, 1176, kMusToLeftRight, "(01$006007039)"},
        {1179, 1178, kMusToCenter, "(01$006008039)"},
        {1005, 1006, kMusSubwoofer, "(01$006009039)"},
        {1181, 1180, kMusToAux1, "(01$006010039)"},
        {1011, 1182, kMusToAux2, "(01$006011039)"},
        {1048, 1049, kMusInputLevel, "(01$006002039)"},
        {1050, 1051, kMusBgmLevel, "(01$006003039)"},
    };
    for (const auto& f : faders) {
        load({{f.offset, 40}});
        EXPECT_EQ(text(f.edit), "40");
        // Sliders count down from the top: level 40 sits at 50 - 40 = 10.
        EXPECT_EQ(control<QSlider>(f.slider)->value(), 10) << "the top is 50";
        key(f.slider, Qt::Key_Down);
        EXPECT_EQ(console.image[f.offset], 39) << f.slider;
        EXPECT_EQ(text(f.edit), "39") << f.slider;
        EXPECT_EQ(sink.frames, std::vector<std::string>{f.frame}) << f.slider;
    }
}

TEST_F(MusicPageTest, MainLevelStaysWithinTheMaximumWhichDragsItDown) {
    load({{kMusMainLevel, 28}, {kMusMaxLevel, 29}});
    key(1094, Qt::Key_Up); // equal to the maximum: accepted
    EXPECT_EQ(console.image[kMusMainLevel], 29);
    key(1094, Qt::Key_Up); // above it: refused, the thumb stays
    EXPECT_EQ(console.image[kMusMainLevel], 29);
    EXPECT_EQ(control<QSlider>(1094)->value(), 21);
    EXPECT_EQ(sink.frames, std::vector<std::string>{"(01$006000029)"});

    sink.frames.clear();
    // From a maximum and main level of 29, each press lowers the maximum by one and takes the main
    // level along, 28 and then 27, so two presses make four frames.
    down(1184);
    down(1184);
    EXPECT_EQ(text(1183), "27");
    EXPECT_EQ(console.image[kMusMainLevel], 27);
    EXPECT_EQ(text(1175), "27");
    EXPECT_EQ(control<QSlider>(1094)->value(), 23);
    EXPECT_EQ(sink.frames, (std::vector<std::string>{"(01$006001028)", "(01$006000028)",
                                                     "(01$006001027)", "(01$006000027)"}))
        << "the main level follows, its frame after the maximum's";

    load({{kMusMaxLevel, 0}, {kMusMainLevel, 0}});
    // The maximum cannot go below 0, but the press still sends it. The main level is already
    // within it and adds no frame.
    down(1184);
    EXPECT_EQ(sink.frames, std::vector<std::string>{"(01$006001000)"}) << "sent at the limit";
}

TEST_F(MusicPageTest, ParameterSpinnersShowTheirTextsAndSendAtEveryPress) {
    // The spare blank stands after ON on this page, and the text must match exactly. A press at a
    // bound, such as limiter 25 up, keeps the code and sends it again.
    const pagetest::SpinCase cases[] = {
        {1166, 1171, kMusNoiseGate, 0, true, 1, "ON ", "(01$006004001)"},
        {1166, 1171, kMusNoiseGate, 1, true, 1, "ON ", "(01$006004001)"},
        {1166, 1171, kMusNoiseGate, 1, false, 0, "OFF", "(01$006004000)"},
        {1168, 1173, kMusAutoGain, 0, true, 1, "ON ", "(01$006005001)"},
        {1168, 1173, kMusAutoGain, 0, false, 0, "OFF", "(01$006005000)"},
        {1167, 1172, kMusLimiter, 25, false, 24, "6dBV", "(01$006006024)"},
        {1167, 1172, kMusLimiter, 25, true, 25, "OFF", "(01$006006025)"},
        {1167, 1172, kMusLimiter, 0, false, 0, "-18dBV", "(01$006006000)"},
        {1186, 1185, kMusInputSelect, 2, true, 3, "BGM", "(01$002000003)"},
        {1186, 1185, kMusInputSelect, 0, false, 0, "AUTO", "(01$002000000)"},
        {1184, 1183, kMusMaxLevel, 50, true, 50, "50", "(01$006001050)"},
    };
    expectSpins(cases);
}

// A code of 2 comes only from a file or the device: the text follows the press.
TEST_F(MusicPageTest, SwitchTextsFollowThePressFromAnyStoredCode) {
    // From 2, a press down gives 1, which would read ON if the text came from the code, but OFF is
    // shown. A press up leaves 2 as it is and sends 002; it is not pulled back to 1.
    const pagetest::SpinCase cases[] = {
        {1166, 1171, kMusNoiseGate, 2, false, 1, "OFF", "(01$006004001)"},
        {1166, 1171, kMusNoiseGate, 2, true, 2, "ON ", "(01$006004002)"},
        {1168, 1173, kMusAutoGain, 2, false, 1, "OFF", "(01$006005001)"},
        {1168, 1173, kMusAutoGain, 2, true, 2, "ON ", "(01$006005002)"},
    };
    expectSpins(cases);
}

TEST_F(MusicPageTest, InputSelectAtItsBoundKeepsValueAndTextButStillSends) {
    load({{kMusInputSelect, 3}});
    EXPECT_EQ(text(1185), "BGM");
    control<QLineEdit>(1185)->setText("typed"); // the name is rewritten only on a change
    // At 3 the code cannot rise, so the typed text survives as proof that the box was not
    // rewritten. The press down to 2 is a change and replaces it with VOD.
    up(1186);
    EXPECT_EQ(console.image[kMusInputSelect], 3);
    EXPECT_EQ(text(1185), "typed");
    down(1186);
    EXPECT_EQ(text(1185), "VOD");
    EXPECT_EQ(sink.frames, (std::vector<std::string>{"(01$002000003)", "(01$002000002)"}));
}

TEST_F(MusicPageTest, RestrictedEditingLocksABandpassGainOnTheFirstThreeBandsOnly) {
    // Type 2 is put on band 0 and on band 3 to show the difference: under the restriction the
    // first loses its gain and the other keeps it. Type 5 on band 4 locks the gain there as well.
    load({{kHdrFullFunction, 0},
          {bandByte(0, kBandType), 2},
          {bandByte(1, kBandType), 0},
          {bandByte(3, kBandType), 2},
          {bandByte(4, kBandType), 5}});
    page->EditRestriction();
    const struct {
        int gainSlider, gainEdit;
        bool enabled;
    } gains[] = {{1119, 1118, false}, {1126, 1125, true}, {1140, 1139, true}, {1147, 1146, false}};
    for (const auto& g : gains) {
        EXPECT_EQ(control(g.gainSlider)->isEnabled(), g.enabled) << g.gainSlider;
        EXPECT_EQ(control(g.gainEdit)->isEnabled(), g.enabled) << g.gainEdit;
    }
    for (int locked : {1124, 1122, 1123, 1143, 1141, 1142}) {
        EXPECT_FALSE(control(locked)->isEnabled()) << locked;
    }
    EXPECT_TRUE(control(1094)->isEnabled()) << "levels stay editable";

    // The frame carries frequency index 033, one above the loaded state, although the box showing
    // it is disabled.
    up(1120); // the arrows still move a locked band
    EXPECT_EQ(text(1122), "125.00Hz");
    EXPECT_EQ(sink.frames, std::vector<std::string>{"(01$008200002033024046)"});

    console.image.set(kHdrFullFunction, 1);
    // Lifting the restriction takes a new call. The type button of band 3 opens, but its gain,
    // open a moment ago, now closes, because the rule for the band's type applies again.
    page->EditRestriction();
    EXPECT_TRUE(control(1143)->isEnabled());
    EXPECT_FALSE(control(1140)->isEnabled()) << "a bandpass band has no gain by its type";
}

TEST_F(MusicPageTest, BandArrowsRepaintAndReachQZeroAndKilohertz) {
    load({{bandByte(4, kBandType), 1},
          {bandByte(4, kBandGain), 48},
          {bandByte(4, kBandQ), 1},
          {bandByte(3, kBandFreq), 68}});
    page->redrawGraph();
    const QImage before = page->graph()->backBuffer().copy();
    // The first press takes Q from 1 to 0; the second finds it at the bottom and sends the same
    // frame once more.
    down(1149);
    down(1149);
    EXPECT_EQ(console.image[bandByte(4, kBandQ)], 0);
    EXPECT_EQ(text(1151), "0.31");
    EXPECT_EQ(sink.frames,
              (std::vector<std::string>{"(01$008204001089048000)", "(01$008204001089048000)"}));
    EXPECT_NE(page->graph()->backBuffer(), before) << "a band change repaints the graph";

    EXPECT_EQ(text(1141), "950.00Hz");
    // Index 68 to 69 crosses 1000 Hz, where the text changes its unit, and stepping back must
    // bring the old form again.
    up(1144);
    EXPECT_EQ(text(1141), "1.00KHz");
    down(1144);
    EXPECT_EQ(text(1141), "950.00Hz");
}

TEST_F(MusicPageTest, MouseMovesDoNotRepaintTheGraph) {
    page->redrawGraph();
    const QImage before = page->graph()->backBuffer().copy();
    console.image.set(bandByte(2, kBandGain), 48); // a change the next repaint would show
    for (const QPoint at : {QPoint(100, 100), QPoint(700, 400)}) {
        QMouseEvent move(QEvent::MouseMove, at, page->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(page, &move);
    }
    // Handles any repaint the moves may have queued; without this the comparison could pass before
    // it was painted.
    QApplication::processEvents();
    EXPECT_EQ(page->graph()->backBuffer(), before);
    // Qt gives moves without a pressed button only to widgets that track the mouse, so with
    // tracking off they do not reach the page's handler.
    EXPECT_FALSE(page->hasMouseTracking());
}

using MusicPageLayoutTest = pagetest::PageInLanguage<CMusicPage>;

TEST_P(MusicPageLayoutTest, FitsWithTheWidestTexts) {
    pagetest::expectReadableLayout(page);
    // Long texts again, now in the music page's own boxes: -18dBV, 20.00KHz, 950.00Hz and -12dB
    // among them. They are loaded after the first check so that both states are measured.
    load({{kMusLimiter, 0},
          {kMusInputSelect, 1},
          {kMusNoiseGate, 1},
          {bandByte(0, kBandFreq), 121},
          {bandByte(1, kBandFreq), 68},
          {bandByte(2, kBandType), 2},
          {bandByte(3, kBandType), 3},
          {bandByte(4, kBandQ), 72},
          {bandByte(4, kBandGain), 0}});
    pagetest::expectReadableLayout(page);
    EXPECT_EQ(page->size(), QSize(1008, 592));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, MusicPageLayoutTest, pagetest::bothLanguages(),
                         pagetest::languageName);

} // namespace
} // namespace mivo
