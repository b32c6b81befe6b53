#include "pages/CMusicPage.h"

#include "app/CFilterEdit.h"
#include "model/DisplayTexts.h"
#include "pages/PageControls.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <array>
#include <string>

namespace mivo {
namespace {

using namespace layout;

// --- Controls ------------------------------------------------------------------------------

struct Fader {
    int slider, edit;
    std::size_t offset;
    const char* caption;
};
// "音乐音量": main level and the sends, in the order they stand on the page.
constexpr std::array<Fader, 6> kVolumeFaders = {{{1094, 1175, kMusMainLevel, "主音量"},
                                                 {1177, 1176, kMusToLeftRight, "到左右"},
                                                 {1179, 1178, kMusToCenter, "到中置"},
                                                 {1005, 1006, kMusSubwoofer, "超低音"},
                                                 {1181, 1180, kMusToAux1, "到辅助1"},
                                                 {1011, 1182, kMusToAux2, "到辅助2"}}};
// "输入增益"
constexpr std::array<Fader, 2> kInputFaders = {
    {{1048, 1049, kMusInputLevel, "输入"}, {1050, 1051, kMusBgmLevel, "BGM"}}};
constexpr int kLevelMaximum = 50;

enum class StepRule {
    Plain,
    DragsMainLevel, // the maximum level: a step down takes the main level with it
    TextOnChange,   // input select: the name is rewritten only when the value moved
};
std::string musicSwitch(int value) {
    return std::string(musicSwitchText(value));
}
struct Parameter {
    int edit, arrows;
    std::size_t offset;
    int maximum; // every parameter starts at 0
    std::string (*text)(int);
    StepRule rule;
    const char* caption;
};
// "音乐参数": each press stores, shows and sends, also at a bound.
constexpr std::array<Parameter, 5> kParameters = {{
    {1183, 1184, kMusMaxLevel, kLevelMaximum, levelText, StepRule::DragsMainLevel, "音乐最大音量"},
    {1171, 1166, kMusNoiseGate, 1, musicSwitch, StepRule::Plain, "音乐噪声门"},
    {1172, 1167, kMusLimiter, 25, limiterText, StepRule::Plain, "音乐限幅"},
    {1173, 1168, kMusAutoGain, 1, musicSwitch, StepRule::Plain, "音乐自动增益"},
    {1185, 1186, kMusInputSelect, 3, inputSelectText, StepRule::TextOnChange, "输入选择"},
}};

struct Band {
    BandColumn::Ids ids;     // type, gain slider, gain text, frequency, its arrows, Q, its arrows
    bool bandPassGainLocked; // restricted editing also locks the gain of a bandpass band
};
constexpr std::array<Band, kMusEqCount> kBands = {{
    {{1124, 1119, 1118, 1122, 1120, 1123, 1121}, true},
    {{1131, 1126, 1125, 1129, 1127, 1130, 1128}, true},
    {{1138, 1133, 1132, 1136, 1134, 1137, 1135}, true},
    {{1143, 1140, 1139, 1141, 1144, 1142, 1145}, false},
    {{1152, 1147, 1146, 1150, 1148, 1151, 1149}, false},
}};

// --- Layout, in dialog units of two pixels ----------------------------------------------------

constexpr int du(int units) {
    return 2 * units;
}
QRect duRect(int x, int y, int w, int h) {
    return {du(x), du(y), du(w), du(h)};
}

const QColor kPageBackground(36, 40, 46);
const QColor kCaptionText(226, 230, 236);
const QColor kDisabledText(112, 112, 112);
const QColor kGroove(150, 150, 150);

// The view paints black behind the pages: a dark page with light captions reads on it.
// Disabled boxes keep their values legible, and the faders show no fill: with the top as the
// maximum, a fill from the top would read as the opposite of the level.
void applyPageLook(QWidget* page) {
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, kPageBackground);
    palette.setColor(QPalette::WindowText, kCaptionText);
    palette.setColor(QPalette::Disabled, QPalette::Text, kDisabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, kDisabledText);
    page->setPalette(palette);
    page->setAutoFillBackground(true);
    for (QSlider* slider : page->findChildren<QSlider*>()) {
        QPalette faderPalette = slider->palette();
        faderPalette.setColor(QPalette::Highlight, kGroove);
        slider->setPalette(faderPalette);
    }
}

QGroupBox* makeGroup(QWidget* page, QRect rect, const char* title) {
    auto* group = new QGroupBox(QString::fromUtf8(title), page);
    group->setGeometry(rect);
    group->setFocusPolicy(Qt::NoFocus);
    return group;
}

QLabel* makeLabel(QWidget* page, QRect rect, const QString& text,
                  Qt::Alignment align = Qt::AlignCenter) {
    auto* label = new QLabel(text, page);
    label->setGeometry(rect);
    label->setAlignment(align);
    return label;
}

// A level column: caption, value box, fader, and the scale "50", "25", "0" left of the fader.
constexpr int kFaderColumn = 36;
void placeFader(QWidget* page, LevelFader* fader, const char* caption, int x, int top,
                int sliderHeight) {
    constexpr int kScale = 10, kSliderWidth = 14, kEditWidth = 26;
    const int centre = x + kScale + kSliderWidth / 2;
    makeLabel(page, duRect(centre - kFaderColumn / 2, top, kFaderColumn, 9),
              QString::fromUtf8(caption));
    fader->edit()->setGeometry(duRect(centre - kEditWidth / 2, top + 10, kEditWidth, 11));
    const int sliderTop = top + 23;
    fader->slider()->setGeometry(duRect(x + kScale, sliderTop, kSliderWidth, sliderHeight));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    makeLabel(page, duRect(x, sliderTop, kScale - 1, 10), "50", right);
    makeLabel(page, duRect(x, sliderTop + sliderHeight / 2 - 5, kScale - 1, 10), "25", right);
    makeLabel(page, duRect(x, sliderTop + sliderHeight - 10, kScale - 1, 10), "0", right);
}

// A band column, top to bottom: caption, gain text, gain fader, frequency, Q, type button.
constexpr int kBandColumn = 46;
constexpr int kBandSliderTop = 23;
constexpr int kBandSliderHeight = 68;
void placeBand(QWidget* page, BandColumn* band, int number, int x, int top) {
    constexpr int kArrows = 8, kRow = 11, kGainWidth = 26, kSliderWidth = 14;
    makeLabel(page, duRect(x, top, kBandColumn, 9), QString::fromUtf8("均衡%1").arg(number));
    band->gainEdit()->setGeometry(
        duRect(x + (kBandColumn - kGainWidth) / 2, top + 10, kGainWidth, kRow));
    band->gainSlider()->setGeometry(duRect(x + (kBandColumn - kSliderWidth) / 2,
                                           top + kBandSliderTop, kSliderWidth, kBandSliderHeight));
    const int freqTop = top + kBandSliderTop + kBandSliderHeight + 3;
    band->frequency()->edit()->setGeometry(duRect(x, freqTop, kBandColumn - kArrows, kRow));
    band->frequency()->arrows()->setGeometry(
        duRect(x + kBandColumn - kArrows, freqTop, kArrows, kRow));
    band->qEdit()->setGeometry(duRect(x, freqTop + 13, kBandColumn - kArrows, kRow));
    band->qArrows()->setGeometry(duRect(x + kBandColumn - kArrows, freqTop + 13, kArrows, kRow));
    band->typeButton()->setGeometry(duRect(x, freqTop + 26, kBandColumn, 13));
}

// The gain scale left of the first band column.
constexpr int kScaleWidth = 23;
void placeGainScale(QWidget* page, int x, int top) {
    const int sliderTop = top + kBandSliderTop;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    makeLabel(page, duRect(x, sliderTop, kScaleWidth, 10), "+12dB", right);
    makeLabel(page, duRect(x, sliderTop + kBandSliderHeight / 2 - 5, kScaleWidth, 10), "0 dB",
              right);
    makeLabel(page, duRect(x, sliderTop + kBandSliderHeight - 10, kScaleWidth, 10), "-12dB", right);
}

// Where the groups stand: the graph fills the top left up to x = 305.
constexpr int kBottomTop = 144;

} // namespace

