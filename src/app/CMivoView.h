#pragma once

#include "link/ConsoleState.h"
#include "link/LinkInterfaces.h"
#include "link/LinkSequencer.h"
#include "serial/SerialOwner.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QPushButton;
class QTimer;

namespace mivo {

class CHoverButton;
class Dialogs;
class ParameterPage;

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
    // The device behind a port number, to name a network port whose processor did not answer.
    void setPortNames(std::function<std::optional<std::string>(int)> names) {
        portNames_ = std::move(names);
    }

    void OpenPreset();
    void SavePreset();
    void ModeButton();

    // SerialOwner
    void serialChar(std::uint8_t byte, int portNumber) override;
    void serialError(const std::string& text) override;
    void portLost() override;
    void openFailed(const OpenProblem& problem) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // LinkUi
    void setButtonEnabled(int id, bool enabled) override;
    void showMessage(std::string_view text) override;
    void refreshAllPages() override { RefreshAllPages(); }
    void refreshMicPage() override;
    void sequenceEnded(bool succeeded) override;
    void portSilent(int portNumber) override;
    // LinkTimers
    void arm(int id, int ms) override;

    void createCommandButtons();
    void createPageButtons();
    void paintPageButtons(int selected);

    ConsoleState& console_;
    SerialPortInterface& port_;
    Dialogs& dialogs_;
    LinkSequencer sequencer_;
    std::map<int, QPushButton*> commandButtons_;
    std::array<CHoverButton*, kPageCount> pageButtons_{};
    std::array<ParameterPage*, kPageCount> pages_{};
    std::map<int, QTimer*> timers_;
    // Devices that did not open during the sequence in progress.
    std::vector<OpenProblem> openProblems_;
    bool closeWhenDone_ = false;
    std::function<std::optional<std::string>(int)> portNames_;
};

} // namespace mivo
