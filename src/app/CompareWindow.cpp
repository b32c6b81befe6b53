/*
 * Compares the console's parameter image with a second one, loaded from a preset file or read from
 * the processor, and shows a table of differing fields above a graph of both response curves.
 * Either source ends in compareWith(), which keeps the image and calls refill(); the session's
 * editorStateChanged calls refill() as well, so table, summary and buttons follow later edits.
 * `rows_` holds the image offset behind each table row, and choosing a row or taking values works
 * only while the two stay in step. Values are taken and written through the session, not by
 * changing the console's image here.
 */
#include "app/CompareWindow.h"

#include "app/ConsoleSession.h"
#include "app/Dialogs.h"
#include "app/FilePaths.h"
#include "edit/DeviceMirror.h"
#include "edit/ImageDifference.h"
#include "model/DisplayTexts.h"
#include "model/FieldTable.h"
#include "pages/CoreTexts.h"
#include "presets/PresetFile.h"
#include "render/ResponseGraphPainter.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace mivo {
namespace {

constexpr const char* kCaption = QT_TRANSLATE_NOOP("mivo::CompareWindow", "比较");
constexpr const char* kPresetSource = QT_TRANSLATE_NOOP("mivo::CompareWindow", "配置文件(&P)…");
constexpr const char* kProcessorSource = QT_TRANSLATE_NOOP("mivo::CompareWindow", "读取设备(&D)");
constexpr const char* kTake = QT_TRANSLATE_NOOP("mivo::CompareWindow", "采用选中的值(&T)");
constexpr const char* kClose = QT_TRANSLATE_NOOP("mivo::CompareWindow", "关闭(&C)");
constexpr const char* kWrite = QT_TRANSLATE_NOOP("mivo::CompareWindow", "写入设备(&W)");
// %1 counts the fields only a whole write brings onto the linked processor.
constexpr const char* kNeedWrite = QT_TRANSLATE_NOOP(
    "mivo::CompareWindow", "其中 %1 处“采用选中的值”无法即时送到设备，需用“写入设备”整体写入。");
// %1 the value the linked processor holds.
constexpr const char* kWholeWriteNote =
    QT_TRANSLATE_NOOP("mivo::CompareWindow", "设备中为 %1；只能随整体写入送到设备");
constexpr const char* kNoteColumn = QT_TRANSLATE_NOOP("mivo::CompareWindow", "说明");
constexpr const char* kNothing = QT_TRANSLATE_NOOP("mivo::CompareWindow", "请选择要比较的配置。");
// %1 names the other side, %2 counts the differing fields.
constexpr const char* kComparing =
    QT_TRANSLATE_NOOP("mivo::CompareWindow", "控制台与 %1 比较：%2 处不同");
constexpr const char* kProcessorName = QT_TRANSLATE_NOOP("mivo::CompareWindow", "设备");
constexpr const char* kReading = QT_TRANSLATE_NOOP("mivo::CompareWindow", "正在读取设备…");
constexpr const char* kPageColumn = QT_TRANSLATE_NOOP("mivo::CompareWindow", "页面");
constexpr const char* kNameColumn = QT_TRANSLATE_NOOP("mivo::CompareWindow", "名称");
constexpr const char* kConsoleColumn = QT_TRANSLATE_NOOP("mivo::CompareWindow", "控制台");
constexpr const char* kOtherColumn = QT_TRANSLATE_NOOP("mivo::CompareWindow", "对比");
constexpr const char* kCurvesLabel = QT_TRANSLATE_NOOP("mivo::CompareWindow", "响应曲线(&R):");
constexpr const char* kConsoleLegend = QT_TRANSLATE_NOOP("mivo::CompareWindow", "控制台");
constexpr const char* kOtherLegend = QT_TRANSLATE_NOOP("mivo::CompareWindow", "对比");

// The page names of the table, in FieldPage order; the last is the command row.
constexpr std::array<const char*, kFieldPageCount> kPageNames = {
    QT_TRANSLATE_NOOP("mivo::CompareWindow", "效果"),
    QT_TRANSLATE_NOOP("mivo::CompareWindow", "话筒"),
    QT_TRANSLATE_NOOP("mivo::CompareWindow", "音乐"),
    QT_TRANSLATE_NOOP("mivo::CompareWindow", "系统"),
    QT_TRANSLATE_NOOP("mivo::CompareWindow", "命令栏")};
// The curve box lists its entries in this order and selectPage() casts a GraphPage to an index of
// the box, so the enum's values must follow it too.
constexpr std::array<GraphPage, kGraphPageCount> kGraphPages = {
    GraphPage::Effect, GraphPage::Mic, GraphPage::Music, GraphPage::Output};

// Length in pixels of the sample line in front of each legend text.
constexpr int kLegendLine = 24;

// A value as the pages show it; the core's texts among them (the effect modes) translated.
QString valueText(std::size_t offset, std::uint8_t code) {
    return shownText(fieldText(fieldAt(offset), code));
}

// The page whose curves belong to a field, or nothing for the command row. That row is the fifth
// FieldPage, index 4, and would fall past the end of the four entries in kGraphPages.
std::optional<GraphPage> graphPageOf(std::size_t offset) {
    const FieldPage page = fieldPage(offset);
    if (page == FieldPage::CommandRow) {
        return std::nullopt;
    }
    return kGraphPages[static_cast<std::size_t>(page)];
}

} // namespace

