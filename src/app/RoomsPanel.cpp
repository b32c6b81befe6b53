/*
 * Shows a venue's rooms in a table, with commands to check, connect, write and compare.
 * VenueSession holds the venue, the chosen room and the room states; the panel passes clicks and
 * selections to it and redraws when its signals arrive. Opening a venue fills the whole table,
 * roomChanged redraws a room's state and snapshot, and roomStateChanged its state alone. The
 * buttons follow commandsChanged through sync(), and a run drives the progress bar from runStarted
 * to runEnded.
 */
#include "app/RoomsPanel.h"

#include "app/ConsoleSession.h"
#include "app/Dialogs.h"
#include "app/LocalTime.h"
#include "app/VenueSession.h"
#include "history/SnapshotStore.h"
#include "presets/NativeFile.h"
#include "widgets/ElidingColumns.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mivo {
namespace {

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

// Room states, as the core names them.
[[maybe_unused]] constexpr const char* kStateTexts[] = {
    QT_TRANSLATE_NOOP("mivo::RoomsPanel", "未检查"),
    QT_TRANSLATE_NOOP("mivo::RoomsPanel", "与预设一致"),
    QT_TRANSLATE_NOOP("mivo::RoomsPanel", "有 %1 项与预设不同"),
    QT_TRANSLATE_NOOP("mivo::RoomsPanel", "无法联接"),
};

// The Differs text is the one with a place for a number: with 3 differences, %1 becomes 3. Calling
// arg() on a text without a placeholder makes Qt log a warning, so other texts are returned as
// they are.
QString stateText(const RoomState& state) {
    const QString text = QCoreApplication::translate("mivo::RoomsPanel", roomStateText(state.kind));
    return state.kind == RoomStateKind::Differs ? text.arg(state.differences) : text;
}

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

RoomsPanel::RoomsPanel(ConsoleSession& console, PortRouting& routing, QWidget* parent)
    : QWidget(parent), console_(console), venue_(new VenueSession(console, routing, this)) {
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
    // With editing off, Enter or a double click activates a cell instead of opening an editor, and
    // cellActivated below then connects the room.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setTabKeyNavigation(false);
    // The panel keeps no index of its own: a move of the current cell, by the user or by
    // selectRoom(), reaches the session here, and currentRoom() asks the session.
    connect(table_, &QTableWidget::currentCellChanged, venue_, &VenueSession::chooseRoom);
    // The signal's row is dropped, as connectRoom() takes none and goes by the session's own
    // choice.
    connect(table_, &QTableWidget::cellActivated, venue_, [this] { venue_->connectRoom(); });

    const auto button = [this](const char* name, const char* text, void (VenueSession::*slot)()) {
        auto* b = new QPushButton(tr(text), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, venue_, slot);
        return b;
    };
    checkAll_ = button("checkAllRooms", kCheckAll, &VenueSession::checkAll);
    connect_ = button("connectRoom", kConnect, &VenueSession::connectRoom);
    write_ = button("writeRoomPreset", kWrite, &VenueSession::writeRoomPreset);
    compare_ = button("compareRoom", kCompare, &VenueSession::compareRoom);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("roomsProgress"));
    progress_->setTextVisible(true);
    // %v is the value and %m the maximum: "2 / 5" after two of five rooms.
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

