#include "app/ConsoleSession.h"

#include "app/Dialogs.h"
#include "app/EditHistory.h"
#include "app/FilePaths.h"
#include "app/PortFailureText.h"
#include "app/ProcessorProbe.h"
#include "app/RangeWarnings.h"
#include "app/RelayLogins.h"
#include "app/WriteTargetText.h"
#include "edit/FieldEditor.h"
#include "edit/ImageDifference.h"
#include "model/DisplayTexts.h"
#include "pages/CoreTexts.h"
#include "presets/PresetFile.h"
#include "serial/OpenProblem.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <iterator>
#include <utility>

namespace mivo {
namespace {

// The session's texts are the window's: they keep the view's translation context.
constexpr const char* kTextContext = "mivo::CMivoView";

QString viewText(const char* text) {
    return QCoreApplication::translate(kTextContext, text);
}

constexpr const char* kApplicationErrorCaption = kSerialErrorCaption;

// %1 the network port.
constexpr const char* kConnectionDropped =
    QT_TRANSLATE_NOOP("mivo::CMivoView", "网络端口 %1 的连接已中断，联机已结束。");

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// The store request is 5 characters and has no reply: this covers its way out and the
// processor's keeping of its setting.
constexpr int kStoreWaitMs = 200;

// Undo texts of the steps that change the setting as a whole.
constexpr const char* kLoadStep = QT_TRANSLATE_NOOP("mivo::CMivoView", "打开配置文件");
constexpr const char* kTakeStep = QT_TRANSLATE_NOOP("mivo::CMivoView", "采用选中的值");
constexpr const char* kPartialReadStep = QT_TRANSLATE_NOOP("mivo::CMivoView", "从设备读取");

// Beneath "The File is invalid...!": %1 the file, %2 its size, %3 and %4 the sizes a preset has.
constexpr const char* kWrongSize = QT_TRANSLATE_NOOP(
    "mivo::CMivoView",
    "“%1”有 %2 字节，不是配置文件：配置文件为 %3 字节（或只含主数据块的 %4 字节）。");

} // namespace

ConsoleSession::ConsoleSession(ConsoleState& console, SerialPortInterface& port, Dialogs& dialogs,
                               CSerialPort* driver, QObject* parent)
    : QObject(parent), console_(console), mirroredPort_(port, console.image, mirror_),
      port_(mirroredPort_), dialogs_(dialogs),
      host_(console, mirroredPort_, driver, LinkHost::Ownership::Keep, this),
      history_(nullptr), buttons_{{button::kOpenPreset, true}, {button::kSavePreset, true},
                                  {button::kRead, true},       {button::kWrite, true},
                                  {button::kMode, true},       {button::kDisconnect, false}} {
    // The history's ground and reference are the default image.
    console_.image.ResetToDefaults();
    history_ = new EditHistory(console_, port_, this);
    history_->applied = [this] { emit pagesChanged(); };
    connect(history_, &EditHistory::changed, this, [this] {
        emit referenceChanged();
        emit editorStateChanged();
    });
    const auto message = [this](std::string_view text) { showMessage(text); };
    const auto silent = [this](int portNumber, bool noise) { portSilent(portNumber, noise); };
    probe_ = driver != nullptr ? std::make_unique<ProcessorProbe>(port_, *driver, message, silent)
                               : std::make_unique<ProcessorProbe>(port_, message, silent);
    probe_->setDriverReports(this);
}

ConsoleSession::~ConsoleSession() {
    // The windows hear nothing from a session that is going.
    blockSignals(true);
    history_->stack().disconnect();
    history_->disconnect();
    host_.viewDestroyed();
}

bool ConsoleSession::buttonEnabled(int id) const {
    const auto it = buttons_.find(id);
    return it != buttons_.end() && it->second;
}

void ConsoleSession::ModeButton() {
    // A code from a file or the device above 1 is not toggled and sends nothing.
    const EditOutcome edit = FieldEditor(console_.image).toggleFullFunction();
    emit pagesChanged();
    sendWhileLinked(console_, port_, edit);
    history_->recordEdit(edit);
}

void ConsoleSession::OpenPreset() {
    if (!settleChanges([this] { OpenPreset(); })) {
        return;
    }
    const auto path = dialogs_.openPresetPath();
    if (path) {
        loadPresetFile(*path);
        return;
    }
    emit pagesChanged();
}

void ConsoleSession::openPresetFile(const QString& path) {
    if (settleChanges([this, path] { openPresetFile(path); })) {
        loadPresetFile(path);
    }
}

void ConsoleSession::loadPresetFile(const QString& path) {
    const PresetResult result = loadPreset(filePath(path), console_.image);
    if (!result.ok()) {
        const QString why = result.status == PresetStatus::InvalidLength
                                ? viewText(kWrongSize)
                                      .arg(QFileInfo(path).fileName())
                                      .arg(QFileInfo(path).size())
                                      .arg(layout::kImageSize)
                                      .arg(layout::kMainBlockSize)
                                : QString();
        dialogs_.message(shownText(result.caption), shownText(result.message), Dialogs::Icon::Error,
                         why);
        // The setting stays as it was, and so do the file it came from and the recent list.
        if (result.status != PresetStatus::OpenFailed) {
            emit pagesChanged();
        }
        return;
    }
    presetFile_ = path;
    savePath_ = result.ok() ? path : QString();
    emit pagesChanged();
    history_->recordWhole(viewText(kLoadStep), EditStep::Sends::Nothing);
    history_->takeReference();
    emit presetFileUsed(path);
    // Loaded as stored all the same: the file may be meant so, and nothing is lost by showing it.
    if (const QString range = outOfRangeAfterLoad(console_.image); !range.isEmpty()) {
        dialogs_.message(rangeWarningCaption(), range, Dialogs::Icon::Warning);
    }
}

bool ConsoleSession::mayWriteImage() {
    const QString range = outOfRangeBeforeWrite(console_.image);
    return range.isEmpty() || dialogs_.confirm(rangeWarningCaption(), range);
}

bool ConsoleSession::SavePreset() {
    const auto path = dialogs_.savePresetPath();
    return path && savePresetTo(*path);
}

bool ConsoleSession::saveToOpenPreset() {
    return savePath_.isEmpty() ? SavePreset() : savePresetTo(savePath_);
}

bool ConsoleSession::savePresetTo(const QString& path) {
    const PresetResult result = savePreset(filePath(path), console_.image);
    if (!result.ok()) {
        // The described text, then what the system said (a full disk) where it says more.
        QString message = shownText(result.message);
        if (!result.reason.empty()) {
            message += '\n' + QString::fromStdString(result.reason);
        }
        dialogs_.message(shownText(result.caption), message, Dialogs::Icon::Error);
        return false;
    }
    presetFile_ = path;
    savePath_ = path;
    history_->takeReference();
    emit presetFileUsed(path);
    return true;
}

void ConsoleSession::ReadButton() {
    if (!settleChanges([this] { ReadButton(); }) || !logInToRelayServers(portsToTry(), dialogs_)) {
        return;
    }
    pending_ = Pending::Read;
    settled_ = false;
    host_.readButton();
    emit editorStateChanged();
}

void ConsoleSession::WriteButton() {
    if (!console_.linkReady) {
        if (!roomWriter_ || !roomWriter_()) {
            writeAsked({}, {});
        }
        return;
    }
    if (!mayWriteImage()) {
        return;
    }
    startWrite();
    // The processor holds every edit already and stores them on the request: once that has left,
    // the write is done.
    QTimer::singleShot(kStoreWaitMs, this, [this, where = writtenText(linkedRoom_, linkedPort())] {
        dialogs_.message(shownText(linktext::kCaption), shownText(linktext::kWriteDone),
                         Dialogs::Icon::Information, where);
    });
}

bool ConsoleSession::writeToRoom(const QString& room, const std::string& device) {
    return !console_.linkReady && writeAsked(room, device);
}

bool ConsoleSession::writeAsked(const QString& room, const std::string& device) {
    const std::vector<std::string> ports =
        room.isEmpty() ? portsToTry() : std::vector<std::string>{device};
    if (!mayWriteImage() || !dialogs_.confirmWrite(writeQuestion(room, ports)) ||
        !logInToRelayServers(ports, dialogs_)) {
        return false;
    }
    writeRoom_ = room;
    startWrite();
    return true;
}

std::vector<std::string> ConsoleSession::portsToTry() {
    std::vector<std::string> ports;
    for (int n = LinkSequencer::kFirstPort; n <= LinkSequencer::kLastPort; ++n) {
        if (port_.PortExists(n)) {
            ports.push_back(portName(n));
        } else if (portNames_ && !portNames_(n)) {
            break; // past the last device there is
        }
    }
    return ports;
}

void ConsoleSession::startWrite() {
    pending_ = Pending::Write;
    settled_ = false;
    host_.writeButton();
    emit editorStateChanged();
    // While linked the store request is all there is: the processor holds every edit already.
    if (console_.linkReady) {
        pending_ = Pending::None;
        history_->takeReference();
        if (auto then = std::exchange(afterWrite_, nullptr)) {
            then();
        }
    }
}

bool ConsoleSession::writeWholeSetting() {
    if (!console_.linkReady || busy() || !mayWriteImage()) {
        return false;
    }
    pending_ = Pending::Write;
    if (!host_.writeWholeWhileLinked()) {
        pending_ = Pending::None;
        return false;
    }
    emit editorStateChanged();
    return true;
}

void ConsoleSession::DisconnectButton() {
    settled_ = false;
    host_.disconnectButton();
    emit editorStateChanged();
}

bool ConsoleSession::settleChanges(const std::function<void()>& proceed) {
    if (!history_->modified()) {
        return true;
    }
    switch (dialogs_.askUnsaved(console_.linkReady)) {
    case Dialogs::Unsaved::Cancel:
        return false;
    case Dialogs::Unsaved::Discard:
        return true;
    case Dialogs::Unsaved::Save:
        return saveToOpenPreset();
    case Dialogs::Unsaved::Write:
        if (!mayWriteImage()) {
            return false;
        }
        afterWrite_ = proceed;
        startWrite();
        return false;
    }
    return false;
}

void ConsoleSession::loadImage(const ParameterImage& image, const QString& file) {
    if (!settleChanges([this, image, file] { loadImage(image, file); })) {
        return;
    }
    console_.image = image;
    presetFile_ = file;
    savePath_.clear();
    emit pagesChanged();
    history_->recordWhole(viewText(kLoadStep), EditStep::Sends::Nothing);
    history_->takeReference();
}

void ConsoleSession::takeValues(const ParameterImage& other,
                                const std::vector<std::size_t>& offsets, const QString& stepText) {
    if (offsets.empty()) {
        return;
    }
    const ParameterImage before = console_.image;
    takeFields(console_.image, other, offsets);
    const EditStep step = EditStep::between(before, console_.image, EditStep::Sends::AllLive);
    // Built from the image as it is now, as undo and redo build theirs.
    ParameterImage replay = before;
    sendWhileLinked(console_, port_, step.redo(replay));
    emit pagesChanged();
    history_->recordWhole(stepText.isEmpty() ? viewText(kTakeStep) : stepText,
                          EditStep::Sends::AllLive);
}

bool ConsoleSession::readProcessor(std::function<void(const ParameterImage&)> done) {
    if (busy() || console_.linkReady || !logInToRelayServers(portsToTry(), dialogs_)) {
        return false;
    }
    emit editorStateChanged();
    probe_->start(std::move(done), [this] { emit editorStateChanged(); });
    emit editorStateChanged();
    return true;
}

bool ConsoleSession::busy() const {
    const LinkSequencer::State s = host_.sequencer().state();
    return probing() || (s != LinkSequencer::State::Idle && s != LinkSequencer::State::Linked &&
                         s != LinkSequencer::State::Stalled);
}

ConsoleSession::LinkShown ConsoleSession::linkShown() const {
    if (probing()) {
        return LinkShown::Linking;
    }
    if (!settled_) {
        switch (host_.sequencer().state()) {
        case LinkSequencer::State::Greeting:
        case LinkSequencer::State::ReadingMain:
        case LinkSequencer::State::ReadingExtension:
        case LinkSequencer::State::WritingMain:
        case LinkSequencer::State::WritingExtension:
            return LinkShown::Linking;
        case LinkSequencer::State::Disconnecting:
            return LinkShown::Disconnecting;
        case LinkSequencer::State::Idle:
        case LinkSequencer::State::Linked:
        case LinkSequencer::State::Stalled:
            break;
        }
    }
    return console_.linkReady ? LinkShown::Linked : LinkShown::NotLinked;
}

bool ConsoleSession::showsChanges() const {
    const LinkSequencer::State s = host_.sequencer().state();
    const bool replacing =
        pending_ == Pending::Read && !settled_ &&
        (s == LinkSequencer::State::ReadingMain || s == LinkSequencer::State::ReadingExtension);
    return !replacing && history_->modified();
}

bool ConsoleSession::probing() const {
    return probe_ && probe_->running();
}

QString ConsoleSession::linkedPort() const {
    if (!console_.linkReady) {
        return {};
    }
    const std::vector<int>& found = host_.sequencer().foundPorts();
    const int index = host_.sequencer().currentPortIndex();
    if (index < 0 || index >= static_cast<int>(found.size())) {
        return {};
    }
    return QString::fromStdString(portName(found[static_cast<std::size_t>(index)]));
}

std::string ConsoleSession::portName(int portNumber) const {
    return (portNames_ ? portNames_(portNumber) : std::nullopt)
        .value_or("port " + std::to_string(portNumber));
}

void ConsoleSession::serialError(const std::string& text) {
    // The driver's own box: it may come while any window is up. Its report names a port
    // number; beneath it goes the device, from the sequence that has the port open.
    const LinkSequencer& sequencer = probing() ? probe_->sequencer() : host_.sequencer();
    const std::vector<int>& found = sequencer.foundPorts();
    const int index = sequencer.currentPortIndex();
    const QString device = index >= 0 && index < static_cast<int>(found.size())
                               ? portErrorText(portName(found[static_cast<std::size_t>(index)]))
                               : QString();
    dialogs_.detachedMessage(shownText(kApplicationErrorCaption), QString::fromStdString(text),
                             Dialogs::Icon::Error, device);
}

void ConsoleSession::connectionDropped(const std::string& device, const std::string&) {
    // The connection ended (the bridge closed it, or the network broke): no driver failed, so
    // no driver's box.
    dialogs_.message(shownText(linktext::kCaption),
                     viewText(kConnectionDropped).arg(fromStd(device)), Dialogs::Icon::Warning);
}

void ConsoleSession::openFailed(const OpenProblem& problem) {
    openProblems_.push_back(problem);
}

void ConsoleSession::portSilent(int portNumber, bool noise) {
    OpenProblem problem;
    problem.kind = OpenProblem::Kind::Unreachable;
    problem.device = portName(portNumber);
    problem.reason = noise ? kOnlyNoise
                           : noAnswerWithin(port_.sinceOpenBegan().value_or(
                                 std::chrono::milliseconds(linktimer::kNetworkGreetingLimitMs)));
    openProblems_.push_back(problem);
}

// After the sequencer's own message, a failed link says which devices were refused or busy.
bool ConsoleSession::closeAfterWrite() {
    const auto state = host_.sequencer().state();
    closeWhenDone_ = state == LinkSequencer::State::WritingMain ||
                     state == LinkSequencer::State::WritingExtension;
    return closeWhenDone_;
}

void ConsoleSession::sequenceEnded(bool succeeded) {
    // A completed read or write leaves the processor holding the console's setting; anything
    // else leaves it unknown.
    if (succeeded && console_.linkReady &&
        host_.sequencer().state() == LinkSequencer::State::Linked) {
        mirror_.reset(console_.image);
    } else {
        mirror_.forget();
    }
    if (succeeded && host_.sequencer().state() == LinkSequencer::State::Linked) {
        lastPort_ = linkedPort();
        emit transferCompleted(host_.sequencer().writeMode() == 1, lastPort_);
    }
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        emit closeRequested();
    }
    const std::vector<OpenProblem> problems = std::move(openProblems_);
    openProblems_.clear();
    const Pending pending = std::exchange(pending_, Pending::None);
    writeRoom_.clear();
    if (std::exchange(settled_, false)) {
        // Taken in before the link's message.
    } else if (succeeded && pending == Pending::Read) {
        presetFile_.clear();
        savePath_.clear();
        history_->startAfresh(); // the processor's setting is the new ground
    } else if (succeeded && pending == Pending::Write) {
        history_->takeReference();
    } else if (pending == Pending::Read) {
        // A read that stopped half-way changed the setting: it can be taken back.
        history_->recordWhole(viewText(kPartialReadStep), EditStep::Sends::Nothing);
    }
    auto then = std::exchange(afterWrite_, nullptr);
    if (succeeded && pending == Pending::Write && then) {
        then();
    }
    emit editorStateChanged();
    if (!succeeded && !problems.empty()) {
        // Problems no "not found" message told: a port met before the one that failed later.
        std::vector<PortTried> tried;
        for (const OpenProblem& p : problems) {
            tried.push_back({p.device, p, false});
        }
        dialogs_.message(shownText(linktext::kCaption), portFailureText(tried),
                         Dialogs::Icon::Error);
    }
}

