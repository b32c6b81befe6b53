/*
 * Drives the effect page through its controls and compares three results: the texts and positions
 * shown, the bytes in the console image, and the frames that reach the sink. A test puts bytes
 * into the image with load, which also brings the page up to date, then acts through arrow
 * presses, keys or typed text. The mode byte picks the record that is shown and edited, so many
 * tests give two records different values to tell which one was used. The suite at the end
 * measures the layout in both languages.
 */
#include "PageTestKit.h"
#include "pages/CEffectPage.h"
#include "pages/ResponseGraph.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace mivo {
namespace {

using namespace layout;
using EffectPageTest = pagetest::PageFixture<CEffectPage>;
using Frames = std::vector<std::string>;

// Gives the image offset of one byte of a mode's record. The records lie one after another, so
// mode 2 starts two record sizes past the base. The mode is not checked against the number of
// records.
constexpr std::size_t field(std::size_t mode, std::size_t recordByte) {
    return kFxRecordBase + kFxRecordSize * mode + recordByte;
}
// The bands sit inside the record from fx::kEq on; b is 0 for the first band and 1 for the second.
constexpr std::size_t bandByte(std::size_t mode, std::size_t b, std::size_t byte) {
    return field(mode, fx::kEq + kBandSize * b + byte);
}

// Reads the fixture's image before any load. Later tests lean on these defaults, such as main
// level 39 as the mark of record 0.
TEST_F(EffectPageTest, DefaultsShowModeZero) {
    const struct {
        int id;
        const char* text;
    } texts[] = {{1108, "甜美"}, {1103, "OFF"},    {1093, "39"},   {1016, "59"},
                 {1019, "58"},   {1022, "56"},     {1024, "20"},   {1095, "50"},
                 {1097, "0"},    {1099, "50"},     {1101, "50"},   {1083, "118.00Hz"},
                 {1084, "4.33"}, {1086, "3.15KH"}, {1087, "4.33"}, {1079, "0"},
                 {1080, "0"}};
    for (const auto& t : texts) {
        EXPECT_EQ(text(t.id), QString::fromUtf8(t.text)) << t.id;
    }
    EXPECT_EQ(control<QPushButton>(1085)->text(), "Lo-shelf");
    EXPECT_EQ(control<QPushButton>(1088)->text(), "Hi-shelf");
    EXPECT_FALSE(control(1084)->isEnabled()) << "a shelf has no Q";
    EXPECT_FALSE(control(1087)->isEnabled());
    // A fader counts from its top, so its position is the maximum minus the stored value: 100 - 59
    // = 41 here, and 50 - 39 = 11 for the main level.
    EXPECT_EQ(control<QSlider>(1105)->value(), 41) << "0..100 faders: the top is 100";
    EXPECT_EQ(control<QSlider>(1094)->value(), 11);
    EXPECT_EQ(control<QSlider>(1081)->value(), 12);
}

TEST_F(EffectPageTest, ModeShowsItsOwnRecordWhileTheSendsStayAndOnlyTheModeIsSent) {
    // Record 1 differs from record 0 everywhere the page reads it; its send copies differ too,
    // so a page that read them would show it.
    load({{field(1, fx::kMainLevel), 12},
          {field(1, fx::kDelay), 77},
          {field(1, fx::kExtension), 1},
          {bandByte(1, 0, kBandType), 5},
          {bandByte(1, 0, kBandFreq), 40},
          {field(1, fx::kToLeftRight), 7},
          {field(1, fx::kToAux2), 7}});
    page->redrawGraph();
    // A deep copy, so that later painting into the back buffer cannot alter the picture compared
    // below.
    const QImage before = page->graph()->backBuffer().copy();
    // Taken before the press, so the check below needs no knowledge of the fader's scale.
    const int sendPosition = control<QSlider>(1096)->value();

    up(1109);
    EXPECT_EQ(console.image[kFxMode], 1);
    EXPECT_EQ(text(1108), QString::fromUtf8("豪迈"));
    EXPECT_EQ(text(1093), "12");
    EXPECT_EQ(control<QSlider>(1094)->value(), 38);
    EXPECT_EQ(text(1016), "77");
    // ON has its trailing blank even when a mode change writes it; OFF gets one only from a press.
    EXPECT_EQ(text(1103), "ON ");
    EXPECT_EQ(control<QPushButton>(1085)->text(), "Notch");
    EXPECT_FALSE(control(1081)->isEnabled()) << "a Notch has no gain";
    EXPECT_EQ(text(1083), "190.00Hz");
    EXPECT_EQ(text(1095), "50");
    EXPECT_EQ(text(1101), "50");
    EXPECT_EQ(control<QSlider>(1096)->value(), sendPosition);
    EXPECT_NE(page->graph()->backBuffer(), before) << "the graph shows the new mode's bands";
    // One frame, ending in the new mode number: the record's own values are not sent along with
    // the mode.
    EXPECT_EQ(sink.frames, Frames{"(01$001000001)"});

    // At the top the mode stays and is sent again.
    up(1109);
    // The first press goes from 1 to 2, the second finds 2 as the highest mode and repeats its
    // frame.
    up(1109);
    EXPECT_EQ(text(1108), QString::fromUtf8("激情"));
    EXPECT_EQ(text(1093), "33");
    EXPECT_EQ(sink.frames, (Frames{"(01$001000001)", "(01$001000002)", "(01$001000002)"}));
    down(1109);
    down(1109);
    // One press more than the way from 2 to 0, so the bottom must hold as the top does.
    down(1109);
    EXPECT_EQ(text(1093), "39");
    EXPECT_EQ(sink.frames.back(), "(01$001000000)");

    // A mode from a file beyond the records shows record 0 and steps from mode 0.
    load({{kFxMode, 7}});
    EXPECT_EQ(text(1093), "39");
    up(1109);
    // The step counts from the mode shown, not the one stored: 7 is treated as 0 and becomes 1.
    EXPECT_EQ(console.image[kFxMode], 1);
}

TEST_F(EffectPageTest, ModeBoxNamesTheModeWhoseRecordIsShown) {
    // Level 17 differs from the default 39, so the text proves that record 0 was read from the
    // loaded image. The name must match that record instead of showing the bare code 7.
    load({{kFxMode, 7}, {field(0, fx::kMainLevel), 17}});
    EXPECT_EQ(text(1093), "17");
    EXPECT_EQ(text(1108), QString::fromUtf8("甜美"));
}

// In mode 1 the first five faders must write record 1 and the four sends record 0, which is why
// the two offsets swap places in the last four rows.
TEST_F(EffectPageTest, FadersWriteTheCurrentRecordButTheSendsAlwaysRecordZero) {
    const struct {
        int slider, edit;
        std::size_t written, untouched; // in mode 1
        const char* frame;
    } faders[] = {
        {1094, 1093, field(1, fx::kMainLevel), field(0, fx::kMainLevel), "(01$004000029)"},
        {1105, 1016, field(1, fx::kDelay), field(0, fx::kDelay), "(01$004002029)"},
        {1106, 1019, field(1, fx::kRepeat), field(0, fx::kRepeat), "(01$004003029)"},
        {1107, 1022, field(1, fx::kReverbTime), field(0, fx::kReverbTime), "(01$004004029)"},
        {1023, 1024, field(1, fx::kReverbEchoMix), field(0, fx::kReverbEchoMix), "(01$004005029)"},
        {1096, 1095, field(0, fx::kToLeftRight), field(1, fx::kToLeftRight), "(01$004006029)"},
        {1098, 1097, field(0, fx::kToCenter), field(1, fx::kToCenter), "(01$004007029)"},
        {1100, 1099, field(0, fx::kToAux1), field(1, fx::kToAux1), "(01$004008029)"},
        {1102, 1101, field(0, fx::kToAux2), field(1, fx::kToAux2), "(01$004009029)"},
    };
    for (const auto& f : faders) {
        // A page reading the wrong record would show 20 instead of 30. Loading also leaves the
        // sink empty, so each row can expect exactly one frame.
        load({{kFxMode, 1}, {f.written, 30}, {f.untouched, 20}});
        EXPECT_EQ(text(f.edit), "30") << f.slider;
        // One key step takes the stored value from 30 to 29, and the frame ends in 029.
        key(f.slider, Qt::Key_Down);
        EXPECT_EQ(console.image[f.written], 29) << f.slider;
        EXPECT_EQ(console.image[f.untouched], 20) << f.slider;
        EXPECT_EQ(text(f.edit), "29") << f.slider;
        EXPECT_EQ(sink.frames, Frames{f.frame}) << f.slider;
    }
}

TEST_F(EffectPageTest, ExtensionTextFollowsThePressAndTheRefresh) {
    load({{kFxMode, 2}});
    const std::size_t at = field(2, fx::kExtension);
    // Up sets the switch and down clears it; neither toggles. The repeated presses show that an
    // unchanged value is still sent.
    const struct {
        bool up;
        int value;
        const char* text;
        const char* frame;
    } presses[] = {{true, 1, "ON ", "(01$004001001)"},
                   {true, 1, "ON ", "(01$004001001)"},
                   {false, 0, "OFF ", "(01$004001000)"},
                   {false, 0, "OFF ", "(01$004001000)"}};
    for (const auto& p : presses) {
        // Nothing is loaded between presses, so the frames of the previous one must be dropped by
        // hand.
        sink.frames.clear();
        p.up ? up(1104) : down(1104);
        EXPECT_EQ(console.image[at], p.value);
        EXPECT_EQ(text(1103), p.text);
        EXPECT_EQ(sink.frames, Frames{p.frame});
    }
    EXPECT_EQ(console.image[field(0, fx::kExtension)], 0) << "mode 2 has its own switch";
    page->PageRefresh();
    EXPECT_EQ(text(1103), "OFF") << "the refresh writes no trailing blank";
}

// The same box shows 1.5KHz after typing but 1.60KH after an arrow step, so the two ways of
// writing it must keep their own formats.
TEST_F(EffectPageTest, FrequencyTextsDependOnWhatWroteThem) {
    load({{kFxMode, 1}});
    auto* box = control<QLineEdit>(1083);
    box->setFocus();
    // Selecting first makes the typed text replace the old frequency instead of extending it.
    box->selectAll();
    QTest::keyClicks(box, "1.5k");
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_FALSE(box->hasFocus());
    EXPECT_EQ(console.image[bandByte(1, 0, kBandFreq)], 76);
    EXPECT_EQ(text(1083), "1.5KHz");
    // A single frame for the whole entry: the value goes out when Tab commits it, not key by key.
    // It carries frequency step 076 among the band's other values.
    EXPECT_EQ(sink.frames, Frames{"(01$008000004076024046)"});
    up(1089);
    EXPECT_EQ(text(1083), "1.60KH");
    down(1089);
    // From step 76 the arrows go to 77 and then, by two downs, to 75, which reads 1.40KH.
    down(1089);
    EXPECT_EQ(text(1083), "1.40KH");
    EXPECT_EQ(console.image[bandByte(0, 0, kBandFreq)], 32) << "mode 0 keeps its band";
}

TEST_F(EffectPageTest, QBoxesFilterTypingAndQStepsWithinOneTo72) {
    // The second band is a Hi-shelf by default, whose Q box is disabled and could not take typing;
    // type 1 enables it.
    load({{bandByte(0, 1, kBandType), 1}, {bandByte(0, 1, kBandQ), 1}});
    auto* q = control<QLineEdit>(1087);
    q->setFocus();
    q->selectAll();
    QTest::keyClicks(q, "a2+.5");
    EXPECT_EQ(q->text(), "2.5");
    EXPECT_EQ(console.image[bandByte(0, 1, kBandQ)], 1) << "typed Q is never stored";

    down(1092);
    // The step starts from the stored Q 1, not from the typed 2.5, and overwrites the typed text.
    EXPECT_EQ(text(1087), "0.32");
    EXPECT_EQ(sink.frames, Frames{"(01$008001001089024001)"}) << "sent again at the bound";
    load({{bandByte(0, 1, kBandQ), 0}}); // only a file holds Q 0
    down(1092);
    // Stepping down must not lift a Q of 0 to the lower bound; only the step up brings it to 1.
    EXPECT_EQ(console.image[bandByte(0, 1, kBandQ)], 0);
    up(1092);
    EXPECT_EQ(console.image[bandByte(0, 1, kBandQ)], 1);
    load({{bandByte(0, 1, kBandQ), 72}});
    up(1092);
    EXPECT_EQ(text(1087), "19.40");
}

// Type 2 loses its gain only on the first band, type 5 on both because a Notch has none, and types
// 0 and 1 on neither.
TEST_F(EffectPageTest, RestrictedEditingLocksABandpassGainOnTheFirstBandOnly) {
    const struct {
        int type;
        bool firstGain, secondGain;
    } cases[] = {{2, false, true}, {5, false, false}, {1, true, true}, {0, true, true}};
    for (const auto& c : cases) {
        load({{kHdrFullFunction, 0},
              {bandByte(0, 0, kBandType), c.type},
              {bandByte(0, 1, kBandType), c.type}});
        page->EditRestriction();
        EXPECT_EQ(control(1081)->isEnabled(), c.firstGain) << c.type;
        EXPECT_EQ(control(1079)->isEnabled(), c.firstGain) << c.type;
        EXPECT_EQ(control(1082)->isEnabled(), c.secondGain) << c.type;
        EXPECT_EQ(control(1080)->isEnabled(), c.secondGain) << c.type;
        // Under the restriction these are locked whatever the filter type.
        for (int locked : {1085, 1088, 1083, 1086, 1084, 1087}) {
            EXPECT_FALSE(control(locked)->isEnabled()) << locked;
        }
        for (int arrows : {1089, 1090, 1091, 1092}) {
            EXPECT_TRUE(control(arrows)->isEnabled()) << arrows;
        }
    }
    // The arrows still edit a locked band, and a mode change keeps the restriction.
    up(1092);
    // The default Q step 46, shown as 4.33, moves to 47.
    EXPECT_EQ(console.image[bandByte(0, 1, kBandQ)], 47);
    EXPECT_EQ(text(1087), "4.59");
    up(1109);
    EXPECT_FALSE(control(1085)->isEnabled());
    EXPECT_TRUE(control(1094)->isEnabled()) << "levels stay editable";

    // Writing the image does not reach the page by itself; EditRestriction has to run to unlock
    // the controls.
    console.image.set(kHdrFullFunction, 1);
    page->EditRestriction();
    EXPECT_TRUE(control(1085)->isEnabled());
    EXPECT_TRUE(control(1083)->isEnabled());
}

TEST_F(EffectPageTest, MouseMovesOverCaptionsAndTheGraphRepaintIt) {
    // Without mouse tracking Qt reports moves only while a button is held.
    EXPECT_TRUE(page->hasMouseTracking());
    QLabel* caption = nullptr;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (label->text() == QString::fromUtf8("混响时间")) {
            caption = label;
        }
    }
    ASSERT_NE(caption, nullptr);
    for (const QPoint at : {caption->geometry().center(), QPoint(300, 100)}) {
        // Gives each round a fresh picture to compare with. The gain then goes to 48 in the first
        // round and back to 0 in the second, so the curve changes both times.
        page->redrawGraph();
        const QImage before = page->graph()->backBuffer().copy();
        // A change the next repaint shows; the page itself does not know of it.
        console.image.set(bandByte(0, 0, kBandGain),
                          console.image[bandByte(0, 0, kBandGain)] == 48 ? 0 : 48);
        // Through the window, so that the move reaches whatever lies under the pointer.
        QTest::mouseMove(view.windowHandle(), page->mapTo(&view, at));
        QApplication::processEvents();
        EXPECT_NE(page->graph()->backBuffer(), before) << at.x() << "," << at.y();
    }
}

using EffectPageLayoutTest = pagetest::PageInLanguage<CEffectPage>;

TEST_P(EffectPageLayoutTest, FitsWithTheWidestTexts) {
    pagetest::expectReadableLayout(page);
    // Values with long texts, such as delay 100 and Q step 72, shown as 19.40.
    load({{kFxMode, 2},
          {field(2, fx::kDelay), 100},
          {bandByte(2, 0, kBandType), 2},
          {bandByte(2, 0, kBandFreq), 68},
          {bandByte(2, 0, kBandGain), 0},
          {bandByte(2, 1, kBandFreq), 121},
          {bandByte(2, 1, kBandQ), 72}});
    // A press writes OFF with its trailing blank, which is wider than what the refresh shows.
    down(1104);
    pagetest::expectReadableLayout(page);
    // The widest mode name differs by language.
    for (const int mode : {0, 1}) {
        load({{kFxMode, mode}});
        pagetest::expectReadableLayout(page);
    }
    // Long texts must not have stretched the page.
    EXPECT_EQ(page->size(), QSize(1008, 592));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, EffectPageLayoutTest, pagetest::bothLanguages(),
                         pagetest::languageName);

} // namespace
} // namespace mivo
