#pragma once

#include "edit/DeviceMirror.h"
#include "link/ConsoleState.h"
#include "link/LinkInterfaces.h"
#include "link/LinkSequencer.h"
#include "serial/LinkHost.h"
#include "serial/LinkObserver.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mivo {

class CSerialPort;
class Dialogs;
class EditHistory;
class ProcessorProbe;
struct PortTried;

// The console's session without its widgets: the link to the processor (on a link host, whose
// observer it is) and the Compare read beside it, what a failed link tells, the preset file in
// use, the undo history and what the processor holds. The view, the menus, the status bar and
// the other windows show it and ask it what may happen now; it tells them through its signals.
class ConsoleSession : public QObject, private LinkObserver {
    Q_OBJECT
public:
    // `port` is what the console sends through; `driver`, the serial driver behind it if any,
    // hands its received bytes and reports to the session's link.
    ConsoleSession(ConsoleState& console, SerialPortInterface& port, Dialogs& dialogs,
                   CSerialPort* driver = nullptr, QObject* parent = nullptr);
    // Says goodbye to a linked processor.
    ~ConsoleSession() override;

    ConsoleState& console() const { return console_; }
    Dialogs& dialogs() const { return dialogs_; }
    EditHistory& history() const { return *history_; }
    // Where the pages send: the port, with the processor's mirror kept up to date.
    SerialPortInterface& linkPort() { return mirroredPort_; }
    // The window's link; a test without a driver hands it bytes and a lost port.
    LinkHost& linkHost() { return host_; }
    const LinkSequencer& sequencer() const { return host_.sequencer(); }

    // The device behind a port number (the serial layer knows its devices): the name the status
    // bar, the history and the link's failure messages give a port.
    void setPortNames(std::function<std::optional<std::string>(int)> names) {
        portNames_ = std::move(names);
    }
    // The devices named for this run and kept in the ports list, as the scan takes them: a failed
    // link reports each of them first, the ones that are not there too.
    void setNamedPorts(std::function<std::vector<std::string>()> named) {
        namedPorts_ = std::move(named);
    }
    // Takes a write that is not linked to the room chosen in the rooms panel: false leaves it
    // to the usual ports.
    void setRoomWriter(std::function<bool()> writer) { roomWriter_ = std::move(writer); }
    // The room of the open venue the console is linked to, named by what a write says.
    void setLinkedRoom(const QString& room) { linkedRoom_ = room; }

    // The command buttons' handlers.
    void OpenPreset();
    // Opens this preset as the open button would after its dialog.
    void openPresetFile(const QString& path);
    // Asks for a name, then saves. False when nothing was saved (cancelled or failed).
    bool SavePreset();
    // Saves to the preset file that is open without asking; asks for a name when none is.
    bool saveToOpenPreset();
    void ModeButton();
    void ReadButton();
    void WriteButton();
    // Writes into the processor of this room of the open venue, asked first as the write button
    // asks; the link must already be routed to its port. False when it did not start.
    bool writeToRoom(const QString& room, const std::string& device);
    void DisconnectButton();
    // While linked: writes the console's whole setting, bytes no live frame carries included.
    // False when it did not start.
    bool writeWholeSetting();
    // During a write: asks for the window to close once the write has ended, and returns true.
    // False when no write is under way.
    bool closeAfterWrite();

    // Asks what to do with changes that are neither saved nor written, then runs `proceed` when
    // the console may go on: at once, after a save, or after a write completes. False when it
    // did not run now.
    bool settleChanges(const std::function<void()>& proceed);
    // Loads an image as a preset is loaded: one undoable step, sending nothing, the new
    // reference. `file` is what the status bar names.
    void loadImage(const ParameterImage& image, const QString& file);
    // Takes `offsets` over from `other` as one undoable step, sent live while linked; the step
    // is named `stepText`, or as a comparison's values are.
    void takeValues(const ParameterImage& other, const std::vector<std::size_t>& offsets,
                    const QString& stepText = {});
    // Reads the processor into `done` without touching the console's setting or link.
    bool readProcessor(std::function<void(const ParameterImage&)> done);