CMusicPage::CMusicPage(ConsoleState& console, FrameSink& sink, QWidget* parent)
    : ParameterPage(console, sink, GraphPage::Music, parent), context_{console, sink,
                                                                       [this] { redrawGraph(); }} {
    buildParameters();
    buildLevels();
    buildBands();
    applyPageLook(this);
    PageRefresh();
}

void CMusicPage::buildLevels() {
    makeGroup(this, duRect(4, kBottomTop, 228, 148), "音乐音量");
    makeGroup(this, duRect(418, 4, 82, 136), "输入增益");
    const auto add = [this](const Fader& f, int x, int top, int sliderHeight) {
        auto* fader =
            new LevelFader(context_, this, f.slider, f.edit, kLevelMaximum, fixedOffset(f.offset));
        placeFader(this, fader, f.caption, x, top, sliderHeight);
        faders_.push_back(fader);
        return fader;
    };
    for (std::size_t i = 0; i < kVolumeFaders.size(); ++i) {
        add(kVolumeFaders[i], 10 + kFaderColumn * static_cast<int>(i), kBottomTop + 10, 108);
    }
    for (std::size_t i = 0; i < kInputFaders.size(); ++i) {
        add(kInputFaders[i], 424 + kFaderColumn * static_cast<int>(i), 14, 100);
    }
    mainLevel_ = faders_.front();
    mainLevel_->accept = [this](int value) { return value <= context_.image()[kMusMaxLevel]; };
}

