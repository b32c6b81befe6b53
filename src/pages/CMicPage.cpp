/*
 * Builds the microphone page from tables and ties its controls to fixed offsets in the parameter
 * image. A press on a parameter or tone box steps a byte through the editor, shows the new text,
 * updates what depends on it and hands the outcome to context_.send. The first band and the input
 * gain have hidden twins; when an outcome lists tied bytes, the graph, both columns and both gains
 * are brought up to date. The builders collect columns, faders and text functions in lists that
 * PageRefresh walks, so a new control has to join one of them to be refreshed.
 */
#include "pages/CMicPage.h"

#include "model/DisplayTexts.h"
#include "pages/CoreTexts.h"
#include "pages/PageControls.h"
#include "widgets/CFilterEdit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <initializer_list>
#include <string>

namespace mivo {
namespace {

using namespace layout;
using namespace pagelayout;

// --- Controls ------------------------------------------------------------------------------

// "话筒音量", left to right.
constexpr std::array<Fader, 5> kVolumeFaders = {
    {{1094, 1093, kMicMainLevel, QT_TRANSLATE_NOOP("mivo::CMicPage", "主音量")},
     {1096, 1095, kMicToLeftRight, QT_TRANSLATE_NOOP("mivo::CMicPage", "到左右")},
     {1098, 1097, kMicToCenter, QT_TRANSLATE_NOOP("mivo::CMicPage", "到中置")},
     {1100, 1099, kMicToAux1, QT_TRANSLATE_NOOP("mivo::CMicPage", "到辅助1")},
     {1102, 1101, kMicToAux2, QT_TRANSLATE_NOOP("mivo::CMicPage", "到辅助2")}}};
// "输入增益", and the hidden second group's twin.
constexpr Fader kInputGain = {1157, 1156, kMicInputGain, ""};
// Built but not placed, so it needs no caption; the shown fader has none either, as the group
// frame around it carries the title.
constexpr Fader kInputGainB = {1155, 1154, kMicInputGainB, ""};

// What a parameter box writes after a press.
enum class Shows {
    Value, // the text of the stored value
    Press, // a switch: " ON" after up, "OFF" after down, whatever the stored byte
};
struct Parameter {
    int edit, arrows;
    std::size_t offset;
    Shows shows; // the text itself is the field's
    const char* caption;
};
// "话筒参数": each press stores, shows and sends, also at a bound. The group link is shown only.
constexpr std::array<Parameter, 7> kParameters = {{
    {1162, 1164, kMicMaxLevel, Shows::Value, QT_TRANSLATE_NOOP("mivo::CMicPage", "话筒最大音量")},
    {1170, 1165, kMicExciter, Shows::Press, QT_TRANSLATE_NOOP("mivo::CMicPage", "话筒激励")},
    {1171, 1166, kMicNoiseGate, Shows::Press, QT_TRANSLATE_NOOP("mivo::CMicPage", "话筒噪声门")},
    {1172, 1167, kMicLimiter, Shows::Value, QT_TRANSLATE_NOOP("mivo::CMicPage", "话筒限幅")},
    {1173, 1168, kMicAutoGain, Shows::Press, QT_TRANSLATE_NOOP("mivo::CMicPage", "话筒自动增益")},
    {1174, 1169, kMicGroupLink, Shows::Value, QT_TRANSLATE_NOOP("mivo::CMicPage", "话筒12组链接")},
    {1175, 1176, kMicFeedbackMode, Shows::Value,
     QT_TRANSLATE_NOOP("mivo::CMicPage", "话筒反馈抑制")},
}};

// The band the page shows first, and its twin in the hidden second group.
constexpr std::size_t kLinkedBand = 0;
// The twin lies right behind its partner in the image: the first band has bytes 73 to 76, this one
// 77 to 80.
constexpr std::size_t kTwinBand = 1;
// Type, gain slider, gain text, frequency, its arrows, Q, its arrows.
constexpr std::array<BandColumn::Ids, kMicEqCount> kBands = {{
    {1116, 1110, 1108, 1158, 1113, 1159, 1114},
    {1117, 1111, 1109, 1160, 1112, 1161, 1115}, // hidden
    {1124, 1119, 1118, 1122, 1120, 1123, 1121},
    {1131, 1126, 1125, 1129, 1127, 1130, 1128},
    {1138, 1133, 1132, 1136, 1134, 1137, 1135},
    {1143, 1140, 1139, 1141, 1144, 1142, 1145},
    {1152, 1147, 1146, 1150, 1148, 1151, 1149},
}};
constexpr FrequencyFormat kTwoDecimals = {2, text::kKiloSuffix, KiloFactor::Single};
// In the order arrows, refresh, commit; only the commit uses the factor in double precision.
constexpr FrequencyBox::Formats kFrequencyTexts = {
    kTwoDecimals, kTwoDecimals, {2, text::kKiloSuffix, KiloFactor::Double}};
// The first band's arrows write one decimal.
constexpr FrequencyBox::Formats kLinkedBandTexts = {
    {1, text::kKiloSuffix, KiloFactor::Single}, kTwoDecimals, kFrequencyTexts.commit};

struct Tone {
    // Counts in image order, from the high-pass at 0, while the table below runs the other way, in
    // page order.
    std::size_t index; // micTone[index]
    int freqEdit, freqArrows;
    int gainEdit, gainArrows; // 0: the filter's gain is fixed
    const char* caption;
};
// Top to bottom: low-pass, treble, bass, high-pass.
constexpr std::array<Tone, kMicToneCount> kTones = {{
    {3, 1163, 1177, 0, 0, QT_TRANSLATE_NOOP("mivo::CMicPage", "低通")},
    {2, 1180, 1181, 1178, 1179, QT_TRANSLATE_NOOP("mivo::CMicPage", "高音")},
    {1, 1184, 1185, 1182, 1183, QT_TRANSLATE_NOOP("mivo::CMicPage", "低音")},
    {0, 1186, 1187, 0, 0, QT_TRANSLATE_NOOP("mivo::CMicPage", "高通")},
}};

// --- Layout, in dialog units ---------------------------------------------------------------

constexpr int kBottomTop = 144;
constexpr int kBottomHeight = 148;
const std::array<QString, 3> kLevelScale = {"50", "25", "0"};
const std::array<QString, 3> kGainScale = {"+12dB", "0 dB", "-12dB"};

void hideAll(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) {
        w->hide();
    }
}

} // namespace

