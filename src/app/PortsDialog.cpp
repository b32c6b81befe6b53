/*
 * Lets the user edit an ordered port list in a table, with fields below for adding to it. The list
 * itself is entries_, a copy of what the caller passed in; the buttons change entries_ first, and
 * refill() then rebuilds the table from it. Names are the exception: they can be typed into the
 * table, and nameEdited() carries them back. Messages go to problem_, whose text addNetworkPort()
 * also reads to learn whether add() succeeded. Nothing is saved here: the result is there to be
 * taken from entries().
 */
#include "app/PortsDialog.h"

#include "link/NetworkPortName.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace mivo {
namespace {

// These texts are just marked here; tr() looks them up when they are shown. The context has to be
// the class's qualified name, which is what tr() searches under, or the translation is not found.
constexpr const char* kCaption = QT_TRANSLATE_NOOP("mivo::PortsDialog", "端口");
constexpr const char* kIntro =
    QT_TRANSLATE_NOOP("mivo::PortsDialog", "读取时先按顺序尝试这些端口，然后才扫描系统的串口。");
constexpr const char* kPortColumn = QT_TRANSLATE_NOOP("mivo::PortsDialog", "端口");
constexpr const char* kNameColumn = QT_TRANSLATE_NOOP("mivo::PortsDialog", "名称");
constexpr const char* kCaColumn = QT_TRANSLATE_NOOP("mivo::PortsDialog", "CA 证书");
constexpr const char* kCaLabel = QT_TRANSLATE_NOOP("mivo::PortsDialog", "CA 证书文件(&F):");
constexpr const char* kSystemLabel = QT_TRANSLATE_NOOP("mivo::PortsDialog", "系统串口(&S):");
constexpr const char* kNetworkLabel = QT_TRANSLATE_NOOP("mivo::PortsDialog", "网络端口(&N):");
constexpr const char* kNameLabel = QT_TRANSLATE_NOOP("mivo::PortsDialog", "名称(&M):");
constexpr const char* kAddSystem = QT_TRANSLATE_NOOP("mivo::PortsDialog", "添加串口(&A)");
constexpr const char* kAddNetwork = QT_TRANSLATE_NOOP("mivo::PortsDialog", "添加网络端口(&T)");
constexpr const char* kUp = QT_TRANSLATE_NOOP("mivo::PortsDialog", "上移(&U)");
constexpr const char* kDown = QT_TRANSLATE_NOOP("mivo::PortsDialog", "下移(&D)");
constexpr const char* kRemove = QT_TRANSLATE_NOOP("mivo::PortsDialog", "删除(&R)");
constexpr const char* kNoSystemPorts = QT_TRANSLATE_NOOP("mivo::PortsDialog", "(没有串口)");
constexpr const char* kBadNetworkPort = QT_TRANSLATE_NOOP(
    "mivo::PortsDialog",
    "%1 不是网络端口：应为 tcp://主机:端口、rfc2217://主机:端口、tls://主机:端口 或 "
    "rfc2217+tls://主机:端口");
constexpr const char* kCaNotForPort =
    QT_TRANSLATE_NOOP("mivo::PortsDialog", "%1：CA 证书只用于 tls:// 和 rfc2217+tls:// 端口");
constexpr const char* kCaNotAFile = QT_TRANSLATE_NOOP("mivo::PortsDialog", "%1 不是文件");
constexpr const char* kAlreadyListed = QT_TRANSLATE_NOOP("mivo::PortsDialog", "%1 已在列表中");

constexpr const char* kNetworkPlaceholder = "tcp://HOST:PORT";

// Windows knows a port by its short name (COM3), other systems by its device path (/dev/ttyUSB0).
// The sort compares characters, not numbers, so COM10 comes before COM3.
QStringList systemPortNames() {
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
        names << info.portName();
#else
        names << info.systemLocation();
#endif
    }
    names.sort();
    return names;
}

} // namespace

