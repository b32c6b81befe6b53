#pragma once

#include "edit/EditRules.h"
#include "model/ValueScales.h"
#include "pages/PageContext.h"
#include "widgets/CFilterEdit.h"

#include <QFrame>
#include <QLineEdit>
#include <QObject>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace mivo {

// Up-down arrows beside a box. They keep no value: each click, auto-repeat or Up/Down key
// reports one step, -1 for up and +1 for down, and the page decides what it means.
class SpinArrows : public QWidget {
    Q_OBJECT
public:
    static constexpr int kUp = -1;
    static constexpr int kDown = +1;

    explicit SpinArrows(QWidget* parent);
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    void stepped(int delta);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
};

// A vertical fader over a level byte, with its value box: position 0 is the top, the stored
// value is maximum - position, and a notification acts only when the position moved away from
// the one the stored value implies. A number typed into the box moves the fader there (brought
// into its range) when the box is left or Enter is pressed, as a frequency box takes its text.
class LevelFader : public QObject {
    Q_OBJECT
public:
    // The fader's range is its field's stored range.
    LevelFader(const PageContext& context, QWidget* parent, int sliderId, int editId,
               OffsetFn offset);

    QSlider* slider() const { return slider_; }
    QLineEdit* edit() const { return edit_; }
    std::size_t offset() const { return offset_(); }

    // Position and text from the image; sends nothing.
    void refresh();
    // Runs after the value is stored and shown, before the frame goes out.
    std::function<void(const EditOutcome&)> afterStore;

private:
    void notified();
    void typed();
    void moveTo(int value);

    const PageContext& context_;
    OffsetFn offset_;
    int maximum_;
    QSlider* slider_;
    CFilterEdit* edit_;
};

// How a frequency box writes its text.
struct FrequencyFormat {
    int decimals = 2;
    std::string_view kiloSuffix = "KHz";
    KiloFactor factor = KiloFactor::Single;
    std::string text(int index) const {
        return formatFrequency(index, decimals, kiloSuffix, factor);
    }
};

// A typed frequency box with its arrows, over one frequency byte. Arrows step it and losing the
// focus commits the typed text, by the editor's rules. Each change calls `changed`, which
// repaints and sends.
class FrequencyBox : public QObject {
    Q_OBJECT
public:
    struct Formats {
        FrequencyFormat arrows;
        FrequencyFormat refresh;
        FrequencyFormat commit;
    };

    FrequencyBox(const PageContext& context, QWidget* parent, int editId, int arrowsId,
                 OffsetFn offset, Formats formats);

    CFilterEdit* edit() const { return edit_; }
    SpinArrows* arrows() const { return arrows_; }
    void refresh();
    // The band point dragged on the graph to another grid index: written as the arrows write.
    void moveTo(int index);
    std::function<void(const EditOutcome&)> changed;

private:
    void step(int delta);
    void commit();
    void show(const std::string& text);

    const PageContext& context_;
    OffsetFn offset_;
    Formats formats_;
    CFilterEdit* edit_;
    SpinArrows* arrows_;
    // The text this box last wrote. Leaving the box with it unchanged keeps the stored index:
    // with one decimal, a written text does not always parse back to its own index.
    QString written_;
};

// One equaliser band: type button, gain fader and its box (a typed whole number of decibels
// moves the fader, as the level boxes take theirs), frequency box, Q box with arrows.
class BandColumn : public QObject {
    Q_OBJECT
public:
    struct Ids {
        int typeButton, gainSlider, gainEdit, freqEdit, freqArrows, qEdit, qArrows;
    };
    struct Style {
        FrequencyBox::Formats frequency;
        bool restrictedBandPassGain = false; // restricted editing also locks a bandpass gain
        bool qEditFiltered = false;          // the Q box filters typed characters
    };

    BandColumn(const PageContext& context, QWidget* parent, Ids ids, OffsetFn bandOffset,
               Style style);

    QPushButton* typeButton() const { return typeButton_; }
    QSlider* gainSlider() const { return gainSlider_; }
    QLineEdit* gainEdit() const { return gainEdit_; }
    FrequencyBox* frequency() const { return frequency_; }
    QLineEdit* qEdit() const { return qEdit_; }
    SpinArrows* qArrows() const { return qArrows_; }
    std::size_t offset() const { return offset_(); }