// The builders fill the lists and pointers that PageRefresh goes through, so the refresh has to
// stay behind all four of them.
CMicPage::CMicPage(ConsoleState& console, FrameSink& sink, QWidget* parent)
    : ParameterPage(console, sink, GraphPage::Mic, parent) {
    buildParameters();
    buildLevels();
    buildBands();
    buildTone();
    applyPageLook(this);
    PageRefresh();
}

void CMicPage::buildParameters() {
    constexpr int kLeft = 322;
    makeGroup(this, duRect(kLeft, 4, 102, 136), tr("话筒参数"));
    for (std::size_t i = 0; i < kParameters.size(); ++i) {
        const Parameter& p = kParameters[i];
        // Rows are 17 units apart: the seventh starts at 17 + 17 * 6 = 119 and ends at 130, inside
        // the frame, which ends at 140.
        const int y = 17 + 17 * static_cast<int>(i);
        makeLabel(this, duRect(kLeft + 4, y, 46, 11), tr(p.caption),
                  Qt::AlignLeft | Qt::AlignVCenter);
        auto* box = new SteppedValueBox(this, p.edit, p.arrows);
        context_.watch(box->edit(), fixedOffset(p.offset));
        box->edit()->setGeometry(duRect(kLeft + 51, y, 36, 11));
        box->arrows()->setGeometry(duRect(kLeft + 87, y, 8, 11));
        // Registered before the shown-only test below, so the group link gets its text on a
        // refresh although its arrows are off.
        parameterTexts_.push_back(
            [this, p, box] { box->setText(shownFieldText(p.offset, context_.image()[p.offset])); });
        if (editRule(p.offset).access == EditAccess::ShownOnly) {
            box->arrows()->setEnabled(false);
            continue;
        }
        // The box and a copy of the table entry are captured by value, since the handler runs long
        // after this loop has ended.
        box->stepped = [this, p, box](int delta) {
            const EditOutcome edit = context_.editor().step(p.offset, delta);
            // One step can change a second byte, so the outcome is asked. mainLevel_ is still null
            // while this builder runs; the handler reads it through `this` at the press, when
            // buildLevels has set it.
            if (edit.changed(kMicMainLevel)) {
                mainLevel_->refresh(); // pulled down by a lowered maximum
            }
            // A switch passes 1 or 0 by the direction of the press in place of the stored byte;
            // the other boxes read the byte back after the step and so show what was really
            // stored.
            box->setText(shownFieldText(p.offset, p.shows == Shows::Press
                                                      ? (isUpStep(delta) ? 1 : 0)
                                                      : context_.image()[p.offset]));
            context_.send(edit);
        };
    }
}