PortsDialog::PortsDialog(std::vector<PortEntry> entries, QWidget* parent)
    : QDialog(parent), entries_(std::move(entries)) {
    setObjectName(QStringLiteral("portsDialog"));
    setWindowTitle(tr(kCaption));

    table_ = new QTableWidget(0, 3, this);
    table_->setObjectName(QStringLiteral("portsTable"));
    table_->setHorizontalHeaderLabels({tr(kPortColumn), tr(kNameColumn), tr(kCaColumn)});
    for (int column = 0; column < 3; ++column) {
        table_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    }
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setTabKeyNavigation(false);
    // cellChanged also fires for items the code sets itself, so refill() raises filling_ to keep
    // nameEdited() out of it.
    connect(table_, &QTableWidget::cellChanged, this, &PortsDialog::nameEdited);

    auto* up = new QPushButton(tr(kUp), this);
    up->setObjectName(QStringLiteral("movePortUp"));
    auto* down = new QPushButton(tr(kDown), this);
    down->setObjectName(QStringLiteral("movePortDown"));
    auto* remove = new QPushButton(tr(kRemove), this);
    remove->setObjectName(QStringLiteral("removePort"));
    connect(up, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down, &QPushButton::clicked, this, [this] { move(+1); });
    connect(remove, &QPushButton::clicked, this, &PortsDialog::remove);
    auto* side = new QVBoxLayout;
    side->addWidget(up);
    side->addWidget(down);
    side->addWidget(remove);
    side->addStretch();
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(table_, 1);
    listRow->addLayout(side);

    systemPorts_ = new QComboBox(this);
    systemPorts_->setObjectName(QStringLiteral("systemPorts"));
    const QStringList found = systemPortNames(); // afresh each time the dialog opens
    systemPorts_->addItems(found);
    if (found.isEmpty()) {
        systemPorts_->addItem(tr(kNoSystemPorts));
        // The disabled state doubles as the mark that the one item is a notice and no port;
        // addSystemPort() tests it before it takes the current text.
        systemPorts_->setEnabled(false);
    }
    auto* addSystem = new QPushButton(tr(kAddSystem), this);
    addSystem->setObjectName(QStringLiteral("addSystemPort"));
    addSystem->setEnabled(!found.isEmpty());
    connect(addSystem, &QPushButton::clicked, this, &PortsDialog::addSystemPort);

    networkPort_ = new QLineEdit(this);
    networkPort_->setObjectName(QStringLiteral("networkPort"));
    networkPort_->setPlaceholderText(QString::fromLatin1(kNetworkPlaceholder));
    auto* addNetwork = new QPushButton(tr(kAddNetwork), this);
    addNetwork->setObjectName(QStringLiteral("addNetworkPort"));
    connect(addNetwork, &QPushButton::clicked, this, &PortsDialog::addNetworkPort);
    connect(networkPort_, &QLineEdit::returnPressed, this, &PortsDialog::addNetworkPort);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("portName"));
    ca_ = new QLineEdit(this);
    ca_->setObjectName(QStringLiteral("portCa"));

    auto* grid = new QGridLayout;
    auto* systemLabel = new QLabel(tr(kSystemLabel), this);
    systemLabel->setBuddy(systemPorts_);
    auto* networkLabel = new QLabel(tr(kNetworkLabel), this);
    networkLabel->setBuddy(networkPort_);
    auto* nameLabel = new QLabel(tr(kNameLabel), this);
    nameLabel->setBuddy(name_);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(systemLabel, 1, 0);
    grid->addWidget(systemPorts_, 1, 1);
    grid->addWidget(addSystem, 1, 2);
    grid->addWidget(networkLabel, 2, 0);
    grid->addWidget(networkPort_, 2, 1);
    grid->addWidget(addNetwork, 2, 2);
    auto* caLabel = new QLabel(tr(kCaLabel), this);
    caLabel->setBuddy(ca_);
    grid->addWidget(caLabel, 3, 0);
    grid->addWidget(ca_, 3, 1);

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("portProblem"));
    problem_->setStyleSheet(QStringLiteral("color: #c00000"));
    problem_->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter in the network port field adds it; it must not close the dialog.
    for (QAbstractButton* b : buttons->buttons()) {
        if (auto* push = qobject_cast<QPushButton*>(b)) {
            push->setAutoDefault(false);
        }
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr(kIntro), this));
    layout->addLayout(listRow);
    layout->addLayout(grid);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
    resize(560, 380);
    // With an empty list there is no row 0, and nothing is selected.
    refill(0);
}