void ConsoleSession::setButtonEnabled(int id, bool enabled) {
    buttons_[id] = enabled;
    emit buttonChanged(id, enabled);
    emit editorStateChanged();
}

void ConsoleSession::refreshAllPages() {
    if (pending_ == Pending::Read && !settled_) {
        settleTransfer();
    }
    emit pagesChanged();
}

void ConsoleSession::settleTransfer() {
    settled_ = true;
    if (pending_ == Pending::Read) {
        presetFile_.clear();
        history_->startAfresh(); // the processor's setting is the new ground
    } else if (pending_ == Pending::Write) {
        history_->takeReference();
    }
    emit editorStateChanged();
}

void ConsoleSession::showMessage(std::string_view text) {
    // The link's outcome is known: the window shows it while the message is up.
    if (!settled_ && (text == linktext::kReadDone || text == linktext::kWriteDone ||
                      text == linktext::kDisconnected)) {
        settleTransfer();
    }
    const bool notFound = text == linktext::kNoSerialPort || text == linktext::kNoPortOpens ||
                          text == linktext::kNoDeviceAnswers;
    const QString details = notFound                       ? portFailureText(portsTried(text))
                            : text == linktext::kWriteDone ? writtenText(writeRoom_, linkedPort())
                                                           : QString();
    if (notFound) {
        openProblems_.clear(); // told here, beneath the message
    }
    dialogs_.message(shownText(linktext::kCaption), shownText(text), Dialogs::Icon::Information,
                     details);
}