void CMicPage::buildLevels() {
    makeGroup(this, duRect(3, kBottomTop, 152, kBottomHeight), tr("       话筒音量    "));
    // Each fader made here joins faders_, the hidden one included, so PageRefresh reaches them
    // all.
    const auto add = [this](const Fader& f) {
        auto* fader = new LevelFader(context_, this, f.slider, f.edit, fixedOffset(f.offset));
        faders_.push_back(fader);
        return fader;
    };
    constexpr int kColumn = 29;
    for (std::size_t i = 0; i < kVolumeFaders.size(); ++i) {
        LevelFader* fader = add(kVolumeFaders[i]);
        placeFader(this, fader, tr(kVolumeFaders[i].caption),
                   {6 + kColumn * static_cast<int>(i), kBottomTop + 11, kColumn, 108, 9},
                   kLevelScale);
    }
    // Relies on the main level being the first entry of kVolumeFaders; with another entry there, a
    // lowered maximum would refresh the wrong fader.
    mainLevel_ = faders_.front();

    // The hidden fader has to exist, because LinkedColumnRefresh refreshes both gains through
    // their pointers.
    inputGainB_ = add(kInputGainB);
    hideAll({inputGainB_->slider(), inputGainB_->edit()});
    inputGain_ = add(kInputGain);
    makeGroup(this, duRect(427, 4, 74, 136), tr("输入增益"));
    placeFader(this, inputGain_, {}, {431, 17, 66, 104, 10}, kLevelScale);
    for (LevelFader* gain : {inputGain_, inputGainB_}) {
        gain->afterStore = [this](const EditOutcome& edit) { showTwinCopy(edit); };
    }
}

void CMicPage::buildBands() {
    constexpr int kLeft = 158, kFirstColumn = 170, kColumn = 44;
    makeGroup(this, duRect(kLeft, kBottomTop, 343, kBottomHeight), tr("话筒参量均衡"));
    int shown = 0;
    for (std::size_t i = 0; i < kBands.size(); ++i) {
        BandColumn::Style style;
        style.frequency = i == kLinkedBand ? kLinkedBandTexts : kFrequencyTexts;
        BandColumn* column =
            new BandColumn(context_, this, kBands[i], fixedOffset(band(kMicEq, i)), style);
        bands_[i] = column;
        // The twin is hidden rather than left out: PageRefresh and LinkedColumnRefresh dereference
        // its entry in bands_. Skipping the rest of the turn keeps it from taking a number and a
        // place on the page.
        if (i == kTwinBand) {
            hideAll({column->typeButton(), column->gainSlider(), column->gainEdit(),
                     column->frequency()->edit(), column->frequency()->arrows(), column->qEdit(),
                     column->qArrows()});
            continue;
        }
        // Numbered as the graph numbers its markers.
        ++shown;
        // Placed by the running number, not the band index, so the hidden band leaves no gap. The
        // last band, index 6, is shown as 6 at 170 + 44 * 5 = 390 and ends at 432, just left of
        // the tone section.
        placeBand(this, column, QString::number(shown),
                  {kFirstColumn + kColumn * (shown - 1), kBottomTop + 11, kColumn - 2, 68});
    }
    // Needs the first column placed already, as it goes by the geometry of its slider.
    placeScale(this, bands_[kLinkedBand]->gainSlider()->geometry(), 22, kGainScale);
    for (const std::size_t b : {kLinkedBand, kTwinBand}) {
        bands_[b]->afterChange = [this](const EditOutcome& edit) { showTwinCopy(edit); };
    }
}

