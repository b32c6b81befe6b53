#include "app/RoomsPanel.h"

#include "app/CMivoView.h"
#include "app/Dialogs.h"
#include "app/LocalTime.h"
#include "app/PortFailureText.h"
#include "app/PortRouting.h"
#include "history/SnapshotStore.h"
#include "pages/CoreTexts.h"
#include "presets/NativeFile.h"
#include "rooms/HistoryLocation.h"
#include "rooms/RoomJobs.h"
#include "widgets/ElidingColumns.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace mivo {
namespace {

constexpr const char* kLastVenueKey = "lastVenue";
constexpr const char* kLastRoomKey = "lastRoom";

constexpr const char* kNameHeader = QT_TRANSLATE_NOOP("mivo::RoomsPanel", "房间");
constexpr const char* kPortHeader = QT_TRANSLATE_NOOP("mivo::RoomsPanel", "端口");
constexpr const char* kStateHeader = QT_TRANSLATE_NOOP("mivo::RoomsPanel", "状态");
constexpr const char* kSnapshotHeader = QT_TRANSLATE_NOOP("mivo::RoomsPanel", "最近快照");
constexpr const char* kCheckAll = QT_TRANSLATE_NOOP("mivo::RoomsPanel", "全部检查(&K)");
constexpr const char* kConnect = QT_TRANSLATE_NOOP("mivo::RoomsPanel", "联接(&L)");
constexpr const char* kWrite = QT_TRANSLATE_NOOP("mivo::RoomsPanel", "写入预设(&P)");
constexpr const char* kCompare = QT_TRANSLATE_NOOP("mivo::RoomsPanel", "比较(&M)");
constexpr const char* kNoVenue = QT_TRANSLATE_NOOP("mivo::RoomsPanel", "未打开场所文件");
constexpr const char* kNoSnapshot = QT_TRANSLATE_NOOP("mivo::RoomsPanel", "无");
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

// Room states, as the core names them.
[[maybe_unused]] constexpr const char* kStateTexts[] = {
    QT_TRANSLATE_NOOP("mivo::RoomsPanel", "未检查"),
    QT_TRANSLATE_NOOP("mivo::RoomsPanel", "与预设一致"),
    QT_TRANSLATE_NOOP("mivo::RoomsPanel", "有 %1 项与预设不同"),
    QT_TRANSLATE_NOOP("mivo::RoomsPanel", "无法联接"),
};

QString stateText(const RoomState& state) {
    const QString text = QCoreApplication::translate("mivo::RoomsPanel", roomStateText(state.kind));
    return state.kind == RoomStateKind::Differs ? text.arg(state.differences) : text;
}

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
    return QCoreApplication::translate("mivo::RoomsPanel", step).arg(why);
}

} // namespace

RoomsPanel::RoomsPanel(CMivoView& view, PortRouting& routing, QWidget* parent)
    : QWidget(parent), view_(view), routing_(routing) {
    setObjectName(QStringLiteral("roomsPanel"));
    venueName_ = new QLabel(tr(kNoVenue), this);
    venueName_->setObjectName(QStringLiteral("venueName"));

    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("roomsTable"));
    table_->setHorizontalHeaderLabels(
        {tr(kNameHeader), tr(kPortHeader), tr(kStateHeader), tr(kSnapshotHeader)});
    // The panel may be narrowed down to a small part of a laptop's screen: the columns share
    // what is left, their texts whole in the tooltips.
    columns_ = new ElidingColumns(table_);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setTabKeyNavigation(false);
    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (venue_ && row >= 0) {
            QSettings().setValue(kLastRoomKey, fromUtf8(room(row).name));
        }
        sync();
    });
    connect(table_, &QTableWidget::cellActivated, this, [this] { connectRoom(); });

    const auto button = [this](const char* name, const char* text, void (RoomsPanel::*slot)()) {
        auto* b = new QPushButton(tr(text), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    checkAll_ = button("checkAllRooms", kCheckAll, &RoomsPanel::checkAll);
    connect_ = button("connectRoom", kConnect, &RoomsPanel::connectRoom);
    write_ = button("writeRoomPreset", kWrite, &RoomsPanel::writeRoomPreset);
    compare_ = button("compareRoom", kCompare, &RoomsPanel::compareRoom);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("roomsProgress"));
    progress_->setTextVisible(true);
    progress_->setFormat(QStringLiteral("%v / %m"));
    progress_->hide();

    // Two by two, so that a narrow panel keeps every command in view.
    auto* buttons = new QGridLayout;
    buttons->addWidget(checkAll_, 0, 0);
    buttons->addWidget(connect_, 0, 1);
    buttons->addWidget(write_, 1, 0);
    buttons->addWidget(compare_, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(venueName_);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    layout->addWidget(progress_);

    connect(&view_, &CMivoView::editorStateChanged, this, &RoomsPanel::viewChanged);
    // Once the window's history has kept it: the linked room's last snapshot changed.
    connect(&view_, &CMivoView::transferCompleted, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (venue_ && linkedRoom_ >= 0) {
                showRoom(linkedRoom_);
            }
        });
    });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &RoomsPanel::fileChanged);
    sync();
}

