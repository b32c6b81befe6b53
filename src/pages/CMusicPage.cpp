#include "pages/CMusicPage.h"

#include "model/DisplayTexts.h"
#include "pages/CoreTexts.h"
#include "pages/PageControls.h"
#include "widgets/CFilterEdit.h"

#include <QLineEdit>
#include <QSlider>

#include <array>
#include <string>

namespace mivo {
namespace {

using namespace layout;
using namespace pagelayout;

// --- Controls ------------------------------------------------------------------------------

// "音乐音量": main level and the sends, in the order they stand on the page.
constexpr std::array<Fader, 6> kVolumeFaders = {
    {{1094, 1175, kMusMainLevel, QT_TRANSLATE_NOOP("mivo::CMusicPage", "主音量")},
     {1177, 1176, kMusToLeftRight, QT_TRANSLATE_NOOP("mivo::CMusicPage", "到左右")},
     {1179, 1178, kMusToCenter, QT_TRANSLATE_NOOP("mivo::CMusicPage", "到中置")},
     {1005, 1006, kMusSubwoofer, QT_TRANSLATE_NOOP("mivo::CMusicPage", "超低音")},
     {1181, 1180, kMusToAux1, QT_TRANSLATE_NOOP("mivo::CMusicPage", "到辅助1")},
     {1011, 1182, kMusToAux2, QT_TRANSLATE_NOOP("mivo::CMusicPage", "到辅助2")}}};
// "输入增益"
constexpr std::array<Fader, 2> kInputFaders = {
    {{1048, 1049, kMusInputLevel, QT_TRANSLATE_NOOP("mivo::CMusicPage", "输入")},
     {1050, 1051, kMusBgmLevel, "BGM"}}};

// What a parameter box writes after a press.
enum class Shows {
    Value,    // the text of the stored value
    Press,    // a switch: "ON " after up, "OFF" after down, whatever the stored byte
    OnChange, // input select: the name is rewritten only when the value moved
};
struct Parameter {
    int edit, arrows;
    std::size_t offset;
    Shows shows; // the text itself is the field's
    const char* caption;
};
// "音乐参数": each press stores, shows and sends, also at a bound.
constexpr std::array<Parameter, 5> kParameters = {{
    {1183, 1184, kMusMaxLevel, Shows::Value, QT_TRANSLATE_NOOP("mivo::CMusicPage", "音乐最大音量")},
    {1171, 1166, kMusNoiseGate, Shows::Press, QT_TRANSLATE_NOOP("mivo::CMusicPage", "音乐噪声门")},
    {1172, 1167, kMusLimiter, Shows::Value, QT_TRANSLATE_NOOP("mivo::CMusicPage", "音乐限幅")},
    {1173, 1168, kMusAutoGain, Shows::Press, QT_TRANSLATE_NOOP("mivo::CMusicPage", "音乐自动增益")},
    {1185, 1186, kMusInputSelect, Shows::OnChange,
     QT_TRANSLATE_NOOP("mivo::CMusicPage", "输入选择")},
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

const std::array<QString, 3> kLevelScale = {"50", "25", "0"};
const std::array<QString, 3> kGainScale = {"+12dB", "0 dB", "-12dB"};

// A level column: caption over the fader, value box, fader, and its scale at the left.
constexpr int kFaderColumn = 36;
FaderColumn faderColumn(int x, int top, int sliderHeight) {
    FaderColumn column{x, top, 24, sliderHeight, 10};
    column.valueWidth = 26;
    column.captionWidth = kFaderColumn;
    return column;
}

// A band column, top to bottom: caption, gain text, gain fader, frequency, Q, type button.
constexpr int kBandColumn = 46;
constexpr int kBandSliderHeight = 68;

// Where the groups stand: the graph fills the top left up to x = 305.
constexpr int kBottomTop = 144;

} // namespace

CMusicPage::CMusicPage(ConsoleState& console, FrameSink& sink, QWidget* parent)
    : ParameterPage(console, sink, GraphPage::Music, parent) {
    buildParameters();
    buildLevels();
    buildBands();
    applyPageLook(this);
    PageRefresh();
}

void CMusicPage::buildLevels() {
    makeGroup(this, duRect(4, kBottomTop, 228, 148), tr("音乐音量"));
    makeGroup(this, duRect(418, 4, 82, 136), tr("输入增益"));
    const auto add = [this](const Fader& f, int x, int top, int sliderHeight) {
        auto* fader = new LevelFader(context_, this, f.slider, f.edit, fixedOffset(f.offset));
        placeFader(this, fader, tr(f.caption), faderColumn(x, top, sliderHeight), kLevelScale);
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
}

void CMusicPage::buildParameters() {
    makeGroup(this, duRect(310, 4, 104, 136), tr("音乐参数"));
    for (std::size_t i = 0; i < kParameters.size(); ++i) {
        const Parameter& p = kParameters[i];
        const int y = 20 + 23 * static_cast<int>(i);
        makeLabel(this, duRect(314, y, 48, 11), tr(p.caption), Qt::AlignLeft | Qt::AlignVCenter);
        auto* box = new SteppedValueBox(this, p.edit, p.arrows);
        context_.watch(box->edit(), fixedOffset(p.offset));
        box->edit()->setGeometry(duRect(362, y, 38, 11));
        box->arrows()->setGeometry(duRect(400, y, 8, 11));
        box->stepped = [this, p, box](int delta) {
            const int before = context_.image()[p.offset];
            const EditOutcome edit = context_.editor().step(p.offset, delta);
            if (edit.changed(kMusMainLevel)) {
                mainLevel_->refresh(); // pulled down by a lowered maximum
            }
            const int value = context_.image()[p.offset];
            if (p.shows == Shows::Press) {
                box->setText(shownFieldText(p.offset, isUpStep(delta) ? 1 : 0));
            } else if (p.shows == Shows::Value || value != before) {
                box->setText(shownFieldText(p.offset, context_.image()[p.offset]));
            }
            context_.send(edit);
        };
        parameterTexts_.push_back(
            [this, p, box] { box->setText(shownFieldText(p.offset, context_.image()[p.offset])); });
    }
}

void CMusicPage::buildBands() {
    makeGroup(this, duRect(236, kBottomTop, 264, 148), tr("音乐参量均衡"));
    constexpr int kFirstColumn = 262;
    for (std::size_t i = 0; i < kBands.size(); ++i) {
        BandColumn::Style style;
        style.restrictedBandPassGain = kBands[i].bandPassGainLocked;
        auto* column =
            new BandColumn(context_, this, kBands[i].ids, fixedOffset(band(kMusEq, i)), style);
        BandPlace place{kFirstColumn + kBandColumn * static_cast<int>(i), kBottomTop + 10,
                        kBandColumn, kBandSliderHeight};
        place.valueWidth = 26;
        placeBand(this, column, tr("均衡%1").arg(i + 1), place);
        bands_.push_back(column);
    }
    // The gain scale stands left of the first column, not of its fader.
    QRect travel = bands_.front()->gainSlider()->geometry();
    travel.moveLeft(du(kFirstColumn));
    placeScale(this, travel, 24, kGainScale);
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

} // namespace mivo