    // Texts, fader and caption from the image, every control enabled, then the type's rule.
    void refresh();
    // Restricted editing: type, frequency and Q locked, gain free but for the types the page
    // locks. Full-function editing is a refresh.
    void restrict();
    // Enables the controls as the type requires, from the base given.
    void applyTypeRule();
    // Tooltips on what restricted editing locks: type, frequency and Q, and the gain as given.
    void markLockedFields(bool gainLocked);
    // What the band's point on the graph may change: exactly what the band's boxes allow, so
    // restricted editing and the type's rule hold there too.
    bool frequencyMovable() const;
    bool gainMovable() const;
    bool qMovable() const;
    bool typeMovable() const;
    // The point moved: the same rules, texts, repaint and frame as the band's own controls.
    void moveFrequencyTo(int index);
    void moveGainTo(int code);
    void stepQ(int delta) { qStepped(delta); }
    void cycleType() { typePressed(); }

    // Runs after every change of the band, once it is stored, shown and repainted, before the
    // frame goes out (the microphone page's group link).
    std::function<void(const EditOutcome&)> afterChange;

private:
    std::array<QWidget*, 5> lockable() const;
    void gainNotified();
    void gainTyped();
    void storeGain(int code);
    void typePressed();
    void qStepped(int delta);
    void changedBand(const EditOutcome& edit);

    const PageContext& context_;
    OffsetFn offset_;
    Style style_;
    QPushButton* typeButton_;
    QSlider* gainSlider_;
    CFilterEdit* gainEdit_;
    FrequencyBox* frequency_;
    QLineEdit* qEdit_;
    SpinArrows* qArrows_;
};

// A value box with arrows (switches, limiter, input select, delays, contrast ...): the page
// runs each press through the editor and writes the text. Every press rewrites the text and
// sends, also at a bound.
class SteppedValueBox : public QObject {
    Q_OBJECT
public:
    SteppedValueBox(QWidget* parent, int editId, int arrowsId);

    QLineEdit* edit() const { return edit_; }
    SpinArrows* arrows() const { return arrows_; }
    void setText(const std::string& text);
    // Called with -1 (up) or +1 (down) for each press.
    std::function<void(int delta)> stepped;

private:
    QLineEdit* edit_;
    SpinArrows* arrows_;
};

// A control that restricted editing locks says so, and how to leave it, in its tooltip; `false`
// takes the tooltip away.
void markLocked(QWidget* control, bool locked);

// Placing controls on a page, in dialog units of two pixels, and the look pages share on the
// black view.
namespace pagelayout {
// One level fader of a page's table: its ids, its byte and its caption.
struct Fader {
    int slider, edit;
    std::size_t offset;
    const char* caption;
};

constexpr int du(int units) {
    return 2 * units;
}
inline QRect duRect(int x, int y, int w, int h) {
    return {du(x), du(y), du(w), du(h)};
}
// A dark page with light captions, disabled boxes that stay legible, and faders without a
// fill (with the top as the maximum, a fill from the top would read as the opposite level).
void applyPageLook(QWidget* page);
// A frame around a group of controls. It takes neither the focus nor the mouse: a move over it
// is a move over the page.
QGroupBox* makeGroup(QWidget* page, QRect rect, const QString& title);
// A caption the mouse passes through, so that moves over it reach the page.
QLabel* makeLabel(QWidget* page, QRect rect, const QString& text,
                  Qt::Alignment align = Qt::AlignCenter);
// A sunken line that the mouse passes through.
QFrame* makeLine(QWidget* page, QRect rect, QFrame::Shape shape);
// Top, middle and bottom texts of a fader's travel, right-aligned in the `width` units left of
// the slider, in a font of `fontPixels` pixels (0: the page's font).
void placeScale(QWidget* page, QRect slider, int width, const std::array<QString, 3>& texts,
                int fontPixels = 0);

// A fader column, in units: caption (when there is one), value box, then the slider with its
// scale at the left, centred in `width`.
struct FaderColumn {
    int x, top, width, sliderHeight, scaleWidth;
    int valueWidth = 24;  // the value box
    int captionWidth = 0; // 0: the caption spans the column; else it is centred over the slider
};
void placeFader(QWidget* page, LevelFader* fader, const QString& caption, FaderColumn column,
                const std::array<QString, 3>& scale);

// A band column, in units: caption (when there is one), gain box, gain slider, frequency and Q
// boxes with their arrows, type button.
// Narrow columns take narrower arrows and a smaller font in their boxes and button.
struct BandPlace {
    int x, top, width, sliderHeight;
    int valueWidth = 24; // the gain box
    int arrowsWidth = 8; // the arrows beside the frequency and Q boxes
    int fontPixels = 0;  // 0: the page's font; else the pixel size of the boxes and the button
};
void placeBand(QWidget* page, BandColumn* band, const QString& caption, BandPlace place);
} // namespace pagelayout

} // namespace mivo
