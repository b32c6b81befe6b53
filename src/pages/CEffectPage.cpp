/*
 * Builds the effect page from tables of control numbers and record bytes and keeps it in step with
 * the parameter image. Each fader and band column gets a function that works out its image offset
 * when called, so the same controls move to another record once the mode byte changes. A press on
 * the mode or extension arrows goes through the editor, which returns an outcome; the page updates
 * its texts and then hands that outcome to context_.send. The builders have to run before the
 * first refresh, which follows the pointers they store.
 */
#include "pages/CEffectPage.h"

#include "model/DisplayTexts.h"
#include "pages/CoreTexts.h"
#include "pages/PageControls.h"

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

// A fader over a byte of the effect record; which record it edits is the editor's rule
// (`effectField`): the current mode's, or record 0 for the sends.
struct EffectFader {
    int slider, edit;
    // Counted from the start of a record, not of the image: the delay is 2, which in mode 1 is
    // image byte 5 + 18 + 2 = 25.
    std::size_t recordByte;
    // The source text. QT_TRANSLATE_NOOP only marks it for lupdate; tr() looks it up when the
    // control is built, so the context given there has to be this class.
    const char* caption;
};
// "效果参数": 0..100.
constexpr std::array<EffectFader, 4> kEffectFaders = {{
    {1105, 1016, fx::kDelay, QT_TRANSLATE_NOOP("mivo::CEffectPage", "延时")},
    {1106, 1019, fx::kRepeat, QT_TRANSLATE_NOOP("mivo::CEffectPage", "重复")},
    {1107, 1022, fx::kReverbTime, QT_TRANSLATE_NOOP("mivo::CEffectPage", "混响时间")},
    {1023, 1024, fx::kReverbEchoMix, QT_TRANSLATE_NOOP("mivo::CEffectPage", "混响/回声")},
}};
// "效果音量": 0..50.
constexpr std::array<EffectFader, 5> kLevelFaders = {{
    {1094, 1093, fx::kMainLevel, QT_TRANSLATE_NOOP("mivo::CEffectPage", "主音量")},
    {1096, 1095, fx::kToLeftRight, QT_TRANSLATE_NOOP("mivo::CEffectPage", "到左右")},
    {1098, 1097, fx::kToCenter, QT_TRANSLATE_NOOP("mivo::CEffectPage", "到中置")},
    {1100, 1099, fx::kToAux1, QT_TRANSLATE_NOOP("mivo::CEffectPage", "到辅助1")},
    {1102, 1101, fx::kToAux2, QT_TRANSLATE_NOOP("mivo::CEffectPage", "到辅助2")},
}};

// Control numbers hold within one page only: 1108 is the mode box here and the gain text of the
// first band on the microphone page.
constexpr int kModeBox = 1108, kModeArrows = 1109;
constexpr int kExtensionBox = 1103, kExtensionArrows = 1104;

// "效果参量均衡": type, gain slider, gain text, frequency, its arrows, Q, its arrows.
constexpr std::array<BandColumn::Ids, fx::kEqCount> kBandIds = {{
    {1085, 1081, 1079, 1083, 1089, 1084, 1090},
    {1088, 1082, 1080, 1086, 1091, 1087, 1092},
}};
constexpr std::array<const char*, fx::kEqCount> kBandCaptions = {
    QT_TRANSLATE_NOOP("mivo::CEffectPage", "均衡1:"),
    QT_TRANSLATE_NOOP("mivo::CEffectPage", "均衡2:")};
// Restricted editing locks the gain of a bandpass band on the first band only.
constexpr std::array<bool, fx::kEqCount> kBandPassGainLocked = {true, false};
// Arrows and refresh write two decimals and "KH"; a commit writes one decimal and "KHz".
constexpr FrequencyBox::Formats kFrequencyTexts = {
    {2, text::kEffectKiloSuffix, KiloFactor::Single},
    {2, text::kEffectKiloSuffix, KiloFactor::Single},
    {1, text::kKiloSuffix, KiloFactor::Double},
};

// --- Layout, in dialog units ---------------------------------------------------------------

