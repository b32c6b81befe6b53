#include "app/VenueSession.h"

#include "app/ConsoleSession.h"
#include "app/Dialogs.h"
#include "app/PortFailureText.h"
#include "app/PortRouting.h"
#include "history/SnapshotStore.h"
#include "rooms/HistoryLocation.h"
#include "rooms/RoomJobs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <utility>

namespace mivo {
namespace {

constexpr const char* kLastVenueKey = "lastVenue";
constexpr const char* kLastRoomKey = "lastRoom";

// The venue's texts are the rooms panel's: they keep its translation context.
constexpr const char* kTextContext = "mivo::RoomsPanel";

QString panelText(const char* text) {
    return QCoreApplication::translate(kTextContext, text);
}

constexpr const char* kVenueCaption = QT_TRANSLATE_NOOP("mivo::RoomsPanel", "场所");
constexpr const char* kRefused =
    QT_TRANSLATE_NOOP("mivo::RoomsPanel", "场所文件无法使用，未作任何改动：\n%1");
constexpr const char* kNoPreset = QT_TRANSLATE_NOOP("mivo::RoomsPanel", "房间“%1”没有指定预设。");
// %1 the room, %2 what went wrong.
constexpr const char* kWriteFailed =
    QT_TRANSLATE_NOOP("mivo::RoomsPanel", "房间“%1”的预设未能写入并核对：\n%2");
constexpr const char* kWritten =
    QT_TRANSLATE_NOOP("mivo::RoomsPanel", "房间“%1”已写入预设并核对无误。");
constexpr const char* kRoomsBusy =
    QT_TRANSLATE_NOOP("mivo::RoomsPanel", "房间正在联接、检查或写入：请等它结束后再写配置。");
// A room judged, while the console is linked to it, from what has reached its processor.
constexpr const char* kLinkedNote = QT_TRANSLATE_NOOP("mivo::RoomsPanel", "控制台已联接此房间");

// The step whose link failed; %1 the port and why.
constexpr const char* kReadFailed = QT_TRANSLATE_NOOP("mivo::RoomsPanel", "读取失败：%1");
constexpr const char* kReadBeforeWriteFailed =
    QT_TRANSLATE_NOOP("mivo::RoomsPanel", "写入前的读取失败（未写入任何内容）：%1");
constexpr const char* kWriteStepFailed = QT_TRANSLATE_NOOP("mivo::RoomsPanel", "写入失败：%1");
constexpr const char* kWriteMidwayFailed = QT_TRANSLATE_NOOP(
    "mivo::RoomsPanel", "写入中途失败，处理器可能保存了新旧混合的配置，请重新写入：%1");
constexpr const char* kReadBackFailed =
    QT_TRANSLATE_NOOP("mivo::RoomsPanel", "已写入，但回读失败，处理器可能只保存了部分预设：%1");

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

const char* stepText(RoomStep step) {
    switch (step) {
    case RoomStep::Read:
        return kReadFailed;
    case RoomStep::ReadBeforeWrite:
        return kReadBeforeWriteFailed;
    case RoomStep::Write:
        return kWriteStepFailed;
    case RoomStep::WriteMidway:
        return kWriteMidwayFailed;
    case RoomStep::ReadBack:
        return kReadBackFailed;
    case RoomStep::None:
        break;
    }
    return nullptr;
}

// A failed link in the window's language; any other note as the core words it.
QString reportNote(const RoomReport& report) {
    const char* step = stepText(report.failedStep);
    const QString why = linkFailureText(report.linkFailure);
    if (step == nullptr || why.isEmpty()) {
        return fromUtf8(report.message);
    }
    return panelText(step).arg(why);
}

} // namespace

VenueSession::VenueSession(ConsoleSession& console, PortRouting& routing, QObject* parent)
    : QObject(parent), console_(console), routing_(routing) {
    connect(&console_, &ConsoleSession::editorStateChanged, this, &VenueSession::consoleChanged);
    // Once the window's history has kept it: the linked room's last snapshot changed.
    connect(&console_, &ConsoleSession::transferCompleted, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (venue_ && linkedRoom_ >= 0) {
                judgeLinked(linkedRoom_);
                emit roomChanged(linkedRoom_);
            }
        });
    });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &VenueSession::fileChanged);
}

