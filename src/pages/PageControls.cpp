/*
 * Builds the controls that edit bytes of the parameter image, and places them on a page. A user's
 * action goes from the fader, box or arrows to the context's editor, and the control then rewrites
 * what it shows. LevelFader and BandColumn send the frames themselves; FrequencyBox and
 * SteppedValueBox leave that to their owner through a callback. refresh goes the other way, from
 * image to widgets, with fader signals blocked so that it never counts as an edit. Offsets are
 * functions asked at each use, so a control can follow a byte that moves with the effect mode.
 */
#include "pages/PageControls.h"

#include "model/DisplayTexts.h"
#include "widgets/CFilterEdit.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <optional>

namespace mivo {
namespace {

QString qtext(std::string_view text) {
    // A string_view need not end in a zero byte, so the length goes along.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Only marked for translation here; markLocked translates it at each use, under this same context.
constexpr const char* kLockedTip = QT_TRANSLATE_NOOP(
    "mivo::PageControls", "简易模式下已锁定：按上方的模式按钮切换到全功能模式即可修改。");

constexpr int kGainPositions = 24; // 25 positions of 1 dB, +12 dB at the top
// What the value boxes above the faders let be typed: digits and a point; a gain's sign too.
constexpr std::uint8_t kLevelFilter = 2;
constexpr std::uint8_t kGainFilter = 3;

// A value box above a fader: typed into, committed as a frequency box is.
CFilterEdit* makeFaderBox(QWidget* parent, std::uint8_t filter) {
    auto* box = new CFilterEdit(parent);
    box->setFilterMode(filter);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

// The number typed into a box, whole or with decimals; none for anything else.
std::optional<double> typedNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QSlider* makeFader(QWidget* parent, int id, int maximum) {
    auto* slider = new QSlider(Qt::Vertical, parent);
    setControlId(slider, id);
    slider->setRange(0, maximum);
    slider->setPageStep(1);
    slider->setSingleStep(1);
    // Position 0 is the top; Down moves the thumb down, toward the larger position.
    slider->setInvertedAppearance(true);
    slider->setInvertedControls(true);
    slider->setTickPosition(QSlider::TicksBothSides);
    // An interval as long as the whole range leaves ticks at the two ends.
    slider->setTickInterval(maximum);
    return slider;
}

// Every way a trackbar notifies its owner: a move, a key or page action (also at a bound), and
// the end of a drag or a click on the thumb.
template <typename Handler> void onFaderNotification(QSlider* slider, QObject* owner, Handler h) {
    // Qt emits actionTriggered when sliderPosition has moved but value has not, so a handler must
    // read sliderPosition. One key press can set off both this and valueChanged, so a handler must
    // also do nothing when the position already matches the image.
    QObject::connect(slider, &QSlider::actionTriggered, owner, [h](int) { h(); });
    QObject::connect(slider, &QSlider::valueChanged, owner, [h](int) { h(); });
    QObject::connect(slider, &QSlider::sliderReleased, owner, h);
}

int gainPosition(int code) {
    // Code 48 (+12 dB) gives 0, code 24 (0 dB) gives 12 and code 0 (-12 dB) gives 24. An odd code
    // is cut down to the position above it: 25 gives 11.5, shown at 11.
    return static_cast<int>(std::trunc(24.0 - code / 2.0));
}

// Arrow keys in a box step its arrows.
class ArrowKeys : public QObject {
public:
    // The box is the parent and deletes the filter with itself, which is why callers keep no
    // pointer to it. The arrows are not owned and must live as long as the box takes keys.
    ArrowKeys(SpinArrows* arrows, QWidget* buddy) : QObject(buddy), arrows_(arrows) {
        buddy->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                // Sends the arrows' own signal, so that a key runs the same handler as a click.
                // Returning true keeps the key from the box.
                emit arrows_->stepped(key == Qt::Key_Up ? SpinArrows::kUp : SpinArrows::kDown);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    SpinArrows* arrows_;
};

} // namespace

// Changes the tip alone; enabling and disabling is left to the caller.
void markLocked(QWidget* control, bool locked) {
    control->setToolTip(locked ? QCoreApplication::translate("mivo::PageControls", kLockedTip)
                               : QString());
}

// --- SpinArrows ---------------------------------------------------------------------------

SpinArrows::SpinArrows(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    // With no focus policy here or on the buttons, a click on an arrow leaves the focus in the
    // box. The step then works from the stored byte, not from text still being typed.
    setFocusPolicy(Qt::NoFocus);
    for (QToolButton* b : {up_, down_}) {
        // A button held down emits clicked again and again, so the value keeps stepping.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, [this] { emit stepped(kUp); });
    connect(down_, &QToolButton::clicked, this, [this] { emit stepped(kDown); });
    resize(16, 22);
}

void SpinArrows::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        emit stepped(event->key() == Qt::Key_Up ? kUp : kDown);
        return;
    }
    QWidget::keyPressEvent(event);
}

// The lower button takes the odd pixel: a height of 23 splits into 11 and 12.
void SpinArrows::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

// --- DisplayOnlyEdit ------------------------------------------------------------------------

// --- LevelFader ------------------------------------------------------------------------------

LevelFader::LevelFader(const PageContext& context, QWidget* parent, int sliderId, int editId,
                       OffsetFn offset)
    : QObject(parent), context_(context), offset_(std::move(offset)),
      maximum_(fieldAt(offset_()).max), slider_(makeFader(parent, sliderId, maximum_)),
      edit_(makeFaderBox(parent, kLevelFilter)) {
    // maximum_ was read from the field that the offset gave during construction, and it also set
    // the fader's range. An offset that moves later must lead to fields with the same maximum.
    setControlId(edit_, editId);
    context_.watch(edit_, offset_);
    onFaderNotification(slider_, this, [this] { notified(); });
    connect(edit_, &CFilterEdit::focusLost, this, &LevelFader::typed);
}

// The position is the distance from the top: with a maximum of 60, a value of 45 sits at 15. The
// blocker matters most for a stored value above the maximum: 70 would put the thumb at 0, and
// notified, finding 0 instead of -10, would store 60 during a mere refresh.
void LevelFader::refresh() {
    const int value = context_.image()[offset()];
    const QSignalBlocker block(slider_);
    slider_->setValue(maximum_ - value);
    slider_->setSliderPosition(maximum_ - value);
    edit_->setText(qtext(levelText(value)));
}

void LevelFader::notified() {
    // Runs several times for one move. The first run stores the value, and the later ones find the
    // position in step with the image and stop.
    const std::size_t at = offset();
    const int stored = context_.image()[at];
    const int position = slider_->sliderPosition();
    if (position == maximum_ - stored) {
        return;
    }
    moveTo(maximum_ - position);
}

void LevelFader::typed() {
    const int stored = context_.image()[offset()];
    const std::optional<double> number = typedNumber(edit_->text());
    if (!number || edit_->text() == qtext(levelText(stored))) {
        edit_->setText(qtext(levelText(stored)));
        return;
    }
    moveTo(std::clamp(static_cast<int>(std::lround(*number)), 0, maximum_));
}

void LevelFader::moveTo(int value) {
    const std::size_t at = offset();
    // Read before the editor runs, as the value to go back to if the edit is refused.
    const int stored = context_.image()[at];
    const EditOutcome edit = context_.editor().moveTo(at, value);
    if (!edit.accepted) {
        // The main level above its maximum: the thumb and the text go back.
        const QSignalBlocker block(slider_);
        slider_->setValue(maximum_ - stored);
        slider_->setSliderPosition(maximum_ - stored);
        edit_->setText(qtext(levelText(stored)));
        return;
    }
    {
        // Needed when the value was typed: the thumb must follow without a second edit. The block
        // ends before afterStore runs.
        const QSignalBlocker block(slider_);
        slider_->setValue(maximum_ - value);
        slider_->setSliderPosition(maximum_ - value);
    }
    edit_->setText(qtext(levelText(value)));
    // Runs once the byte is stored and shown, but before its frames go out.
    if (afterStore) {
        afterStore(edit);
    }
    context_.send(edit);
}

// --- FrequencyBox ----------------------------------------------------------------------------

FrequencyBox::FrequencyBox(const PageContext& context, QWidget* parent, int editId, int arrowsId,
                           OffsetFn offset, Formats formats)
    : QObject(parent), context_(context), offset_(std::move(offset)), formats_(formats),
      edit_(new CFilterEdit(parent)), arrows_(new SpinArrows(parent)) {
    setControlId(edit_, editId);
    setControlId(arrows_, arrowsId);
    context_.watch(edit_, offset_);
    // Owned by the box, see ArrowKeys.
    new ArrowKeys(arrows_, edit_);
    connect(arrows_, &SpinArrows::stepped, this, &FrequencyBox::step);
    connect(edit_, &CFilterEdit::focusLost, this, &FrequencyBox::commit);
}

void FrequencyBox::show(const std::string& text) {
    // commit tells typed text from untouched text by comparing with written_, so new text must
    // reach the box through this method.
    written_ = QString::fromStdString(text);
    edit_->setText(written_);
}

void FrequencyBox::refresh() {
    show(formats_.refresh.text(context_.image()[offset_()]));
}

// The text is made from the byte read back after the edit, so it shows what was stored even if the
// step had no room. `changed` is called whatever the outcome.
void FrequencyBox::step(int delta) {
    const std::size_t at = offset_();
    const EditOutcome edit = context_.editor().step(at, delta);
    show(formats_.arrows.text(context_.image()[at]));
    if (changed) {
        changed(edit);
    }
}

// Uses the arrows' text format, so a band dragged on the graph reads like one that was stepped.
void FrequencyBox::moveTo(int index) {
    const std::size_t at = offset_();
    const EditOutcome edit = context_.editor().moveTo(at, index);
    show(formats_.arrows.text(context_.image()[at]));
    if (changed) {
        changed(edit);
    }
}

void FrequencyBox::commit() {
    const std::size_t at = offset_();
    // Leaving the box with the text it last wrote keeps the stored index.
    const std::string typed = edit_->text().toStdString();
    // The optional holds a view into `typed`, which must therefore be a named string that outlives
    // the call. Even with untouched text the box is rewritten in the commit format and `changed`
    // is called.
    const EditOutcome edit = context_.editor().commitFrequency(
        at, edit_->text() == written_ ? std::nullopt : std::optional<std::string_view>(typed));
    show(formats_.commit.text(context_.image()[at]));
    if (changed) {
        changed(edit);
    }
}

// --- BandColumn ------------------------------------------------------------------------------

BandColumn::BandColumn(const PageContext& context, QWidget* parent, Ids ids, OffsetFn bandOffset,
                       Style style)
    : QObject(parent), context_(context), offset_(std::move(bandOffset)), style_(style),
      typeButton_(new QPushButton(parent)),
      gainSlider_(makeFader(parent, ids.gainSlider, kGainPositions)),
      gainEdit_(makeFaderBox(parent, kGainFilter)),
      frequency_(new FrequencyBox(
          context, parent, ids.freqEdit, ids.freqArrows,
          [this] { return offset() + layout::kBandFreq; }, style.frequency)),
      qEdit_(style.qEditFiltered ? new CFilterEdit(parent) : new QLineEdit(parent)),
      qArrows_(new SpinArrows(parent)) {
    setControlId(typeButton_, ids.typeButton);
    setControlId(gainEdit_, ids.gainEdit);
    setControlId(qEdit_, ids.qEdit);
    setControlId(qArrows_, ids.qArrows);
    // The lambdas add the byte's place to the band's offset when they are asked, so the marks
    // follow the band if it moves. They capture this column, which must outlive their use. The
    // frequency box registers itself.
    context_.watch(typeButton_, [this] { return offset() + layout::kBandType; });
    context_.watch(gainEdit_, [this] { return offset() + layout::kBandGain; });
    context_.watch(qEdit_, [this] { return offset() + layout::kBandQ; });
    qEdit_->setAlignment(Qt::AlignCenter);
    frequency_->edit()->setAlignment(Qt::AlignCenter);
    new ArrowKeys(qArrows_, qEdit_);

    onFaderNotification(gainSlider_, this, [this] { gainNotified(); });
    connect(gainEdit_, &CFilterEdit::focusLost, this, &BandColumn::gainTyped);
    connect(typeButton_, &QPushButton::clicked, this, &BandColumn::typePressed);
    connect(qArrows_, &SpinArrows::stepped, this, &BandColumn::qStepped);
    // The frequency box sends nothing itself; this puts its edits on the same path as gain, Q and
    // type.
    frequency_->changed = [this](const EditOutcome& edit) { changedBand(edit); };
}

// Everything is enabled and unmarked first, then applyTypeRule switches off what the type does not
// use. This undoes an earlier restrict, so a locked page must call restrict after refresh.
void BandColumn::refresh() {
    const EqBand band = context_.image().bandAt(offset());
    frequency_->refresh();
    qEdit_->setText(qtext(qText(band.q)));
    gainEdit_->setText(qtext(gainText(band.gain)));
    {
        // Without the blocker an odd code would be changed by being shown: see gainNotified.
        const QSignalBlocker block(gainSlider_);
        gainSlider_->setValue(gainPosition(band.gain));
        gainSlider_->setSliderPosition(gainPosition(band.gain));
    }
    typeButton_->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(gainEdit_), static_cast<QWidget*>(gainSlider_),
                       static_cast<QWidget*>(frequency_->edit()), static_cast<QWidget*>(qEdit_)}) {
        w->setEnabled(true);
    }
    for (QWidget* w : lockable()) {
        markLocked(w, false);
    }
    // A code above 5 has no name: the button keeps the caption it had.
    if (const auto name = filterTypeName(band.type)) {
        typeButton_->setText(qtext(*name));
    }
    applyTypeRule();
}

// Switches controls off but never on, so a caller must enable them first, as refresh and
// typePressed do. Bypass turns off gain, frequency and Q; BandPass and Notch the gain alone; the
// two shelves Q alone. A code that matches none of these leaves the controls as they were.
void BandColumn::applyTypeRule() {
    const auto type = static_cast<FilterType>(context_.image()[offset() + layout::kBandType]);
    const bool gainOff =
        type == FilterType::Bypass || type == FilterType::BandPass || type == FilterType::Notch;
    const bool freqOff = type == FilterType::Bypass;
    const bool qOff =
        type == FilterType::Bypass || type == FilterType::HighShelf || type == FilterType::LowShelf;
    if (gainOff) {
        gainEdit_->setEnabled(false);
        gainSlider_->setEnabled(false);
    }
    if (freqOff) {
        frequency_->edit()->setEnabled(false);
    }
    if (qOff) {
        qEdit_->setEnabled(false);
    }
}

// Locks type, frequency and Q whatever the type. The gain controls are set outright, on or off,
// replacing what applyTypeRule left there: a Notch locks them, and a BandPass does so if the style
// asks for it.
void BandColumn::restrict() {
    typeButton_->setEnabled(false);
    frequency_->edit()->setEnabled(false);
    qEdit_->setEnabled(false);
    const auto type = static_cast<FilterType>(context_.image()[offset() + layout::kBandType]);
    const bool gainLocked = type == FilterType::Notch ||
                            (type == FilterType::BandPass && style_.restrictedBandPassGain);
    gainEdit_->setEnabled(!gainLocked);
    gainSlider_->setEnabled(!gainLocked);
    markLockedFields(gainLocked);
}

std::array<QWidget*, 5> BandColumn::lockable() const {
    // refresh clears the tips through this list and markLockedFields sets them through it, so a
    // control added here gets both.
    return {typeButton_, frequency_->edit(), qEdit_, gainEdit_, gainSlider_};
}

void BandColumn::markLockedFields(bool gainLocked) {
    for (QWidget* w : lockable()) {
        // With the gain open, the tip goes on type, frequency and Q; with it locked, on all five.
        markLocked(w, gainLocked || (w != gainEdit_ && w != gainSlider_));
    }
}

// These answers come from the enabled state of the widgets, so they cover both the type rule and
// the lock without keeping a flag of their own.
bool BandColumn::frequencyMovable() const {
    return frequency_->edit()->isEnabled();
}

bool BandColumn::gainMovable() const {
    return gainSlider_->isEnabled();
}

bool BandColumn::qMovable() const {
    return qEdit_->isEnabled();
}

bool BandColumn::typeMovable() const {
    return typeButton_->isEnabled();
}

void BandColumn::moveFrequencyTo(int index) {
    frequency_->moveTo(index);
}

// Shows the code it was given without reading it back, so the caller must pass one the editor will
// store. Unlike the fader, it can store an odd code: 25 stays 25 with the thumb at 11, as the
// blocker keeps gainNotified from making it 26.
void BandColumn::moveGainTo(int code) {
    const std::size_t at = offset() + layout::kBandGain;
    const EditOutcome edit = context_.editor().moveTo(at, code);
    gainEdit_->setText(qtext(gainText(code)));
    {
        const QSignalBlocker block(gainSlider_);
        gainSlider_->setValue(gainPosition(code));
        gainSlider_->setSliderPosition(gainPosition(code));
    }
    changedBand(edit);
}

void BandColumn::gainNotified() {
    const std::size_t at = offset() + layout::kBandGain;
    const int code = context_.image()[at];
    const int position = gainSlider_->sliderPosition();
    // Compared as real numbers: an odd code lies between two positions, so the first
    // notification stores the even code of the position shown.
    if (2 * position == 2 * kGainPositions - code) {
        return;
    }
    // Stored code 25 shows at position 11. There 22 differs from 48 - 25 = 23, so 48 - 22 = 26 is
    // stored, and the next notification finds 22 on both sides and stops.
    storeGain(2 * kGainPositions - 2 * position);
}

void BandColumn::gainTyped() {
    const int code = context_.image()[offset() + layout::kBandGain];
    const std::optional<double> decibels = typedNumber(gainEdit_->text());
    // Comparing the text also protects an odd code: leaving the box untouched does not round it to
    // a whole decibel.
    if (!decibels || gainEdit_->text() == qtext(gainText(code))) {
        gainEdit_->setText(qtext(gainText(code)));
        return;
    }
    // Whole decibels, as the fader stores them: the code is twice the gain above -12 dB.
    const int steps = std::clamp(static_cast<int>(std::lround(*decibels)), -kGainPositions / 2,
                                 kGainPositions / 2);
    // Typing 4.4 gives 4 steps and code 32, at position 8; typing 15 is held to 12 and gives code
    // 48, at position 0.
    storeGain(2 * steps + kGainPositions);
    const QSignalBlocker block(gainSlider_);
    // storeGain leaves the fader alone, since its other caller starts from the fader. After
    // typing, the thumb has to be moved here.
    gainSlider_->setValue(gainPosition(context_.image()[offset() + layout::kBandGain]));
    gainSlider_->setSliderPosition(gainSlider_->value());
}

void BandColumn::storeGain(int code) {
    const std::size_t at = offset() + layout::kBandGain;
    const EditOutcome edit = context_.editor().moveTo(at, code);
    // Read back from the image, so the box shows the stored code.
    gainEdit_->setText(qtext(gainText(context_.image()[at])));
    changedBand(edit);
}

// Pressing the button may leave a type that had controls switched off, so they are enabled before
// the new type's rule is applied.
void BandColumn::typePressed() {
    for (QWidget* w : {static_cast<QWidget*>(gainEdit_), static_cast<QWidget*>(gainSlider_),
                       static_cast<QWidget*>(frequency_->edit()), static_cast<QWidget*>(qEdit_)}) {
        w->setEnabled(true);
    }
    const std::size_t at = offset() + layout::kBandType;
    const EditOutcome edit = context_.editor().cycleType(at);
    // The name is used without a test, so cycleType must leave a type that has one.
    typeButton_->setText(qtext(*filterTypeName(context_.image()[at])));
    applyTypeRule();
    changedBand(edit);
}

void BandColumn::qStepped(int delta) {
    const std::size_t at = offset() + layout::kBandQ;
    const EditOutcome edit = context_.editor().step(at, delta);
    qEdit_->setText(qtext(qText(context_.image()[at])));
    changedBand(edit);
}

// The common end of a band edit, called once the image holds the new byte, so that the graph is
// drawn from it. afterChange runs before the frames go out. Both callbacks may be unset, and
// calling an empty std::function would throw.
void BandColumn::changedBand(const EditOutcome& edit) {
    if (context_.redrawGraph) {
        context_.redrawGraph();
    }
    if (afterChange) {
        afterChange(edit);
    }
    context_.send(edit);
}

// --- SteppedValueBox -------------------------------------------------------------------------

SteppedValueBox::SteppedValueBox(QWidget* parent, int editId, int arrowsId)
    : QObject(parent), edit_(new QLineEdit(parent)), arrows_(new SpinArrows(parent)) {
    // Holds no value of its own: the owner sets `stepped`, works out the new value and hands its
    // text back through setText.
    setControlId(edit_, editId);
    setControlId(arrows_, arrowsId);
    edit_->setAlignment(Qt::AlignCenter);
    // Nothing reads what is typed here; the next press or refresh rewrites it.
    edit_->setReadOnly(true);
    new ArrowKeys(arrows_, edit_);
    connect(arrows_, &SpinArrows::stepped, this, [this](int delta) {
        // Looked up at each press, so the owner may set it after construction.
        if (stepped) {
            stepped(delta);
        }
    });
}

void SteppedValueBox::setText(const std::string& text) {
    edit_->setText(QString::fromStdString(text));
}

// --- pagelayout ------------------------------------------------------------------------------

namespace pagelayout {
namespace {
const QColor kPageBackground(36, 40, 46);
const QColor kCaptionText(226, 230, 236);
const QColor kDisabledText(112, 112, 112);
const QColor kGroove(150, 150, 150);
} // namespace

// Call this after the page's faders exist: the page's palette passes down to its children, but the
// groove colour is set on the sliders found at this moment.
void applyPageLook(QWidget* page) {
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, kPageBackground);
    palette.setColor(QPalette::WindowText, kCaptionText);
    palette.setColor(QPalette::Disabled, QPalette::Text, kDisabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, kDisabledText);
    page->setPalette(palette);
    // A plain QWidget does not paint its Window colour unless told to.
    page->setAutoFillBackground(true);
    for (QSlider* slider : page->findChildren<QSlider*>()) {
        // Starts from the palette the slider has just inherited, so that only Highlight differs.
        QPalette faderPalette = slider->palette();
        faderPalette.setColor(QPalette::Highlight, kGroove);
        slider->setPalette(faderPalette);
    }
}

QGroupBox* makeGroup(QWidget* page, QRect rect, const QString& title) {
    auto* group = new QGroupBox(title, page);
    group->setGeometry(rect);
    group->setFocusPolicy(Qt::NoFocus);
    // Mouse events pass through to what lies beneath. The attribute also covers a widget's
    // children, so controls drawn inside the frame must be children of the page, not of the group.
    group->setAttribute(Qt::WA_TransparentForMouseEvents);
    return group;
}

QLabel* makeLabel(QWidget* page, QRect rect, const QString& text, Qt::Alignment align) {
    auto* label = new QLabel(text, page);
    label->setGeometry(rect);
    label->setAlignment(align);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QFrame* makeLine(QWidget* page, QRect rect, QFrame::Shape shape) {
    auto* line = new QFrame(page);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(rect);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    return line;
}

namespace {
// In the units that du and duRect convert, not in pixels.
constexpr int kCaptionHeight = 9;
constexpr int kRowHeight = 11;
constexpr int kSliderWidth = 14;
constexpr int kButtonHeight = 13;

void setFontPixels(QWidget* w, int pixels) {
    // A size of 0 keeps the font the widget inherits.
    if (pixels > 0) {
        QFont font = w->font();
        font.setPixelSize(pixels);
        w->setFont(font);
    }
}
} // namespace

// The slider's rectangle comes in already converted, while `width` is still to be converted. The
// texts run from top to bottom, and the labels stop one unit short of the slider.
void placeScale(QWidget* page, QRect slider, int width, const std::array<QString, 3>& texts,
                int fontPixels) {
    const int rowHeight = du(10);
    const int x = slider.left() - du(width);
    // The rows line up with the slider's top, middle and bottom. For a slider from 100 to 179 and
    // rows of 20 the tops are 100, 129 and 160; the + 1 is there because QRect::bottom is the last
    // row inside.
    const int tops[] = {slider.top(), slider.center().y() - rowHeight / 2,
                        slider.bottom() + 1 - rowHeight};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        setFontPixels(makeLabel(page, {x, tops[i], du(width - 1), rowHeight}, texts[i],
                                Qt::AlignRight | Qt::AlignVCenter),
                      fontPixels);
    }
}

void placeFader(QWidget* page, LevelFader* fader, const QString& caption, FaderColumn column,
                const std::array<QString, 3>& scale) {
    // Scale and slider are centred in the column as one block, while caption and value box are
    // centred on the slider. With x 0, width 40 and a scale of 10, the block starts at 8, the
    // slider at 18 and the centre is 25.
    const int blockLeft = column.x + (column.width - column.scaleWidth - kSliderWidth) / 2;
    const int sliderLeft = blockLeft + column.scaleWidth;
    const int centre = sliderLeft + kSliderWidth / 2;
    int y = column.top;
    if (!caption.isEmpty()) {
        const QRect rect =
            column.captionWidth > 0
                ? duRect(centre - column.captionWidth / 2, y, column.captionWidth, kCaptionHeight)
                : duRect(column.x, y, column.width, kCaptionHeight);
        makeLabel(page, rect, caption);
        // Without a caption the box and slider move up into its place.
        y += kCaptionHeight + 1;
    }
    fader->edit()->setGeometry(
        duRect(centre - column.valueWidth / 2, y, column.valueWidth, kRowHeight));
    const QRect slider = duRect(sliderLeft, y + kRowHeight + 2, kSliderWidth, column.sliderHeight);
    fader->slider()->setGeometry(slider);
    placeScale(page, slider, column.scaleWidth, scale);
}

void placeBand(QWidget* page, BandColumn* band, const QString& caption, BandPlace place) {
    // `y` runs down the column as parts are placed. With a caption, top 0 and a fader height of
    // 60, the gain box is at 10, the fader at 23, frequency at 86, Q at 99 and the type button at
    // 112.
    int y = place.top;
    if (!caption.isEmpty()) {
        makeLabel(page, duRect(place.x, y, place.width, kCaptionHeight), caption);
        y += kCaptionHeight + 1;
    }
    const int centre = place.x + place.width / 2;
    band->gainEdit()->setGeometry(
        duRect(centre - place.valueWidth / 2, y, place.valueWidth, kRowHeight));
    y += kRowHeight + 2;
    band->gainSlider()->setGeometry(
        duRect(centre - kSliderWidth / 2, y, kSliderWidth, place.sliderHeight));
    y += place.sliderHeight + 3;
    // Box and arrows share the band's width, so wider arrows leave a narrower box.
    const int boxWidth = place.width - place.arrowsWidth;
    band->frequency()->edit()->setGeometry(duRect(place.x, y, boxWidth, kRowHeight));
    band->frequency()->arrows()->setGeometry(
        duRect(place.x + boxWidth, y, place.arrowsWidth, kRowHeight));
    y += kRowHeight + 2;
    band->qEdit()->setGeometry(duRect(place.x, y, boxWidth, kRowHeight));
    band->qArrows()->setGeometry(duRect(place.x + boxWidth, y, place.arrowsWidth, kRowHeight));
    y += kRowHeight + 2;
    band->typeButton()->setGeometry(duRect(place.x, y, place.width, kButtonHeight));
    for (QWidget* w :
         {static_cast<QWidget*>(band->gainEdit()), static_cast<QWidget*>(band->frequency()->edit()),
          static_cast<QWidget*>(band->qEdit()), static_cast<QWidget*>(band->typeButton())}) {
        // Covers the widgets that show values; the caption keeps the page's font.
        setFontPixels(w, place.fontPixels);
    }
}
} // namespace pagelayout

} // namespace mivo