constexpr int kGroupTop = 144;
constexpr int kGroupHeight = 148;
// The scales are fixed texts, top to bottom, and do not follow the field table: a changed range
// needs a changed scale here.
const std::array<QString, 3> kEffectScale = {"100", "50", "0"};
const std::array<QString, 3> kLevelScale = {"50", "25", "0"};
// Gain codes 48, 24 and 0 in decibels: 48 * 0.5 - 12 = 12, 24 * 0.5 - 12 = 0 and 0 * 0.5 - 12 =
// -12.
const std::array<QString, 3> kGainScale = {"+12dB", "0   dB", "-12dB"};

// A caption between two short lines; its leading blanks are part of it, so the gap on the
// right matches them.
void placeHeading(QWidget* page, const QString& caption, int left, int right, int top) {
    const QFontMetrics metrics = page->fontMetrics();
    const int shown = metrics.horizontalAdvance(caption.trimmed());
    const int blanks = metrics.horizontalAdvance(caption) - shown;
    const int centre = du(left + right) / 2;
    // Only the visible part is centred; the blanks hang out to the left. With 60 pixels shown, 20
    // of blanks and the centre at 200, the label starts at 150 and the text runs from 170 to 230.
    const QRect label(centre - shown / 2 - blanks, du(top), blanks + shown + 2, du(9));
    makeLabel(page, label, caption, Qt::AlignLeft | Qt::AlignVCenter);
    const int lineY = label.center().y();
    const int lineLength = du(14);
    // The left line ends just before the label, whose blanks make the gap; the right line has to
    // add the same gap itself. In the example above it starts at 231 + 20 = 251.
    for (const int x : {label.left() - lineLength - 1, label.right() + blanks}) {
        makeLine(page, {x, lineY - 1, lineLength, 3}, QFrame::HLine);
    }
}

} // namespace

CEffectPage::CEffectPage(ConsoleState& console, FrameSink& sink, QWidget* parent)
    : ParameterPage(console, sink, GraphPage::Effect, parent) {
    buildParameters();
    buildLevels();
    buildBands();
    applyPageLook(this);
    // Has to come last, as it dereferences mode_, extension_ and every entry of bands_, which are
    // null until the builders have run.
    PageRefresh();
}

void CEffectPage::buildParameters() {
    constexpr int kLeft = 3, kGroupWidth = 146;
    makeGroup(this, duRect(kLeft, kGroupTop, kGroupWidth, kGroupHeight), {});

    constexpr int kRow = kGroupTop + 9;
    const auto label = Qt::AlignRight | Qt::AlignVCenter;
    makeLabel(this, duRect(7, kRow, 27, 11), tr("效果模式:"), label);
    mode_ = new SteppedValueBox(this, kModeBox, kModeArrows);
    mode_->edit()->setGeometry(duRect(35, kRow, 22, 11));
    mode_->arrows()->setGeometry(duRect(57, kRow, 8, 11));
    mode_->stepped = [this](int delta) { stepMode(delta); };
    context_.watch(mode_->edit(), fixedOffset(kFxMode));

    makeLabel(this, duRect(72, kRow, 31, 11), tr("效果扩展:"), label);
    extension_ = new SteppedValueBox(this, kExtensionBox, kExtensionArrows);
    extension_->edit()->setGeometry(duRect(104, kRow, 24, 11));
    extension_->arrows()->setGeometry(duRect(128, kRow, 8, 11));
    extension_->stepped = [this](int delta) { stepExtension(delta); };
    // The mode is one byte for the whole image, but each record has an extension byte of its own,
    // so this offset is worked out anew on every call.
    context_.watch(extension_->edit(),
                   [this] { return effectField(context_.image(), fx::kExtension); });

    placeHeading(this, tr("       效果参数"), kLeft, kLeft + kGroupWidth, kRow + 14);

    constexpr int kColumn = 35;
    for (std::size_t i = 0; i < kEffectFaders.size(); ++i) {
        const EffectFader& f = kEffectFaders[i];
        // The table entry is captured by value and the image is read at the call, so the function
        // outlives the loop and follows later mode changes.
        auto* fader = new LevelFader(context_, this, f.slider, f.edit, [this, f] {
            return effectField(context_.image(), f.recordByte);
        });
        placeFader(this, fader, tr(f.caption),
                   {kLeft + 3 + kColumn * static_cast<int>(i), kRow + 25, kColumn, 84, 13},
                   kEffectScale);
        faders_.push_back(fader);
    }
}