    connect(venue_, &VenueSession::venueOpened, this, [this] {
        const Venue& venue = *venue_->venue();
        venueName_->setText(
            fromUtf8(venue.name.empty() ? native::utf8Name(venue.file.filename()) : venue.name));
        venueName_->setToolTip(QDir::toNativeSeparators(venue_->venuePath()));
        // Read before fillTable(), because dropping rows can move the current cell, and that
        // change goes straight to chooseRoom(). Going from eight rooms to three while row 7 is
        // current would do it. selectRoom() then puts the remembered choice back.
        const int chosen = venue_->chosenRoom();
        fillTable();
        selectRoom(chosen);
    });
    connect(venue_, &VenueSession::roomChanged, this, &RoomsPanel::showRoom);
    connect(venue_, &VenueSession::roomStateChanged, this, &RoomsPanel::showState);
    connect(venue_, &VenueSession::runStarted, this, [this](int count, bool shown) {
        // Set up even when the run is not to be shown; the bar then counts while hidden.
        progress_->setRange(0, count);
        progress_->setValue(0);
        progress_->setVisible(shown);
    });
    connect(venue_, &VenueSession::runRoomEnded, this, [this] {
        progress_->setValue(progress_->value() + 1);
        // The room's texts may have changed by now, so the columns are fitted again.
        columns_->fit();
    });
    connect(venue_, &VenueSession::runEnded, progress_, &QWidget::hide);
    connect(venue_, &VenueSession::commandsChanged, this, &RoomsPanel::sync);
    // The buttons need a first state before any commandsChanged arrives.
    sync();
}

RoomsPanel::~RoomsPanel() = default;

bool RoomsPanel::openVenue(const QString& path) {
    return venue_->openVenue(path);
}

void RoomsPanel::chooseVenue() {
    // A cancelled dialog gives no path, and the venue stays as it is.
    if (const auto path = console_.dialogs().openVenuePath()) {
        openVenue(*path);
    }
}

void RoomsPanel::fillTable() {
    table_->setRowCount(venue_->roomCount());
    for (int i = 0; i < table_->rowCount(); ++i) {
        for (int c = 0; c < ColumnCount; ++c) {
            // Rows that were there before keep their items, while new ones start with null cells.
            // Every column needs its item before showRoom() runs, which uses them without a null
            // check.
            if (table_->item(i, c) == nullptr) {
                table_->setItem(i, c, new QTableWidgetItem);
            }
        }
        table_->item(i, NameColumn)->setText(fromUtf8(venue_->room(i).name));
        table_->item(i, PortColumn)->setText(fromUtf8(venue_->room(i).port));
        showRoom(i);
    }
    columns_->fit();
}

void RoomsPanel::showRoom(int index) {
    showState(index);
    // The store is listed afresh on each call, by the room's name and not its index or port. The
    // first snapshot is shown as the latest, so the column depends on list() putting that one in
    // front.
    const std::vector<Snapshot> snapshots = venue_->store().list(venue_->room(index).name);
    QTableWidgetItem* when = table_->item(index, SnapshotColumn);
    when->setText(snapshots.empty() ? tr(kNoSnapshot) : localTimeText(snapshots.front().lastSeen));
    // Set in both cases, so that a tooltip from an earlier venue does not linger on a reused item.
    when->setToolTip(snapshots.empty()
                         ? QString()
                         : fromUtf8(std::string(snapshotKindName(snapshots.front().kind))));
}

// Kept apart from showRoom() so that a mere change of state does not list the snapshots again. The
// row must have been filled, as the item is used unchecked.
void RoomsPanel::showState(int index) {
    QTableWidgetItem* item = table_->item(index, StateColumn);
    item->setText(stateText(venue_->state(index)));
    item->setToolTip(venue_->note(index));
}

int RoomsPanel::currentRoom() const {
    return venue_->chosenRoom();
}

void RoomsPanel::selectRoom(int index) {
    // An index outside the table, such as -1, changes nothing. Setting the cell also informs the
    // session through currentCellChanged, unless that cell was current already.
    if (index >= 0 && index < table_->rowCount()) {
        table_->setCurrentCell(index, NameColumn);
    }
}

// The session decides what is allowed; the panel just copies its answers, so a new condition for a
// command belongs there, followed by commandsChanged.
void RoomsPanel::sync() {
    checkAll_->setEnabled(venue_->mayCheckAll());
    connect_->setEnabled(venue_->mayConnect());
    write_->setEnabled(venue_->mayWritePreset());
    compare_->setEnabled(venue_->mayCompare());
}

} // namespace mivo