// --- CompareGraph ------------------------------------------------------------------------------

CompareGraph::CompareGraph(const ParameterImage& console, QWidget* parent)
    : QWidget(parent), console_(console) {
    setObjectName("compareGraph");
    // The effect page's panel size serves for all the pages, so changing the page never changes
    // the layout.
    const PanelSize size = panelSize(GraphPage::Effect);
    setFixedSize(size.width, size.height);
}

// Chooses what is drawn; null for `other` leaves the console's curves alone. The pointer is kept,
// not the image, so the caller's image must stay in place for as long as the graph may redraw.
// CompareWindow passes the address of the image inside its own `other_`.
void CompareGraph::show(GraphPage page, const ParameterImage* other) {
    page_ = page;
    other_ = other;
    redraw();
}

// Paints panel, curves and legend into the buffer and asks for a repaint. It has to be called
// again whenever either image changes, as paintEvent() only copies the buffer.
void CompareGraph::redraw() {
    // A null image has size 0 x 0, so the first call allocates the buffer; with the fixed widget
    // size later calls reuse it.
    if (buffer_.size() != size()) {
        buffer_ = QImage(size(), QImage::Format_RGB32);
    }
    const PanelGeometry geometry = panelGeometry(width(), height());
    QPainter p(&buffer_);
    paintResponsePanel(p, page_, console_, geometry);
    if (other_ != nullptr) {
        paintComparedCurves(p, page_, *other_, geometry);
    }
    // The legend, top right: a solid line for the console, a dashed one for the other side.
    p.setRenderHint(QPainter::Antialiasing, true);
    const QFontMetrics metrics(font());
    const QString console = CompareWindow::tr(kConsoleLegend);
    const QString other = CompareWindow::tr(kOtherLegend);
    const int textWidth =
        std::max(metrics.horizontalAdvance(console), metrics.horizontalAdvance(other));
    const int boxWidth = kLegendLine + 12 + textWidth + 8;
    const int rowHeight = metrics.height() + 2;
    const QRect box(width() - boxWidth - 8, 6, boxWidth, 2 * rowHeight + 6);
    p.fillRect(box, QColor(0, 0, 0, 200));
    p.setPen(QColor(160, 160, 160));
    p.drawRect(box);
    // A painter on an image does not take over the widget's font, and the box was measured with
    // that font.
    p.setFont(font());
    // `y` is the middle of row `i`, shared by line and text. With a row height of 16 the rows
    // centre 11 and 27 pixels below the top of the box, which is 38 high.
    const auto row = [&](int i, const QPen& pen, const QString& text) {
        const int y = box.top() + 3 + i * rowHeight + rowHeight / 2;
        p.setPen(pen);
        p.drawLine(box.left() + 6, y, box.left() + 6 + kLegendLine, y);
        p.setPen(Qt::white);
        p.drawText(
            QRect(box.left() + 12 + kLegendLine, y - rowHeight / 2, textWidth + 4, rowHeight),
            Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    // The console's pen depends on the page, so the legend has to be redrawn with each change of
    // page.
    row(0, consoleCurvePen(page_), console);
    row(1, comparedCurvePen(), other);
    p.end();
    update();
}

void CompareGraph::paintEvent(QPaintEvent*) {
    // Covers a paint that comes before anything has called show().
    if (buffer_.isNull()) {
        redraw();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, buffer_);
}

// --- CompareWindow -----------------------------------------------------------------------------

CompareWindow::CompareWindow(ConsoleSession& session, QWidget* parent)
    : QDialog(parent), session_(session), what_(new QLabel(tr(kNothing), this)),
      processor_(new QPushButton(tr(kProcessorSource), this)),
      take_(new QPushButton(tr(kTake), this)), write_(new QPushButton(tr(kWrite), this)),
      table_(new QTableWidget(0, 5, this)), pageChoice_(new QComboBox(this)),
      graph_(new CompareGraph(session.console().image, this)) {
    setObjectName("compareWindow");
    setWindowTitle(tr(kCaption));

    auto* preset = new QPushButton(tr(kPresetSource), this);
    preset->setObjectName("comparePreset");
    processor_->setObjectName("compareProcessor");
    take_->setObjectName("takeSelected");
    write_->setObjectName("compareWrite");
    auto* close = new QPushButton(tr(kClose), this);
    connect(preset, &QPushButton::clicked, this, &CompareWindow::choosePreset);
    connect(processor_, &QPushButton::clicked, this, &CompareWindow::compareProcessor);
    connect(take_, &QPushButton::clicked, this, &CompareWindow::takeSelected);
    connect(write_, &QPushButton::clicked, this, &CompareWindow::writeWhole);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    table_->setObjectName("compareTable");
    table_->setHorizontalHeaderLabels(
        {tr(kPageColumn), tr(kNameColumn), tr(kConsoleColumn), tr(kOtherColumn), tr(kNoteColumn)});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells are for reading only; a value changes through takeSelected(), which goes through the
    // session.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setMinimumHeight(220);
    connect(table_, &QTableWidget::currentCellChanged, this, &CompareWindow::rowChosen);
    // Taking needs both a second image and a selection, so the button follows the selection
    // between refills.
    connect(table_, &QTableWidget::itemSelectionChanged, this,
            [this] { take_->setEnabled(other_ && !table_->selectedItems().isEmpty()); });

    pageChoice_->setObjectName("comparePage");
    // Only the first four page names are used, as the command row has no curves. The items go in
    // before the signal is connected, so adding the first one, which moves the index from -1 to 0,
    // does not reach the graph.
    for (std::size_t i = 0; i < kGraphPages.size(); ++i) {
        pageChoice_->addItem(tr(kPageNames[i]));
    }
    auto* curves = new QLabel(tr(kCurvesLabel), this);
    curves->setBuddy(pageChoice_);
    connect(pageChoice_, &QComboBox::currentIndexChanged, this, [this](int index) {
        graph_->show(kGraphPages[static_cast<std::size_t>(index)], other_ ? &*other_ : nullptr);
    });

    auto* sources = new QHBoxLayout;
    sources->addWidget(preset);
    sources->addWidget(processor_);
    sources->addStretch(1);
    auto* curveRow = new QHBoxLayout;
    curveRow->addWidget(curves);
    curveRow->addWidget(pageChoice_);
    curveRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(take_);
    buttons->addWidget(write_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sources);
    layout->addWidget(what_);
    layout->addWidget(table_, 1);
    layout->addLayout(curveRow);
    layout->addWidget(graph_, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);

    // The table follows the console: an edit, an undo or a take changes what differs.
    connect(&session_, &ConsoleSession::editorStateChanged, this, &CompareWindow::refill);
    take_->setEnabled(false);
    write_->setEnabled(false);
    // Reading the processor is offered only while the session is idle and no link is up; refill()
    // applies the same condition again after each change.
    processor_->setEnabled(!session_.busy() && !session_.console().linkReady);
    graph_->show(GraphPage::Effect, nullptr);
}

// A cancelled dialog gives no path and leaves the present comparison as it is.
void CompareWindow::choosePreset() {
    if (const auto path = session_.dialogs().openPresetPath()) {
        comparePresetFile(*path);
    }
}

// Returns false only if the file could not be opened. After any other failure the message is
// shown, but the comparison still goes ahead with what loadPreset() left in the image. An empty
// label is replaced by the file's name without its folder.
bool CompareWindow::comparePresetFile(const QString& path, const QString& label) {
    ParameterImage other;
    // Gives every field a defined value before loading, in case the file does not bring them all.
    other.ResetToDefaults();
    const PresetResult result = loadPreset(filePath(path), other);
    if (!result.ok()) {
        session_.dialogs().message(shownText(result.caption), shownText(result.message),
                                   Dialogs::Icon::Error);
        if (result.status == PresetStatus::OpenFailed) {
            return false;
        }
    }
    compareWith(other, label.isEmpty() ? QFileInfo(path).fileName() : label);
    return true;
}

// Starts the read and returns; the callback hands the image to compareWith() once the session has
// it. The button is disabled first so that a second click cannot ask again meanwhile, and refill()
// decides when it is enabled again.
void CompareWindow::compareProcessor() {
    processor_->setEnabled(false);
    what_->setText(tr(kReading));
    const bool started = session_.readProcessor(
        [this](const ParameterImage& image) { compareWith(image, tr(kProcessorName)); });
    if (!started) {
        what_->setText(tr(kNothing));
    }
}

// Keeps its own copy of the image. The name must be set before refill(), which puts it into the
// summary.
void CompareWindow::compareWith(const ParameterImage& other, const QString& what) {
    other_ = other;
    otherName_ = what;
    refill();
}

// Rebuilds everything from the two images rather than patching rows, so it can be called at any
// time. Before a second image is chosen it only updates the processor button.
void CompareWindow::refill() {
    processor_->setEnabled(!session_.busy() && !session_.console().linkReady);
    if (!other_) {
        return;
    }
    const ParameterImage& console = session_.console().image;
    const ParameterImage& other = *other_;
    // While linked, what has reached the processor counts too: a value taken into the console
    // that no live frame carries still differs there.
    std::optional<ParameterImage> held;
    if (session_.console().linkReady) {
        held = session_.deviceMirror().image();
    }
    const bool extension = session_.console().extensionEnabled;
    // False without a link, as `held` is then empty. Fields from the extension block's offset
    // upwards count only while the extension is enabled.
    const auto processorDiffers = [&](std::size_t at) {
        return held && (*held)[at] != other[at] &&
               (extension || at < layout::kExtensionBlockOffset);
    };
    rows_.clear();
    wholeWrite_.clear();
    for (std::size_t at = 0; at < layout::kImageSize; ++at) {
        // The second condition lists fields that look equal here: with 5 in the console, 5 in the
        // other image and 3 in the processor, the row appears although console and other side
        // agree.
        if (console[at] != other[at] || processorDiffers(at)) {
            rows_.push_back(at);
        }
    }
    // The offsets were gathered in ascending order, and a stable sort keeps that order within each
    // page.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](std::size_t x, std::size_t y) { return fieldPage(x) < fieldPage(y); });
    QString summary = tr(kComparing).arg(otherName_).arg(static_cast<int>(rows_.size()));
    // `rows_` is already complete here, so a rowChosen() set off by the changing row count looks
    // up the new list.
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const std::size_t at = rows_[r];
        const int row = static_cast<int>(r);
        const auto page = static_cast<std::size_t>(fieldPage(at));
        table_->setItem(row, 0, new QTableWidgetItem(tr(kPageNames[page])));
        table_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(fieldAt(at).name)));
        table_->setItem(row, 2, new QTableWidgetItem(valueText(at, console[at])));
        table_->setItem(row, 3, new QTableWidgetItem(valueText(at, other[at])));
        QString note;
        // A whole write is needed where taking would change nothing in the console, or where no
        // live frame carries the field. With console 5, other 7 and processor 5, a field sent live
        // gets no note, as taking it is enough. The test also guarantees that `held` has a value
        // when the note reads it.
        if (processorDiffers(at) && (console[at] == other[at] || !sentLive(console, at))) {
            wholeWrite_.push_back(at);
            note = tr(kWholeWriteNote).arg(valueText(at, (*held)[at]));
        }
        table_->setItem(row, 4, new QTableWidgetItem(note));
    }
    if (!wholeWrite_.empty()) {
        summary += '\n' + tr(kNeedWrite).arg(static_cast<int>(wholeWrite_.size()));
    }
    what_->setText(summary);
    table_->resizeColumnsToContents();
    take_->setEnabled(!table_->selectedItems().isEmpty());
    // `wholeWrite_` can fill only while linked, so this also keeps the button off without a link.
    write_->setEnabled(!wholeWrite_.empty() && !session_.busy());
    // Shows the same page again to redraw the curves from the current images.
    graph_->show(graph_->page(), &*other_);
}