void CEffectPage::buildLevels() {
    constexpr int kLeft = 152, kColumn = 34;
    makeGroup(this, duRect(kLeft, kGroupTop, 178, kGroupHeight), tr("效果音量"));
    for (std::size_t i = 0; i < kLevelFaders.size(); ++i) {
        const EffectFader& f = kLevelFaders[i];
        auto* fader = new LevelFader(context_, this, f.slider, f.edit, [this, f] {
            return effectField(context_.image(), f.recordByte);
        });
        placeFader(this, fader, tr(f.caption),
                   {kLeft + 4 + kColumn * static_cast<int>(i), kGroupTop + 11, kColumn, 108, 10},
                   kLevelScale);
        // Joins the parameter faders in one list, so a single loop in PageRefresh covers both
        // groups.
        faders_.push_back(fader);
    }
}

void CEffectPage::buildBands() {
    constexpr int kLeft = 333, kColumn = 62;
    makeGroup(this, duRect(kLeft, kGroupTop, 168, kGroupHeight), tr("效果参量均衡"));
    for (std::size_t b = 0; b < bands_.size(); ++b) {
        BandColumn::Style style;
        style.frequency = kFrequencyTexts;
        style.restrictedBandPassGain = kBandPassGainLocked[b];
        style.qEditFiltered = true;
        // The bands start at record bytes 10 and 14. In mode 2 the second one starts at 5 + 2 * 18
        // + 14 = 55 and ends at 58, the last byte before the microphone block.
        const std::size_t recordByte = fx::kEq + kBandSize * b;
        bands_[b] = new BandColumn(
            context_, this, kBandIds[b],
            [this, recordByte] { return effectField(context_.image(), recordByte); }, style);
        placeBand(this, bands_[b], tr(kBandCaptions[b]),
                  {kLeft + 27 + (kColumn + 10) * static_cast<int>(b), kGroupTop + 11, kColumn, 68});
    }
    // Takes the geometry of the first slider, so it has to follow placeBand.
    placeScale(this, bands_[0]->gainSlider()->geometry(), 24, kGainScale);
}

void CEffectPage::stepMode(int delta) {
    // From here on the offset functions point into the record of the new mode, so everything that
    // reads the image has to come after this step.
    const EditOutcome edit = context_.editor().step(kFxMode, delta);
    mode_->setText(shownEffectModeName(context_.image()[kFxMode]));
    redrawGraph();
    PageRefresh();
    // The band types belong to the record and may differ in the new one, so the edit locks are set
    // again after the refresh.
    EditRestriction();
    // Only the mode goes out: the processor holds the new mode's record already.
    context_.send(edit);
}

// An up press shows the on text even if the byte was on already; the next PageRefresh goes back to
// the text of the stored byte.
void CEffectPage::stepExtension(int delta) {
    const EditOutcome edit =
        context_.editor().step(effectField(context_.image(), fx::kExtension), delta);
    // The text follows the press, not the stored byte.
    extension_->setText(std::string(isUpStep(delta) ? text::kOn : text::kOffTrailing));
    context_.send(edit);
}

void CEffectPage::PageRefresh() {
    // Columns and faders ask for their offsets again, which is how the same controls come to show
    // another record after a mode change.
    for (BandColumn* band : bands_) {
        band->refresh();
    }
    for (LevelFader* fader : faders_) {
        fader->refresh();
    }
    const ParameterImage& image = context_.image();
    extension_->setText(
        std::string(effectExtensionText(image[effectField(image, fx::kExtension)])));
    // A mode from a file beyond the records shows record 0: the box names that mode.
    mode_->setText(shownEffectModeName(static_cast<int>(image.effectiveFxMode())));
}

} // namespace mivo