RoomsPanel::~RoomsPanel() = default;

bool RoomsPanel::openVenue(const QString& path) {
    if (running()) {
        return false;
    }
    VenueLoaded loaded = loadVenue(std::filesystem::path(path.toStdU16String()));
    if (!loaded.venue) {
        message(tr(kRefused).arg(fromUtf8(loaded.error)), true);
        return false;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // A reload keeps what is known of a room that is still the same room.
    std::vector<RoomState> states(loaded.venue->rooms.size());
    if (venue_ && absolute == venuePath_) {
        for (std::size_t i = 0; i < states.size(); ++i) {
            const VenueRoom& now = loaded.venue->rooms[i];
            for (std::size_t j = 0; j < venue_->rooms.size(); ++j) {
                const VenueRoom& before = venue_->rooms[j];
                if (before.name == now.name && before.port == now.port &&
                    before.presetImage == now.presetImage) {
                    states[i] = states_[j];
                }
            }
        }
    }
    const QString linkedName = linkedRoom_ >= 0 ? fromUtf8(room(linkedRoom_).name) : QString();
    venue_ = std::move(loaded.venue);
    states_ = std::move(states);
    store_ = std::make_unique<SnapshotStore>(venue_->history.empty() ? defaultHistoryFolder()
                                                                     : venue_->history);
    linkedRoom_ = -1;
    for (std::size_t i = 0; i < venue_->rooms.size(); ++i) {
        if (fromUtf8(venue_->rooms[i].name) == linkedName &&
            view_.linkedPort() == fromUtf8(venue_->rooms[i].port)) {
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
    venueName_->setText(
        fromUtf8(venue_->name.empty() ? native::utf8Name(venue_->file.filename()) : venue_->name));
    venueName_->setToolTip(QDir::toNativeSeparators(absolute));
    const QString lastRoom = QSettings().value(kLastRoomKey).toString();
    fillTable();
    for (std::size_t i = 0; i < venue_->rooms.size(); ++i) {
        if (fromUtf8(venue_->rooms[i].name) == lastRoom) {
            selectRoom(static_cast<int>(i));
        }
    }
    if (currentRoom() < 0 && !venue_->rooms.empty()) {
        selectRoom(0);
    }
    sync();
    emit venueOpened();
    return true;
}

QString RoomsPanel::lastVenue() {
    const QString path = QSettings().value(kLastVenueKey).toString();
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

void RoomsPanel::chooseVenue() {
    if (const auto path = view_.dialogs().openVenuePath()) {
        openVenue(*path);
    }
}

void RoomsPanel::fileChanged() {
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

void RoomsPanel::fillTable() {
    table_->setRowCount(venue_ ? static_cast<int>(venue_->rooms.size()) : 0);
    for (int i = 0; i < table_->rowCount(); ++i) {
        for (int c = 0; c < ColumnCount; ++c) {
            if (table_->item(i, c) == nullptr) {
                table_->setItem(i, c, new QTableWidgetItem);
            }
        }
        table_->item(i, NameColumn)->setText(fromUtf8(room(i).name));
        table_->item(i, PortColumn)->setText(fromUtf8(room(i).port));
        showRoom(i);
    }
    columns_->fit();
}

void RoomsPanel::showRoom(int index) {
    if (!showLinkedState(index)) {
        showState(index, table_->item(index, StateColumn)->toolTip());
    }
    const std::vector<Snapshot> snapshots = store_->list(room(index).name);
    QTableWidgetItem* when = table_->item(index, SnapshotColumn);
    when->setText(snapshots.empty() ? tr(kNoSnapshot) : localTimeText(snapshots.front().lastSeen));
    when->setToolTip(snapshots.empty()
                         ? QString()
                         : fromUtf8(std::string(snapshotKindName(snapshots.front().kind))));
}

bool RoomsPanel::showLinkedState(int index) {
    if (!linkedTo(index) || !room(index).presetImage) {
        return false;
    }
    // What reached the processor, not what the console holds: a byte no live frame carries
    // stays as it was until a whole write.
    const std::optional<ParameterImage>& held = view_.deviceMirror().image();
    states_[static_cast<std::size_t>(index)] =
        held ? roomStateOf(*held, *room(index).presetImage, view_.console().extensionEnabled)
             : RoomState{};
    showState(index, tr(kLinkedNote));
    return true;
}

void RoomsPanel::showState(int index, const QString& note) {
    QTableWidgetItem* item = table_->item(index, StateColumn);
    item->setText(stateText(states_[static_cast<std::size_t>(index)]));
    item->setToolTip(note);
}

int RoomsPanel::currentRoom() const {
    const int row = table_->currentRow();
    return venue_ && row >= 0 && row < static_cast<int>(venue_->rooms.size()) ? row : -1;
}

void RoomsPanel::selectRoom(int index) {
    if (index >= 0 && index < table_->rowCount()) {
        table_->setCurrentCell(index, NameColumn);
    }
}

bool RoomsPanel::running() const {
    // Until the panel has taken the run's end in.
    return jobs_ != nullptr;
}

std::optional<HistoryPlace> RoomsPanel::historyPlace(const std::string& port) const {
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

bool RoomsPanel::linkedTo(int index) const {
    return index >= 0 && view_.console().linkReady &&
           view_.linkedPort() == fromUtf8(room(index).port);
}

void RoomsPanel::sync() {
    const int index = currentRoom();
    const bool idle = venue_ && !running() && !view_.busy() && connecting_ < 0;
    const bool hasPreset = index >= 0 && room(index).presetImage.has_value();
    // The console reads a room as the read button does: not while it is linked elsewhere.
    const QPushButton* read = view_.commandButton(button::kRead);
    const bool canLink = read != nullptr && read->isEnabled() && !view_.console().linkReady;
    checkAll_->setEnabled(idle && !venue_->rooms.empty());
    connect_->setEnabled(idle && index >= 0 && canLink);
    // The port of a linked room is the console's: its write goes through the console's own
    // buttons.
    write_->setEnabled(idle && hasPreset && !linkedTo(index));
    compare_->setEnabled(idle && hasPreset && (linkedTo(index) || canLink));
}

void RoomsPanel::viewChanged() {
    // The read announces itself before it is under way: only its end counts.
    if (connecting_ >= 0 && connectStarted_ && !view_.busy()) {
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
    } else if (linkedRoom_ >= 0 && !view_.console().linkReady && !view_.busy()) {
        // Disconnected, or the link was lost: the next read scans the usual ports again.
        linkedRoom_ = -1;
        routing_.useKeptList();
        emit linkedRoomChanged(QString());
    }
    if (linkedRoom_ >= 0) {
        showLinkedState(linkedRoom_);
    }
    sync();
}

void RoomsPanel::checkAll() {
    if (!venue_ || running() || view_.busy()) {
        return;
    }
    std::vector<int> rooms;
    for (int i = 0; i < static_cast<int>(venue_->rooms.size()); ++i) {
        if (!room(i).presetImage) {
            continue;
        }
        // The console holds the linked room's port; its own setting is that room's.
        if (showLinkedState(i)) {
            continue;
        }
        rooms.push_back(i);
    }
    runRooms(VenueAction::Check, rooms);
}

void RoomsPanel::writeRoomPreset() {
    const int index = currentRoom();
    if (index < 0 || running() || view_.busy() || linkedTo(index)) {
        return;
    }
    const QString name = fromUtf8(room(index).name);
    if (!room(index).presetImage) {
        message(tr(kNoPreset).arg(name), true);
        return;
    }
    if (!view_.dialogs().confirmRoomWrite(name)) {
        return;
    }
    runRooms(VenueAction::Write, {index});
}

void RoomsPanel::runRooms(VenueAction action, const std::vector<int>& rooms) {
    RoomJobs::Options options;
    options.room.action = action;
    options.room.store = store_.get();
    options.roomEnded = [this](std::size_t i, const RoomReport& report) { roomEnded(i, report); };
    options.allEnded = [this] { QTimer::singleShot(0, this, &RoomsPanel::runEnded); };
    jobs_ = std::make_unique<RoomJobs>(std::move(options));
    running_ = rooms;
    runAction_ = action;
    std::vector<const VenueRoom*> chosen;
    for (const int i : rooms) {
        chosen.push_back(&room(i));
    }
    progress_->setRange(0, static_cast<int>(rooms.size()));
    progress_->setValue(0);
    // A room's write takes seconds (a backup read, the write, a read to verify): it shows too.
    progress_->setVisible(rooms.size() > 1 || action == VenueAction::Write);
    jobs_->start(std::move(chosen));
    sync();
}

void RoomsPanel::roomEnded(std::size_t index, const RoomReport& report) {
    const int i = running_.at(index);
    states_[static_cast<std::size_t>(i)] = roomStateOf(report);
    const QString note = reportNote(report);
    showState(i, note);
    showRoom(i);
    progress_->setValue(progress_->value() + 1);
    columns_->fit();
    if (runAction_ == VenueAction::Write) {
        const QString name = fromUtf8(report.room);
        const bool ok = report.outcome == RoomOutcome::Verified ||
                        report.outcome == RoomOutcome::AlreadyMatching;
        message(ok ? tr(kWritten).arg(name) : tr(kWriteFailed).arg(name, note), !ok);
    }
}

void RoomsPanel::runEnded() {
    progress_->hide();
    jobs_.reset();
    running_.clear();
    if (std::exchange(reloadWaiting_, false)) {
        fileChanged();
    }
    sync();
}

void RoomsPanel::connectRoom() {
    const int index = currentRoom();
    if (index < 0 || running() || view_.busy() || connecting_ >= 0 || view_.console().linkReady) {
        return;
    }
    routing_.useOnly(room(index).port);
    connecting_ = index;
    connectStarted_ = false;
    view_.ReadButton();
    connectStarted_ = true;
    if (!view_.busy()) {
        // Kept back (the changes were not settled): nothing was read.
        connecting_ = -1;
        compareWhenLinked_ = false;
        routing_.useKeptList();
    }
    sync();
}

bool RoomsPanel::writeChosenRoom() {
    const int index = currentRoom();
    if (index < 0) {
        return false;
    }
    if (running() || view_.busy() || connecting_ >= 0) {
        // The room's port may be in use: nothing is sent, and the user is told why.
        message(tr(kRoomsBusy), true);
        return true;
    }
    routing_.useOnly(room(index).port);
    connecting_ = index;
    connectStarted_ = false;
    const bool started = view_.WriteToRoom(fromUtf8(room(index).name), room(index).port);
    connectStarted_ = true;
    if (!started || !view_.busy()) {
        connecting_ = -1;
        compareWhenLinked_ = false;
        routing_.useKeptList();
    }
    sync();
    return true;
}

void RoomsPanel::compareRoom() {
    const int index = currentRoom();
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

void RoomsPanel::message(const QString& text, bool error) {
    view_.dialogs().message(tr(kVenueCaption), text,
                            error ? Dialogs::Icon::Error : Dialogs::Icon::Information);
}

} // namespace mivo