// Switches the curves to the page of the row now current. The current row is -1 when the table has
// none, and command row fields leave the curves as they are.
void CompareWindow::rowChosen() {
    const int row = table_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        return;
    }
    if (const auto page = graphPageOf(rows_[static_cast<std::size_t>(row)])) {
        selectPage(*page);
    }
}

// Goes through the box, whose signal redraws the graph; choosing the page already selected emits
// nothing and costs no redraw.
void CompareWindow::selectPage(GraphPage page) {
    pageChoice_->setCurrentIndex(static_cast<int>(page));
}

void CompareWindow::takeSelected() {
    if (!other_) {
        return;
    }
    // The offsets are gathered in full before the session is called, because the change it makes
    // can lead to refill(), which clears `rows_`.
    std::vector<std::size_t> offsets;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        offsets.push_back(rows_.at(static_cast<std::size_t>(index.row())));
    }
    // The selection model does not promise rows in table order, and table order goes by page, so
    // the offsets are sorted to ascend through the image.
    std::sort(offsets.begin(), offsets.end());
    session_.takeValues(*other_, offsets);
}

// Selected rows are taken first, so their values are part of what is written. With nothing
// selected the console's setting goes out as it stands.
void CompareWindow::writeWhole() {
    if (!table_->selectedItems().isEmpty()) {
        takeSelected();
    }
    session_.writeWholeSetting();
}

} // namespace mivo