VenueSession::~VenueSession() = default;

bool VenueSession::openVenue(const QString& path) {
    if (running()) {
        return false;
    }
    VenueLoaded loaded = loadVenue(std::filesystem::path(path.toStdU16String()));
    if (!loaded.venue) {
        message(panelText(kRefused).arg(fromUtf8(loaded.error)), true);
        return false;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // A reload keeps what is known of a room that is still the same room.
    std::vector<RoomState> states(loaded.venue->rooms.size());
    std::vector<QString> notes(loaded.venue->rooms.size());
    if (venue_ && absolute == venuePath_) {
        for (std::size_t i = 0; i < states.size(); ++i) {
            const VenueRoom& now = loaded.venue->rooms[i];
            for (std::size_t j = 0; j < venue_->rooms.size(); ++j) {
                const VenueRoom& before = venue_->rooms[j];
                if (before.name == now.name && before.port == now.port &&
                    before.presetImage == now.presetImage) {
                    states[i] = states_[j];
                    notes[i] = notes_[j];
                }
            }
        }
    }
    const QString linkedName = linkedRoom_ >= 0 ? fromUtf8(room(linkedRoom_).name) : QString();
    venue_ = std::move(loaded.venue);
    states_ = std::move(states);
    notes_ = std::move(notes);
    store_ = std::make_unique<SnapshotStore>(venue_->history.empty() ? defaultHistoryFolder()
                                                                     : venue_->history);
    linkedRoom_ = -1;
    for (std::size_t i = 0; i < venue_->rooms.size(); ++i) {
        if (fromUtf8(venue_->rooms[i].name) == linkedName &&
            console_.linkedPort() == fromUtf8(venue_->rooms[i].port)) {
            linkedRoom_ = static_cast<int>(i);
        }
    }
    if (!linkedName.isEmpty() && linkedRoom_ < 0) {
        emit linkedRoomChanged(QString());
    }
    if (!watcher_.files().isEmpty()) {
        watcher_.removePaths(watcher_.files());
    }
    watcher_.addPath(absolute);
    venuePath_ = absolute;
    QSettings().setValue(kLastVenueKey, absolute);
    for (int i = 0; i < roomCount(); ++i) {
        judgeLinked(i);
    }
    // The room chosen last, else the one chosen before while it is there, else the first.
    const QString lastRoom = QSettings().value(kLastRoomKey).toString();
    int chosen = chosen_ >= 0 && chosen_ < roomCount() ? chosen_ : -1;
    for (int i = 0; i < roomCount(); ++i) {
        if (fromUtf8(room(i).name) == lastRoom) {
            chosen = i;
        }
    }
    chosen_ = chosen < 0 && roomCount() > 0 ? 0 : chosen;
    emit venueOpened();
    emit commandsChanged();
    return true;
}

QString VenueSession::lastVenue() {
    const QString path = QSettings().value(kLastVenueKey).toString();
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

void VenueSession::chooseRoom(int index) {
    chosen_ = venue_ && index >= 0 && index < roomCount() ? index : -1;
    if (chosen_ >= 0) {
        QSettings().setValue(kLastRoomKey, fromUtf8(room(chosen_).name));
    }
    emit commandsChanged();
}

void VenueSession::fileChanged() {
    // An editor that saves by renaming leaves the watch on a file that is gone: take it again.
    if (running()) {
        reloadWaiting_ = true;
        return;
    }
    if (QFileInfo::exists(venuePath_)) {
        openVenue(venuePath_);
    } else {
        // Some editors remove the file before writing its new copy.
        QTimer::singleShot(200, this, [this] {
            if (QFileInfo::exists(venuePath_)) {
                openVenue(venuePath_);
            }
        });
    }
}

bool VenueSession::judgeLinked(int index) {
    if (!linkedTo(index) || !room(index).presetImage) {
        return false;
    }
    // What reached the processor, not what the console holds: a byte no live frame carries
    // stays as it was until a whole write.
    const std::optional<ParameterImage>& held = console_.deviceMirror().image();
    const auto i = static_cast<std::size_t>(index);
    states_[i] =
        held ? roomStateOf(*held, *room(index).presetImage, console_.console().extensionEnabled)
             : RoomState{};
    notes_[i] = panelText(kLinkedNote);
    return true;
}

bool VenueSession::running() const {
    // Until the run's end has been taken in.
    return jobs_ != nullptr;
}

std::optional<HistoryPlace> VenueSession::historyPlace(const std::string& port) const {
    if (!venue_) {
        return std::nullopt;
    }
    for (const int index : {connecting_, linkedRoom_}) {
        if (index >= 0 && room(index).port == port) {
            return HistoryPlace{*store_, room(index).name};
        }
    }
    return std::nullopt;
}

bool VenueSession::linkedTo(int index) const {
    return index >= 0 && console_.console().linkReady &&
           console_.linkedPort() == fromUtf8(room(index).port);
}

bool VenueSession::idle() const {
    return venue_ && !running() && !console_.busy() && connecting_ < 0;
}

bool VenueSession::mayCheckAll() const {
    return idle() && !venue_->rooms.empty();
}

bool VenueSession::mayConnect() const {
    // The console reads a room as the read button does: not while it is linked elsewhere.
    return idle() && chosen_ >= 0 && console_.mayStartLink();
}

bool VenueSession::mayWritePreset() const {
    // The port of a linked room is the console's: its write goes through the console's own
    // buttons.
    return idle() && chosen_ >= 0 && room(chosen_).presetImage && !linkedTo(chosen_);
}

bool VenueSession::mayCompare() const {
    return idle() && chosen_ >= 0 && room(chosen_).presetImage &&
           (linkedTo(chosen_) || console_.mayStartLink());
}

void VenueSession::consoleChanged() {
    // The read announces itself before it is under way: only its end counts.
    if (connecting_ >= 0 && connectStarted_ && !console_.busy()) {
        const int index = std::exchange(connecting_, -1);
        if (linkedTo(index)) {
            linkedRoom_ = index;
            emit linkedRoomChanged(fromUtf8(room(index).name));
            if (std::exchange(compareWhenLinked_, false)) {
                emit compareRequested(QString::fromStdU16String(room(index).preset.u16string()),
                                      fromUtf8(room(index).name));
            }
        } else {
            compareWhenLinked_ = false;
            routing_.useKeptList();
        }
    } else if (linkedRoom_ >= 0 && !console_.console().linkReady && !console_.busy()) {
        // Disconnected, or the link was lost: the next read scans the usual ports again.
        linkedRoom_ = -1;
        routing_.useKeptList();
        emit linkedRoomChanged(QString());
    }
    if (linkedRoom_ >= 0 && judgeLinked(linkedRoom_)) {
        emit roomStateChanged(linkedRoom_);
    }
    emit commandsChanged();
}

void VenueSession::checkAll() {
    if (!venue_ || running() || console_.busy()) {
        return;
    }
    std::vector<int> rooms;
    for (int i = 0; i < roomCount(); ++i) {
        if (!room(i).presetImage) {
            continue;
        }
        // The console holds the linked room's port; its own setting is that room's.
        if (judgeLinked(i)) {
            emit roomStateChanged(i);
            continue;
        }
        rooms.push_back(i);
    }
    runRooms(VenueAction::Check, rooms);
}

void VenueSession::writeRoomPreset() {
    const int index = chosen_;
    if (index < 0 || running() || console_.busy() || linkedTo(index)) {
        return;
    }
    const QString name = fromUtf8(room(index).name);
    if (!room(index).presetImage) {
        message(panelText(kNoPreset).arg(name), true);
        return;
    }
    if (!console_.dialogs().confirmRoomWrite(name)) {
        return;
    }
    runRooms(VenueAction::Write, {index});
}

void VenueSession::runRooms(VenueAction action, const std::vector<int>& rooms) {
    RoomJobs::Options options;
    options.room.action = action;
    options.room.store = store_.get();
    options.roomEnded = [this](std::size_t i, const RoomReport& report) { roomEnded(i, report); };
    options.allEnded = [this] { QTimer::singleShot(0, this, &VenueSession::allEnded); };
    jobs_ = std::make_unique<RoomJobs>(std::move(options));
    running_ = rooms;
    runAction_ = action;
    std::vector<const VenueRoom*> chosen;
    for (const int i : rooms) {
        chosen.push_back(&room(i));
    }
    // A room's write takes seconds (a backup read, the write, a read to verify): it shows too.
    emit runStarted(static_cast<int>(rooms.size()),
                    rooms.size() > 1 || action == VenueAction::Write);
    jobs_->start(std::move(chosen));
    emit commandsChanged();
}

void VenueSession::roomEnded(std::size_t index, const RoomReport& report) {
    const int i = running_.at(index);
    const auto at = static_cast<std::size_t>(i);
    states_[at] = roomStateOf(report);
    notes_[at] = reportNote(report);
    judgeLinked(i);
    emit roomChanged(i);
    emit runRoomEnded(i);
    if (runAction_ == VenueAction::Write) {
        const QString name = fromUtf8(report.room);
        const bool ok = report.outcome == RoomOutcome::Verified ||
                        report.outcome == RoomOutcome::AlreadyMatching;
        message(ok ? panelText(kWritten).arg(name)
                   : panelText(kWriteFailed).arg(name, reportNote(report)),
                !ok);
    }
}

void VenueSession::allEnded() {
    emit runEnded();
    jobs_.reset();
    running_.clear();
    if (std::exchange(reloadWaiting_, false)) {
        fileChanged();
    }
    emit commandsChanged();
}

void VenueSession::connectRoom() {
    const int index = chosen_;
    if (index < 0 || running() || console_.busy() || connecting_ >= 0 ||
        console_.console().linkReady) {
        return;
    }
    routing_.useOnly(room(index).port);
    connecting_ = index;
    connectStarted_ = false;
    console_.ReadButton();
    connectStarted_ = true;
    if (!console_.busy()) {
        // Kept back (the changes were not settled): nothing was read.
        connecting_ = -1;
        compareWhenLinked_ = false;
        routing_.useKeptList();
    }
    emit commandsChanged();
}

bool VenueSession::writeChosenRoom() {
    const int index = chosen_;
    if (index < 0) {
        return false;
    }
    if (running() || console_.busy() || connecting_ >= 0) {
        // The room's port may be in use: nothing is sent, and the user is told why.
        message(panelText(kRoomsBusy), true);
        return true;
    }
    routing_.useOnly(room(index).port);
    connecting_ = index;
    connectStarted_ = false;
    const bool started = console_.writeToRoom(fromUtf8(room(index).name), room(index).port);
    connectStarted_ = true;
    if (!started || !console_.busy()) {
        connecting_ = -1;
        compareWhenLinked_ = false;
        routing_.useKeptList();
    }
    emit commandsChanged();
    return true;
}

void VenueSession::compareRoom() {
    const int index = chosen_;
    if (index < 0 || !room(index).presetImage) {
        return;
    }
    if (linkedTo(index)) {
        emit compareRequested(QString::fromStdU16String(room(index).preset.u16string()),
                              fromUtf8(room(index).name));
        return;
    }
    compareWhenLinked_ = true;
    connectRoom();
}

void VenueSession::message(const QString& text, bool error) {
    console_.dialogs().message(panelText(kVenueCaption), text,
                               error ? Dialogs::Icon::Error : Dialogs::Icon::Information);
}

} // namespace mivo
