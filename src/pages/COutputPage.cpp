#include "pages/COutputPage.h"

#include "model/DisplayTexts.h"
#include "pages/CoreTexts.h"
#include "pages/PageControls.h"
#include "widgets/CFilterEdit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <array>
#include <string>

namespace mivo {
namespace {

using namespace layout;
using namespace pagelayout;

// --- Controls ------------------------------------------------------------------------------

// "输出音量", left to right.
constexpr std::array<Fader, 4> kFaders = {
    {{1179, 1178, kOutCenterLevel, QT_TRANSLATE_NOOP("mivo::COutputPage", "中置")},
     {1005, 1006, kOutSubwooferLevel, QT_TRANSLATE_NOOP("mivo::COutputPage", "超低音")},
     {1181, 1180, kOutAux1Level, QT_TRANSLATE_NOOP("mivo::COutputPage", "辅助1")},
     {1011, 1182, kOutAux2Level, QT_TRANSLATE_NOOP("mivo::COutputPage", "辅助2")}}};

struct Equaliser {
    const char* title;
    std::size_t start;
    std::size_t count;
};
constexpr std::array<Equaliser, 3> kEqualisers = {
    {{QT_TRANSLATE_NOOP("mivo::COutputPage", "房间均衡"), kOutRoomEq, kOutRoomEqCount},
     {QT_TRANSLATE_NOOP("mivo::COutputPage", "中置均衡"), kOutCenterEq, kOutCenterEqCount},
     {QT_TRANSLATE_NOOP("mivo::COutputPage", "低音均衡"), kOutBassEq, kOutBassEqCount}}};
// Type, gain slider, gain text, frequency, its arrows, Q, its arrows; room 1..7, centre 1..2,
// bass 1..2. Every band's Q goes down to index 0, and restricted editing locks the gain of a
// Notch band only.
constexpr std::array<BandColumn::Ids, 11> kBandIds = {{
    {1017, 1013, 1026, 1027, 1064, 1028, 1065},
    {1021, 1014, 1031, 1029, 1066, 1030, 1077},
    {1022, 1015, 1034, 1032, 1189, 1033, 1068},
    {1023, 1016, 1187, 1188, 1069, 1036, 1070},
    {1024, 1018, 1040, 1038, 1071, 1039, 1072},
    {1025, 1019, 1043, 1041, 1073, 1042, 1074},
    {1122, 1121, 1123, 1117, 1118, 1119, 1120},
    {1129, 1128, 1130, 1124, 1125, 1126, 1127},
    {1105, 1104, 1106, 1093, 1094, 1095, 1096},
    {1108, 1107, 1109, 1097, 1098, 1099, 1100},
    {1115, 1114, 1116, 1110, 1111, 1112, 1113},
}};

// A setting box; how a press moves its byte, and which frame goes out (the fixed commands of
// the panel lock and contrast, "(01CD)", "(01T2)"), are the editor's rules.
struct Setting {
    int edit, arrows;
    std::size_t offset; // shows the field's text
    bool redrawsGraph;  // the crossover filters: the overlay follows before the frame goes out
    const char* caption;
};
constexpr Setting kPanelLock = {1079, 1080, kHdrPanelLock, false,
                                QT_TRANSLATE_NOOP("mivo::COutputPage", "面板锁")};
constexpr Setting kContrast = {1081, 1082, kHdrDisplayContrast, false,
                               QT_TRANSLATE_NOOP("mivo::COutputPage", "显示对比度")};
// Never shown: the effect mode stepped from here behaves as on the effect page.
constexpr Setting kEffectMode = {1012, 1078, kFxMode, false,
                                 QT_TRANSLATE_NOOP("mivo::COutputPage", "效果模式")};
constexpr std::array<Setting, 4> kBassSettings = {{
    {1190, 1194, kOutBassPhase, false, QT_TRANSLATE_NOOP("mivo::COutputPage", "低音相位")},
    {1191, 1195, kOutBassHighPass, true, QT_TRANSLATE_NOOP("mivo::COutputPage", "低音高通")},
    {1198, 1196, kOutBassLowPass, true, QT_TRANSLATE_NOOP("mivo::COutputPage", "低音低通")},
    {1192, 1197, kOutAutoAttenuation, false, QT_TRANSLATE_NOOP("mivo::COutputPage", "自动衰减")},
}};

struct Delay {
    std::size_t offset;
    int timeEdit, timeArrows, distanceEdit, distanceArrows;
    const char* caption;
};
// Both spinners of a delay step the one value, in half milliseconds.
constexpr std::array<Delay, 2> kDelays = {
    {{kOutAux1Delay, 1083, 1084, 1085, 1086, QT_TRANSLATE_NOOP("mivo::COutputPage", "辅助1：")},
     {kOutAux2Delay, 1087, 1088, 1089, 1090, QT_TRANSLATE_NOOP("mivo::COutputPage", "辅助2")}}};

// --- Layout, in dialog units of two pixels ----------------------------------------------------

constexpr int kRow = 11;    // height of a text box
constexpr int kArrows = 8;  // width of a spinner
constexpr int kValueW = 40; // width of a setting's text

const std::array<QString, 3> kLevelScale = {"50", "25", "0"};
const std::array<QString, 3> kGainScale = {"+12dB", "0 dB", "-12dB"};

// A level column: caption over the fader, value box, fader, and its scale at the left.
constexpr int kFaderColumn = 30;
FaderColumn faderColumn(int x, int top, int sliderHeight) {
    FaderColumn column{x, top, 24, sliderHeight, 10};
    column.captionWidth = 28;
    return column;
}

// A band column, top to bottom: caption, gain text, gain fader, frequency, Q, type button.
// Eleven columns share 440 units: narrower arrows and a smaller font keep "20.00KHz" whole.
constexpr int kBandColumn = 37;
constexpr int kBandFontPixels = 11;
BandPlace bandPlace(int x, int top) {
    BandPlace place{x, top, kBandColumn, 62};
    place.arrowsWidth = 6;
    place.fontPixels = kBandFontPixels;
    return place;
}

// Stores, shows and sends on every press, also at a bound.
SteppedValueBox* addSetting(QWidget* page, const PageContext& context, const Setting& s, int x,
                            int y, std::vector<std::function<void()>>& texts) {
    auto* box = new SteppedValueBox(page, s.edit, s.arrows);
    context.watch(box->edit(), fixedOffset(s.offset));
    box->edit()->setGeometry(duRect(x, y, kValueW, kRow));
    box->arrows()->setGeometry(duRect(x + kValueW, y, kArrows, kRow));
    box->stepped = [&context, s, box](int delta) {
        const EditOutcome edit = context.editor().step(s.offset, delta);
        box->setText(shownFieldText(s.offset, context.image()[s.offset]));
        if (s.redrawsGraph && context.redrawGraph) {
            context.redrawGraph();
        }
        context.send(edit);
    };
    texts.push_back(
        [&context, s, box] { box->setText(shownFieldText(s.offset, context.image()[s.offset])); });
    return box;
}

} // namespace

COutputPage::COutputPage(ConsoleState& console, FrameSink& sink, QWidget* parent)
    : ParameterPage(console, sink, GraphPage::Output, parent) {
    buildLevels();
    buildPanelAndDelays();
    buildBands();
    buildBassManagement();
    applyPageLook(this);
    PageRefresh();
}

void COutputPage::buildLevels() {
    makeGroup(this, duRect(282, 4, 126, 136), tr("输出音量"));
    for (std::size_t i = 0; i < kFaders.size(); ++i) {
        const Fader& f = kFaders[i];
        auto* fader = new LevelFader(context_, this, f.slider, f.edit, fixedOffset(f.offset));
        placeFader(this, fader, tr(f.caption),
                   faderColumn(286 + kFaderColumn * static_cast<int>(i), 14, 96), kLevelScale);
        faders_.push_back(fader);
    }
}

void COutputPage::buildPanelAndDelays() {
    makeGroup(this, duRect(410, 4, 92, 136), {});
    constexpr int kLabelX = 414, kValueX = 450;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;

    makeLabel(this, duRect(kLabelX, 124, kValueX - kLabelX, kRow), tr(kEffectMode.caption), left)
        ->hide();
    auto* mode = addSetting(this, context_, kEffectMode, kValueX, 124, settingTexts_);
    mode->edit()->hide();
    mode->arrows()->hide();

    int y = 14;
    for (const Setting* s : {&kPanelLock, &kContrast}) {
        makeLabel(this, duRect(kLabelX, y, kValueX - kLabelX, kRow), tr(s->caption), left);
        addSetting(this, context_, *s, kValueX, y, settingTexts_);
        y += 16;
    }
    makeLine(this, duRect(kLabelX, 46, 84, 2), QFrame::HLine);
    makeLabel(this, duRect(kLabelX, 51, 84, 10), tr("环绕延时"), left);

    y = 65;
    for (const Delay& d : kDelays) {
        makeLabel(this, duRect(kLabelX, y, kValueX - kLabelX, kRow), tr(d.caption), left);
        auto* time = new SteppedValueBox(this, d.timeEdit, d.timeArrows);
        auto* distance = new SteppedValueBox(this, d.distanceEdit, d.distanceArrows);
        int row = y;
        for (SteppedValueBox* box : {time, distance}) {
            context_.watch(box->edit(), fixedOffset(d.offset));
            box->edit()->setGeometry(duRect(kValueX, row, kValueW, kRow));
            box->arrows()->setGeometry(duRect(kValueX + kValueW, row, kArrows, kRow));
            row += 13;
        }
        const auto show = [this, d, time, distance] {
            const int value = context_.image()[d.offset];
            time->setText(delayTimeText(value));
            distance->setText(delayDistanceText(value));
        };
        const auto step = [this, d, show](int delta) {
            const EditOutcome edit = context_.editor().step(d.offset, delta);
            show();
            context_.send(edit);
        };
        time->stepped = step;
        distance->stepped = step;
        settingTexts_.push_back(show);
        y += 31;
    }
}

void COutputPage::buildBands() {
    // Eleven columns leave room for one gain scale, left of the room equaliser.
    constexpr int kGroupTop = 142, kColumnTop = 157, kScaleX = 3, kFirstColumn = 24, kGap = 2;
    makeGroup(this, duRect(1, kGroupTop, 440, 151), {});

    std::size_t id = 0;
    int x = kFirstColumn;
    for (const Equaliser& eq : kEqualisers) {
        if (x != kFirstColumn) {
            makeLine(this, duRect(x - kGap, kGroupTop + 6, kGap, 142), QFrame::VLine);
        }
        const int width = kBandColumn * static_cast<int>(eq.count);
        makeLabel(this, duRect(x, kGroupTop + 5, width, 9), tr(eq.title));
        for (std::size_t i = 0; i < eq.count; ++i, ++id, x += kBandColumn) {
            auto* column = new BandColumn(context_, this, kBandIds[id],
                                          fixedOffset(band(eq.start, i)), BandColumn::Style{});
            placeBand(this, column, tr("均衡%1").arg(i + 1), bandPlace(x, kColumnTop));
            bands_.push_back(column);
        }
        x += kGap;
    }
    QRect travel = bands_.front()->gainSlider()->geometry();
    travel.moveLeft(du(kFirstColumn));
    placeScale(this, travel, kFirstColumn - kScaleX, kGainScale, kBandFontPixels);
}

void COutputPage::buildBassManagement() {
    makeGroup(this, duRect(444, 143, 56, 150), {});
    int y = 150;
    for (const Setting& s : kBassSettings) {
        makeLabel(this, duRect(448, y, 48, 10), tr(s.caption), Qt::AlignLeft | Qt::AlignVCenter);
        addSetting(this, context_, s, 448, y + 11, settingTexts_);
        y += 35;
    }
}

void COutputPage::PageRefresh() {
    for (BandColumn* band : bands_) {
        band->refresh();
    }
    for (LevelFader* fader : faders_) {
        fader->refresh();
    }
    for (const auto& refreshText : settingTexts_) {
        refreshText();
    }
}

} // namespace mivo