std::vector<PortTried> ConsoleSession::portsTried(std::string_view notFound) const {
    std::vector<PortTried> tried;
    if (notFound == linktext::kNoSerialPort) {
        // None exists: the devices named, as many as a box can show.
        constexpr int kShown = 8;
        for (int n = LinkSequencer::kFirstPort; n < LinkSequencer::kFirstPort + kShown; ++n) {
            const auto name = portNames_ ? portNames_(n) : std::nullopt;
            if (!name) {
                break;
            }
            tried.push_back({*name, std::nullopt, false});
        }
        return tried;
    }
    // The compare window's read of the processor runs a sequencer of its own.
    const LinkSequencer& sequencer = probing() ? probe_->sequencer() : host_.sequencer();
    for (const int n : sequencer.foundPorts()) {
        PortTried port{portName(n), std::nullopt, false};
        for (const OpenProblem& p : openProblems_) {
            if (p.device == port.device) {
                port.problem = p;
            }
        }
        // Every port the link reached was greeted in vain.
        port.opened = notFound == linktext::kNoDeviceAnswers && !port.problem;
        tried.push_back(std::move(port));
    }
    if (!namedPorts_) {
        return tried;
    }
    // The scan skips a named device that is not there; the user asked for it, so it leads.
    std::vector<PortTried> named;
    for (const std::string& device : namedPorts_()) {
        const auto it = std::find_if(tried.begin(), tried.end(),
                                     [&](const PortTried& p) { return p.device == device; });
        if (it == tried.end()) {
            named.push_back({device, std::nullopt, false});
        } else {
            named.push_back(std::move(*it));
            tried.erase(it);
        }
    }
    named.insert(named.end(), std::make_move_iterator(tried.begin()),
                 std::make_move_iterator(tried.end()));
    return named;
}

} // namespace mivo