    // Whether the link leaves command button `id` enabled now.
    bool buttonEnabled(int id) const;
    // Whether command `id` may be given now: its button is enabled and no Compare read holds
    // the port.
    bool commandAvailable(int id) const { return buttonEnabled(id) && !probing(); }
    // Whether a link may start now as the read button starts one: not while a link runs or
    // stands.
    bool mayStartLink() const { return buttonEnabled(button::kRead) && !console_.linkReady; }
    // A link sequence is running (buttons and menu items wait for it).
    bool busy() const;
    // Where the link stands as the status bar names it: a sequence whose outcome is known (its
    // message is up) has ended there.
    enum class LinkShown { NotLinked, Linking, Linked, Disconnecting };
    LinkShown linkShown() const;
    // The setting holds changes, as the title and the status bar mark it: not while a read is
    // replacing the setting with the processor's.
    bool showsChanges() const;
    bool probing() const;
    // The preset file the setting came from or went to last, empty when none.
    const QString& presetFile() const { return presetFile_; }
    // The device linked now, or empty.
    QString linkedPort() const;
    // What the linked processor holds as far as the console knows; unknown when not linked.
    const DeviceMirror& deviceMirror() const { return mirror_; }
    // The device of the last completed read or write, or empty: the history History… lists.
    const QString& lastPort() const { return lastPort_; }
    std::string portName(int portNumber) const;

signals:
    // Buttons enabled or disabled, the link, the history or the preset file changed.
    void editorStateChanged();
    // A preset was opened or saved: the recent list takes it.
    void presetFileUsed(const QString& path);
    // A read or a write of the whole image has completed with the device `device`.
    void transferCompleted(bool written, const QString& device);
    // The image changed under the pages: every page shows it again (RefreshAllPages).
    void pagesChanged();
    // The extension block came or went: the microphone page enables its tone bands again.
    void micPageChanged();
    // The link enabled or disabled a command button.
    void buttonChanged(int id, bool enabled);
    // The history's reference or steps changed: the change marks follow.
    void referenceChanged();
    // A write asked to close the window after it has ended.
    void closeRequested();

private:
    // LinkObserver
    void setButtonEnabled(int id, bool enabled) override;
    void showMessage(std::string_view text) override;
    // Called once a read has taken the processor's setting in.
    void refreshAllPages() override;
    void refreshMicPage() override { emit micPageChanged(); }
    void sequenceEnded(bool succeeded) override;
    // Notes a network port that did not answer the greeting, for the failure's details.
    void portSilent(int portNumber, bool noise) override;
    void serialError(const std::string& text) override;
    void connectionDropped(const std::string& device, const std::string& report) override;
    void openFailed(const OpenProblem& problem) override;

    void startWrite();
    // Asks naming where the write goes (`room` empty: the ports the link will try), then starts.
    bool writeAsked(const QString& room, const std::string& device);
    // The devices a link would try now, in order.
    std::vector<std::string> portsToTry();
    // The editor takes the outcome of the transfer in, before the link's message tells of it.
    void settleTransfer();
    // Asks first when the image holds codes outside their fields' ranges: false when declined.
    bool mayWriteImage();
    void loadPresetFile(const QString& path);
    bool savePresetTo(const QString& path);
    // The ports the sequence behind a "not found" message tried, with what the driver said.
    std::vector<PortTried> portsTried(std::string_view notFound) const;

    enum class Pending { None, Read, Write };

    ConsoleState& console_;
    DeviceMirror mirror_;
    // Every frame the session, the pages and the sequencer send goes through it.
    MirroringPort mirroredPort_;
    SerialPortInterface& port_;
    Dialogs& dialogs_;
    LinkHost host_;
    EditHistory* history_;
    std::unique_ptr<ProcessorProbe> probe_;
    // The command buttons as the link leaves them: all enabled but Disconnect at the start.
    std::map<int, bool> buttons_;
    Pending pending_ = Pending::None;
    // The sequence's outcome has been taken in; only its message and end are still to come.
    bool settled_ = false;
    // What runs once the write the user chose over discarding has completed.
    std::function<void()> afterWrite_;
    QString presetFile_;
    // The preset file a save goes to without asking: one opened as a preset or saved, never a
    // snapshot (kept as it was taken) nor a file that did not load as a preset.
    QString savePath_;
    QString lastPort_;
    // Devices that did not open during the sequence in progress.
    std::vector<OpenProblem> openProblems_;
    bool closeWhenDone_ = false;
    std::function<std::optional<std::string>(int)> portNames_;
    std::function<std::vector<std::string>()> namedPorts_;
    std::function<bool()> roomWriter_;
    QString linkedRoom_;
    // The room the write under way goes to, empty for none.
    QString writeRoom_;
};

} // namespace mivo
