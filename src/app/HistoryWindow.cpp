/*
 * Reads one device's snapshots once, when the window is built, and shows them in a table whose row
 * i stands for snapshots_[i]. The buttons and a double-click act on the selected row, which
 * selected() turns back into its snapshot. Opening loads the file into a local image and hands
 * that to the session; comparing emits a signal and leaves the work to its receiver.
 */
#include "app/HistoryWindow.h"

#include "app/ConsoleSession.h"
#include "app/Dialogs.h"
#include "app/FilePaths.h"
#include "app/LocalTime.h"
#include "pages/CoreTexts.h"
#include "presets/PresetFile.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

namespace mivo {
namespace {

constexpr const char* kCaption = QT_TRANSLATE_NOOP("mivo::HistoryWindow", "历史记录");
// %1 the device.
constexpr const char* kHeading =
    QT_TRANSLATE_NOOP("mivo::HistoryWindow", "%1 的快照（最新的在前）");
constexpr const char* kEmpty = QT_TRANSLATE_NOOP("mivo::HistoryWindow", "这个设备还没有快照。");
constexpr const char* kTimeColumn = QT_TRANSLATE_NOOP("mivo::HistoryWindow", "时间");
constexpr const char* kWhatColumn = QT_TRANSLATE_NOOP("mivo::HistoryWindow", "操作");
// A read that found the same setting again is listed once, with when it was found last.
constexpr const char* kSeenColumn = QT_TRANSLATE_NOOP("mivo::HistoryWindow", "最近读到");
constexpr const char* kOpen = QT_TRANSLATE_NOOP("mivo::HistoryWindow", "打开(&O)");
constexpr const char* kCompare = QT_TRANSLATE_NOOP("mivo::HistoryWindow", "比较(&C)…");
constexpr const char* kClose = QT_TRANSLATE_NOOP("mivo::HistoryWindow", "关闭(&L)");
// In SnapshotKind order.
constexpr std::array<const char*, 3> kKinds = {
    QT_TRANSLATE_NOOP("mivo::HistoryWindow", "从设备读取"),
    QT_TRANSLATE_NOOP("mivo::HistoryWindow", "写入设备"),
    QT_TRANSLATE_NOOP("mivo::HistoryWindow", "写入前读取"),
};

} // namespace

// Members are initialised in the header's order, so snapshots_ is filled before table_ takes its
// row count from it. The store is not kept: a snapshot added later does not appear in an open
// window.
HistoryWindow::HistoryWindow(ConsoleSession& session, const SnapshotStore& store,
                             const QString& device, QWidget* parent)
    : QDialog(parent), session_(session), snapshots_(store.list(device.toStdString())),
      table_(new QTableWidget(static_cast<int>(snapshots_.size()), 3, this)),
      open_(new QPushButton(tr(kOpen), this)), compare_(new QPushButton(tr(kCompare), this)) {
    setObjectName("historyWindow");
    setWindowTitle(tr(kCaption));
    table_->setObjectName("historyTable");
    table_->setHorizontalHeaderLabels({tr(kTimeColumn), tr(kWhatColumn), tr(kSeenColumn)});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    // Rows follow the list's order and sorting stays off; in a sorted table a row number would
    // point at another snapshot.
    for (std::size_t i = 0; i < snapshots_.size(); ++i) {
        const Snapshot& s = snapshots_[i];
        const int row = static_cast<int>(i);
        table_->setItem(row, 0, new QTableWidgetItem(localTimeText(s.time)));
        // The kind indexes kKinds directly, so a new SnapshotKind needs its text there, or the
        // read runs past the array.
        table_->setItem(row, 1, new QTableWidgetItem(tr(kKinds[static_cast<std::size_t>(s.kind)])));
        table_->setItem(row, 2, new QTableWidgetItem(localTimeText(s.lastSeen)));
        table_->item(row, 0)->setToolTip(fileName(s.file));
    }
    table_->resizeColumnsToContents();
    table_->setMinimumSize(420, 260);

    open_->setObjectName("historyOpen");
    compare_->setObjectName("historyCompare");
    auto* close = new QPushButton(tr(kClose), this);
    // Open changes the console, so it also needs its button enabled and an idle session; Compare
    // needs just a selected row.
    const auto syncButtons = [this] {
        const bool chosen = selected() != nullptr;
        open_->setEnabled(chosen && session_.buttonEnabled(button::kOpenPreset) &&
                          !session_.busy());
        compare_->setEnabled(chosen);
    };
    connect(table_, &QTableWidget::itemSelectionChanged, this, syncButtons);
    connect(open_, &QPushButton::clicked, this, &HistoryWindow::openSelected);
    // A double-click opens the row as Open does, when Open could.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] {
        // openSelected() itself tests for a selection alone, so the button's state supplies the
        // other conditions.
        if (open_->isEnabled()) {
            openSelected();
        }
    });
    connect(compare_, &QPushButton::clicked, this, [this] {
        if (const Snapshot* s = selected()) {
            emit compareRequested(fileName(s->file), localTimeText(s->time));
        }
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(open_);
    buttons->addWidget(compare_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(snapshots_.empty() ? tr(kEmpty) : tr(kHeading).arg(device), this));
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    if (!snapshots_.empty()) {
        table_->selectRow(0);
    }
    // With no snapshots nothing is selected and no selection signal arrives, so this call is what
    // disables both buttons.
    syncButtons();
}

// Null when no row is selected. Otherwise the pointer goes into snapshots_, which is not changed
// after construction, so it holds as long as the window does.
const Snapshot* HistoryWindow::selected() const {
    const QList<QModelIndex> rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return nullptr;
    }
    return &snapshots_.at(static_cast<std::size_t>(rows.front().row()));
}

void HistoryWindow::openSelected() {
    const Snapshot* s = selected();
    if (s == nullptr) {
        return;
    }
    // Starts from the defaults, so values now on the console cannot mix into the loaded preset.
    ParameterImage image;
    image.ResetToDefaults();
    const PresetResult result = loadPreset(s->file, image);
    if (!result.ok()) {
        session_.dialogs().message(shownText(result.caption), shownText(result.message),
                                   Dialogs::Icon::Error);
        // A file that could not be opened ends here. After another failure the image is still
        // loaded, as loadPreset left it.
        if (result.status == PresetStatus::OpenFailed) {
            return;
        }
    }
    session_.loadImage(image, fileName(s->file));
}

} // namespace mivo