void CMusicPage::buildParameters() {
    makeGroup(this, duRect(310, 4, 104, 136), "音乐参数");
    for (std::size_t i = 0; i < kParameters.size(); ++i) {
        const Parameter& p = kParameters[i];
        const int y = 20 + 23 * static_cast<int>(i);
        makeLabel(this, duRect(314, y, 48, 11), QString::fromUtf8(p.caption),
                  Qt::AlignLeft | Qt::AlignVCenter);
        auto* box = new SteppedValueBox(this, p.edit, p.arrows);
        box->edit()->setGeometry(duRect(362, y, 38, 11));
        box->arrows()->setGeometry(duRect(400, y, 8, 11));
        box->stepped = [this, p, box](int delta) {
            ParameterImage& image = context_.image();
            const int before = image[p.offset];
            const int value = stepWithin(before, delta, 0, p.maximum);
            image.set(p.offset, static_cast<std::uint8_t>(value));
            if (p.rule == StepRule::DragsMainLevel && delta == SpinArrows::kDown) {
                keepMainWithinMaximum();
            }
            if (p.rule != StepRule::TextOnChange || value != before) {
                box->setText(p.text(value));
            }
            context_.LiveSend(p.offset);
        };
        parameterTexts_.push_back(
            [this, p, box] { box->setText(p.text(context_.image()[p.offset])); });
    }
}

void CMusicPage::buildBands() {
    makeGroup(this, duRect(236, kBottomTop, 264, 148), "音乐参量均衡");
    constexpr int kFirstColumn = 262;
    placeGainScale(this, kFirstColumn - kScaleWidth - 1, kBottomTop + 10);
    for (std::size_t i = 0; i < kBands.size(); ++i) {
        BandColumn::Style style;
        style.restrictedBandPassGain = kBands[i].bandPassGainLocked;
        auto* column =
            new BandColumn(context_, this, kBands[i].ids, fixedOffset(band(kMusEq, i)), style);
        placeBand(this, column, static_cast<int>(i) + 1,
                  kFirstColumn + kBandColumn * static_cast<int>(i), kBottomTop + 10);
        bands_.push_back(column);
    }
}

void CMusicPage::keepMainWithinMaximum() {
    ParameterImage& image = context_.image();
    if (image[kMusMainLevel] > image[kMusMaxLevel]) {
        image.set(kMusMainLevel, image[kMusMaxLevel]);
        mainLevel_->refresh();
    }
}

void CMusicPage::PageRefresh() {
    for (BandColumn* band : bands_) {
        band->refresh();
    }
    for (LevelFader* fader : faders_) {
        fader->refresh();
    }
    for (const auto& refreshText : parameterTexts_) {
        refreshText();
    }
}

void CMusicPage::EditRestriction() {
    if (context_.image()[kHdrFullFunction] != 0) {
        PageRefresh();
        return;
    }
    for (BandColumn* band : bands_) {
        band->restrict();
    }
}

} // namespace mivo