void CMicPage::buildTone() {
    constexpr int kLeft = 438, kCaption = 12, kBox = 35, kArrows = 8;
    makeLine(this, duRect(kLeft - 3, kBottomTop + 12, 1, kBottomHeight - 18), QFrame::VLine);

    constexpr FrequencyBox::Formats kToneTexts = {kTwoDecimals, kTwoDecimals,
                                                  kFrequencyTexts.commit};
    int y = kBottomTop + 16;
    for (const Tone& t : kTones) {
        // The low-pass, index 3, starts at 188 + 4 * 3 = 200, so its four bytes are the last of
        // the image.
        const std::size_t at = band(kMicTone, t.index);
        // Shared by the frequency and gain boxes, which each keep a copy. The graph is redrawn
        // because the tone bands take part in the response curve.
        const auto changed = [this](const EditOutcome& edit) {
            redrawGraph();
            context_.send(edit);
        };
        makeLabel(this, duRect(kLeft, y, kCaption, 11), tr(t.caption),
                  Qt::AlignLeft | Qt::AlignVCenter);
        auto* frequency = new FrequencyBox(context_, this, t.freqEdit, t.freqArrows,
                                           fixedOffset(at + kBandFreq), kToneTexts);
        frequency->edit()->setAlignment(Qt::AlignCenter);
        frequency->edit()->setGeometry(duRect(kLeft + kCaption, y, kBox, 11));
        frequency->arrows()->setGeometry(duRect(kLeft + kCaption + kBox, y, kArrows, 11));
        frequency->changed = changed;
        // Only the text boxes go into this list, not the arrows; refreshTone enables and disables
        // what it finds here.
        toneEdits_.push_back(frequency->edit());
        toneTexts_.push_back([frequency] { frequency->refresh(); });
        y += 13;
        // Treble and bass have a gain and take a second row: 13 + 13 + 11 = 37 units against 13 +
        // 11 = 24 for the two cut-offs. From 160 the filters thus start at 160, 184, 221 and 258.
        if (t.gainEdit != 0) {
            auto* gain = new SteppedValueBox(this, t.gainEdit, t.gainArrows);
            context_.watch(gain->edit(), fixedOffset(at + kBandGain));
            gain->edit()->setGeometry(duRect(kLeft + kCaption, y, kBox, 11));
            gain->arrows()->setGeometry(duRect(kLeft + kCaption + kBox, y, kArrows, 11));
            gain->stepped = [this, gain, at, changed](int delta) {
                const EditOutcome edit = context_.editor().step(at + kBandGain, delta);
                // Read back from the image instead of worked out from the press, so the text
                // matches the stored code: 30 gives 30 * 0.5 - 12 = 3 dB.
                gain->setText(toneGainText(context_.image()[at + kBandGain]));
                changed(edit);
            };
            toneEdits_.push_back(gain->edit());
            toneTexts_.push_back([this, gain, at] {
                gain->setText(toneGainText(context_.image()[at + kBandGain]));
            });
            y += 13;
        }
        y += 11;
    }
}

// Hooked to both linked columns and both input gains. An empty list of tied bytes means that the
// edit was not copied, and the other controls can stay as they are.
void CMicPage::showTwinCopy(const EditOutcome& edit) {
    // The group link copied the change into the twin: both columns and gains show it.
    if (edit.tied.empty()) {
        return;
    }
    redrawGraph();
    LinkedColumnRefresh();
}

void CMicPage::LinkedColumnRefresh() {
    // Exactly 1 is full function; with any other stored value the restricted rules below apply.
    const bool fullFunction = context_.image()[kHdrFullFunction] == 1;
    for (const std::size_t b : {kLinkedBand, kTwinBand}) {
        BandColumn* column = bands_[b];
        column->refresh();
        if (!fullFunction) {
            // The restricted base, then the type's own rule on top of it.
            column->typeButton()->setEnabled(false);
            column->frequency()->edit()->setEnabled(false);
            column->qEdit()->setEnabled(false);
            // The base opens the gain whatever the band type, so it has to come before
            // applyTypeRule; the other way round it would reopen what the type rule had closed.
            column->gainEdit()->setEnabled(true);
            column->gainSlider()->setEnabled(true);
            column->applyTypeRule();
            column->markLockedFields(false);
        }
    }
    // One function serves the band hooks and the gain hooks, so the gains are refreshed even when
    // the copied bytes belong to a band.
    inputGainB_->refresh();
    inputGain_->refresh();
}

void CMicPage::refreshTone() {
    for (const auto& refreshText : toneTexts_) {
        refreshText();
    }
    // The arrows stay live: the tone can still be stepped and sent without the extension.
    for (QWidget* edit : toneEdits_) {
        // The flag is read on each refresh, so a change of it shows here only after the next one;
        // the texts above are rewritten either way.
        edit->setEnabled(context_.console.extensionEnabled);
    }
}

// Reads the whole page from the image, hidden twins included, so they are current without an edit
// of their own. The restricted locks of the linked columns are set in LinkedColumnRefresh, not
// here.
void CMicPage::PageRefresh() {
    for (BandColumn* column : bands_) {
        column->refresh();
    }
    for (const auto& refreshText : parameterTexts_) {
        refreshText();
    }
    for (LevelFader* fader : faders_) {
        fader->refresh();
    }
    refreshTone();
}

} // namespace mivo