void PortsDialog::addNetworkPort() {
    const QString port = networkPort_->text().trimmed();
    const auto network = parseNetworkPortName(port.toStdString());
    if (!network) {
        problem_->setText(tr(kBadNetworkPort).arg(port));
        return;
    }
    const QString ca = ca_->text().trimmed();
    if (!ca.isEmpty() && !network->tls) {
        problem_->setText(tr(kCaNotForPort).arg(port));
        return;
    }
    if (!ca.isEmpty() && !QFileInfo(ca).isFile()) {
        problem_->setText(tr(kCaNotAFile).arg(ca));
        return;
    }
    add(port, ca);
    // add() returns nothing, but it clears problem_ on success and fills it on refusal, so an
    // empty text means the port went in and the fields can be emptied.
    if (problem_->text().isEmpty()) {
        networkPort_->clear();
        ca_->clear();
    }
}

void PortsDialog::addSystemPort() {
    if (systemPorts_->isEnabled()) {
        add(systemPorts_->currentText());
    }
}

void PortsDialog::add(const QString& port, const QString& ca) {
    // The port is stored as passed in, so a caller with typed text trims it first. A false result
    // is reported as a repeated port, and the typed name then stays for another try.
    if (!addPortEntry(entries_, {port.toStdString(), name_->text().trimmed().toStdString(),
                                 ca.toStdString()})) {
        problem_->setText(tr(kAlreadyListed).arg(port));
        return;
    }
    problem_->clear();
    name_->clear();
    // Selects the last row: with three entries now in the list, row 2.
    refill(static_cast<int>(entries_.size()) - 1);
}

void PortsDialog::move(int delta) {
    const int row = table_->currentRow();
    // Without a selection currentRow() is -1, which must be caught before the cast turns it into a
    // huge index. The selection follows the entry: moving row 2 up selects row 1. If
    // movePortEntry() returns false, the table is left alone.
    if (row >= 0 && movePortEntry(entries_, static_cast<std::size_t>(row), delta)) {
        refill(row + delta);
    }
}

void PortsDialog::remove() {
    const int row = table_->currentRow();
    if (row < 0 || row >= static_cast<int>(entries_.size())) {
        return;
    }
    entries_.erase(entries_.begin() + row);
    // The selection stays at the same row or goes to the new last one: removing row 2 of three
    // gives min(2, 1) = 1. Removing the sole entry gives min(0, -1) = -1, which refill() takes as
    // no selection.
    refill(std::min(row, static_cast<int>(entries_.size()) - 1));
}

void PortsDialog::refill(int selectRow) {
    // Has to be raised before the first setItem() and lowered after the last, or nameEdited()
    // would run on a half-filled table.
    filling_ = true;
    table_->setRowCount(static_cast<int>(entries_.size()));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const int row = static_cast<int>(i);
        auto* port = new QTableWidgetItem(QString::fromStdString(entries_[i].port));
        // Edits in this column are not written back to entries_, so they would be lost at the next
        // refill.
        port->setFlags(port->flags() & ~Qt::ItemIsEditable);
        table_->setItem(row, 0, port);
        table_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(entries_[i].name)));
        auto* ca = new QTableWidgetItem(QString::fromStdString(entries_[i].ca));
        ca->setFlags(ca->flags() & ~Qt::ItemIsEditable); // typed below, where it is checked
        table_->setItem(row, 2, ca);
    }
    if (selectRow >= 0 && selectRow < table_->rowCount()) {
        table_->setCurrentCell(selectRow, 0);
    }
    filling_ = false;
}

void PortsDialog::nameEdited(int row, int column) {
    if (filling_ || column != 1 || row < 0 || row >= static_cast<int>(entries_.size())) {
        return;
    }
    // entries_ gets the trimmed name, while the cell keeps what was typed, outer spaces included,
    // until the next refill().
    entries_[static_cast<std::size_t>(row)].name =
        table_->item(row, column)->text().trimmed().toStdString();
}

} // namespace mivo
