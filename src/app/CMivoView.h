#pragma once

#include "app/SequencerTimers.h"
#include "link/ConsoleState.h"
#include "link/LinkInterfaces.h"
#include "link/LinkSequencer.h"
#include "serial/SerialOwner.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPushButton;

namespace mivo {

class ChangeMark;
class CHoverButton;
class Dialogs;
class EditHistory;
class ParameterPage;
class ProcessorProbe;
struct PortTried;

// Everything the user sees below the title: six command buttons, four page buttons and the
// four parameter pages, one visible at a time. The view runs the connection sequencer on its
// one-shot timers and is the serial driver's owner.
class CMivoView : public QWidget, private LinkUi, private LinkTimers, public SerialOwner {
    Q_OBJECT
public:
    enum Page { EffectPage = 0, MicPage = 1, MusicPage = 2, OutputPage = 3 };
    static constexpr int kPageCount = 4;

    CMivoView(ConsoleState& console, SerialPortInterface& port, Dialogs& dialogs,
              QWidget* parent = nullptr);
    // Says goodbye to a linked processor.
    ~CMivoView() override;

    EditHistory& history() const { return *history_; }
    ConsoleState& console() const { return console_; }
    Dialogs& dialogs() const { return dialogs_; }

    void RefreshAllPages();
    void SelectPage(int page);

    ParameterPage* page(int page) const { return pages_.at(static_cast<std::size_t>(page)); }
    int visiblePage() const;
    QPushButton* commandButton(int id) const;
    CHoverButton* pageButton(int page) const {
        return pageButtons_.at(static_cast<std::size_t>(page));
    }
    LinkSequencer& sequencer() { return sequencer_; }
    // During a write: closes the window once the write has ended, and returns true. False when
    // no write is under way.
    bool closeAfterWrite();
    // The device behind a port number (the serial layer knows its devices): the name the status
    // bar, the history and the link's failure messages give a port.
    void setPortNames(std::function<std::optional<std::string>(int)> names) {
        portNames_ = std::move(names);
    }

    void OpenPreset();
    // Opens this preset as the open button would after its dialog.
    void OpenPresetFile(const QString& path);
    // False when nothing was saved (cancelled or failed).
    bool SavePreset();
    void ModeButton();
    void ReadButton();
    void WriteButton();
    void DisconnectButton();

    // Asks what to do with changes that are neither saved nor written, then runs `proceed` when
    // the console may go on: at once, after a save, or after a write completes. False when it
    // did not run now.
    bool settleChanges(const std::function<void()>& proceed);
    // Loads an image as a preset is loaded: one undoable step, sending nothing, the new
    // reference. `file` is what the status bar names.
    void LoadImage(const ParameterImage& image, const QString& file);
    // Takes `offsets` over from `other` as one undoable step, sent live while linked; the step
    // is named `stepText`, or as a comparison's values are.
    void TakeValues(const ParameterImage& other, const std::vector<std::size_t>& offsets,
                    const QString& stepText = {});
    // Reads the processor into `done` without touching the console's setting or link.
    bool ReadProcessor(std::function<void(const ParameterImage&)> done);

    // A link sequence is running (buttons and menu items wait for it).
    bool busy() const;
    bool probing() const;
    // The preset file the setting came from or went to last, empty when none.
    const QString& presetFile() const { return presetFile_; }
    // The device linked now, or empty.
    QString linkedPort() const;
    // The device of the last completed read or write, or empty: the history History… lists.
    const QString& lastPort() const { return lastPort_; }
    // The page buttons' marks, for tests.
    bool pageButtonMarked(int page) const;
    void refreshChangeMarks();

signals:
    // Buttons enabled or disabled, the link, the history or the preset file changed.
    void editorStateChanged();
    // A preset was opened or saved: the recent list takes it.
    void presetFileUsed(const QString& path);

public:
    // SerialOwner
    void serialChar(std::uint8_t byte, int portNumber) override;
    void serialError(const std::string& text) override;
    void portLost() override;
    void openFailed(const OpenProblem& problem) override;

signals:
    // A read or a write of the whole image has completed with the device `device`.
    void transferCompleted(bool written, const QString& device);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Tab on the view, after a box handed it the focus, goes on from that box.
    bool focusNextPrevChild(bool next) override;

private:
    // LinkUi
    void setButtonEnabled(int id, bool enabled) override;
    void showMessage(std::string_view text) override;
    void refreshAllPages() override { RefreshAllPages(); }
    void refreshMicPage() override;
    void sequenceEnded(bool succeeded) override;
    void portSilent(int portNumber) override;
    // LinkTimers
    void arm(int id, int ms) override { timers_.arm(id, ms); }

    void createCommandButtons();
    void createPageButtons();
    // Tab order, Enter on buttons and the focus frame.
    void setUpKeyboard();
    void paintPageButtons(int selected);

    void startWrite();
    // Asks first when the image holds codes outside their fields' ranges: false when declined.
    bool mayWriteImage();
    void loadPresetFile(const QString& path);
    void historyApplied();
    std::string portName(int portNumber) const;
    // The ports the sequence behind a "not found" message tried, with what the driver said.
    std::vector<PortTried> portsTried(std::string_view notFound) const;

    enum class Pending { None, Read, Write };

    ConsoleState& console_;
    SerialPortInterface& port_;
    Dialogs& dialogs_;
    LinkSequencer sequencer_;
    EditHistory* history_;
    std::unique_ptr<ProcessorProbe> probe_;
    Pending pending_ = Pending::None;
    // What runs once the write the user chose over discarding has completed.
    std::function<void()> afterWrite_;
    QString presetFile_;
    QString lastPort_;
    std::array<ChangeMark*, kPageCount> pageMarks_{};
    std::map<int, QPushButton*> commandButtons_;
    std::array<CHoverButton*, kPageCount> pageButtons_{};
    std::array<ParameterPage*, kPageCount> pages_{};
    SequencerTimers timers_{*this, [this](int id) { sequencer_.timerFired(id); }};
    // Devices that did not open during the sequence in progress.
    std::vector<OpenProblem> openProblems_;
    bool closeWhenDone_ = false;
    std::function<std::optional<std::string>(int)> portNames_;
    // The control that last handed the focus to the view (a box on Enter or Escape).
    QPointer<QWidget> handedFocus_;
};

} // namespace mivo
