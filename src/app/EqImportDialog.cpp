/*
 * Previews how the filters of a file would fit into one equaliser section, and lets the user apply
 * or cancel. Everything shown comes from refit(), which runs once at the end of construction and
 * again whenever another section is chosen. It fits the file to the section, puts the result into
 * a working image, and then fills the table, the figures and the graph from that same fit.
 * Accepting only closes the dialog, with the last fit and its image kept in the members.
 */
#include "app/EqImportDialog.h"

#include "graph/ResponseCurveSet.h"
#include "pages/CoreTexts.h"
#include "render/ResponseGraphPainter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mivo {
namespace {

constexpr const char* kCaption = QT_TRANSLATE_NOOP("mivo::EqImportDialog", "导入均衡 - %1");
constexpr const char* kSection = QT_TRANSLATE_NOOP("mivo::EqImportDialog", "导入到：");
constexpr const char* kBandColumn = QT_TRANSLATE_NOOP("mivo::EqImportDialog", "频段");
constexpr const char* kAskedColumn = QT_TRANSLATE_NOOP("mivo::EqImportDialog", "文件中的滤波器");
constexpr const char* kBeforeColumn = QT_TRANSLATE_NOOP("mivo::EqImportDialog", "原来");
constexpr const char* kAfterColumn = QT_TRANSLATE_NOOP("mivo::EqImportDialog", "导入后");
constexpr const char* kCodesColumn =
    QT_TRANSLATE_NOOP("mivo::EqImportDialog", "代码（类型 频率 增益 Q）");
// Stands in the filter column for a band that no filter of the file was given to.
constexpr const char* kLeftFlat = QT_TRANSLATE_NOOP("mivo::EqImportDialog", "（无：置平）");
// %1 the largest difference, %2 where it lies, %3 the RMS; %4 and %5 the same two figures of
// each filter rounded on its own.
constexpr const char* kFigures = QT_TRANSLATE_NOOP(
    "mivo::EqImportDialog",
    "误差：最大 %1 dB（%2 Hz），均方根 %3 dB。逐个取整时：最大 %4 dB，均方根 %5 dB。");
constexpr const char* kPreamp =
    QT_TRANSLATE_NOOP("mivo::EqImportDialog", "文件中的前置增益 %1 dB 不会导入。");
constexpr const char* kRefused = QT_TRANSLATE_NOOP("mivo::EqImportDialog", "不能导入：%1");
constexpr const char* kApply = QT_TRANSLATE_NOOP("mivo::EqImportDialog", "应用");
constexpr const char* kAskedLegend = QT_TRANSLATE_NOOP("mivo::EqImportDialog", "文件中的滤波器");
constexpr const char* kFittedLegend = QT_TRANSLATE_NOOP("mivo::EqImportDialog", "频段拟合结果");

QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

// A curve without a case of its own is drawn on the output page.
GraphPage pageOf(CurveId curve) {
    switch (curve) {
    case CurveId::Effect:
        return GraphPage::Effect;
    case CurveId::Mic:
        return GraphPage::Mic;
    case CurveId::Music:
        return GraphPage::Music;
    default:
        return GraphPage::Output;
    }
}

// The order must match the one named in the heading of the codes column.
QString codesText(const tuning::BandCodes& c) {
    return QStringLiteral("%1 %2 %3 %4").arg(c.type).arg(c.freq).arg(c.gain).arg(c.q);
}

QString decibels(double db) {
    return QString::number(db, 'f', 2);
}

} // namespace

EqImportDialog::EqImportDialog(tuning::FilterFile file, const ParameterImage& image,
                               const QString& fileName, std::string_view section, QWidget* parent)
    : QDialog(parent), file_(std::move(file)), image_(image), fitted_(image),
      sections_(new QComboBox(this)), table_(new QTableWidget(this)), figures_(new QLabel(this)),
      graph_(new QLabel(this)), apply_(nullptr) {
    setWindowTitle(tr(kCaption).arg(fileName));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr(kSection), this));
    row->addWidget(sections_);
    row->addStretch();
    layout->addLayout(row);
    for (const tuning::EqSection& s : tuning::eqSections()) {
        sections_->addItem(QString::fromUtf8(s.name.data(), static_cast<qsizetype>(s.name.size())));
    }
    // A name that is not in the list leaves the first section selected, as the combo box is not
    // editable.
    sections_->setCurrentText(
        QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size())));

    table_->setColumnCount(5);
    table_->setHorizontalHeaderLabels(
        {tr(kBandColumn), tr(kAskedColumn), tr(kBeforeColumn), tr(kAfterColumn), tr(kCodesColumn)});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(table_);
    figures_->setWordWrap(true);
    figures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(figures_);
    layout->addWidget(graph_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // The accept role makes this button raise the box's accepted signal, which closes the dialog.
    // The pointer is kept because refit() switches the button on and off.
    apply_ = buttons->addButton(tr(kApply), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected only after the list is filled and the section preselected. Earlier, those changes
    // would already call refit(), while apply_ is still null and the table has no columns. The
    // first fit is therefore started by hand below.
    connect(sections_, &QComboBox::currentIndexChanged, this, [this] { refit(); });
    refit();
}

void EqImportDialog::refit() {
    const tuning::EqSection* section =
        tuning::findEqSection(sections_->currentText().toStdString());
    // An unknown name falls back to the first section, so the list of sections must not be empty.
    if (section == nullptr) {
        section = &tuning::eqSections().front();
    }
    fit_ = tuning::fitFilterFile(file_, *section, image_);
    // Starts again from the image as given. Otherwise the bands of a section tried before would
    // stay changed beside those of the new one. After a refused fit the working image equals the
    // original.
    fitted_ = image_;
    if (fit_.ok()) {
        tuning::applyFit(fit_, fitted_);
    }
    // A refused fit can be looked at but not applied.
    apply_->setEnabled(fit_.ok());
    fillTable();
    if (!fit_.ok()) {
        figures_->setText(tr(kRefused).arg(qtext(fit_.refusal)));
    } else {
        // The arguments follow the markers %1 to %5. Levels get two decimals and the frequency
        // none: 0.456 dB at 1234.6 Hz reads as 0.46 dB and 1235 Hz.
        QString text =
            tr(kFigures).arg(decibels(fit_.error.maxDb), QString::number(fit_.error.atHz, 'f', 0),
                             decibels(fit_.error.rmsDb), decibels(fit_.rounding.maxDb),
                             decibels(fit_.rounding.rmsDb));
        // Tests whether a value is present, not whether it differs from zero. The preamp is only
        // reported and plays no part in the text's error figures.
        if (fit_.preampDb) {
            text += QLatin1Char(' ') + tr(kPreamp).arg(QString::number(*fit_.preampDb, 'f', 1));
        }
        figures_->setText(text);
    }
    drawGraph();
}

void EqImportDialog::fillTable() {
    // Rows left over from a section with more bands are removed with their items. In the rows that
    // stay, setItem() takes ownership of the new item and deletes the old one.
    table_->setRowCount(static_cast<int>(fit_.bands.size()));
    for (std::size_t i = 0; i < fit_.bands.size(); ++i) {
        const tuning::FittedBand& b = fit_.bands[i];
        const int r = static_cast<int>(i);
        // The filter is an optional index into the file's list, so index 0 is a filter like the
        // others and only an absent one reads as left flat.
        const QString asked =
            b.filter ? qtext(tuning::askedText(file_.filters[*b.filter])) : tr(kLeftFlat);
        // One entry per column, in the order of the headings. The loop's 5, this list and the
        // column count set in the constructor have to change together.
        const QString cells[] = {qtext(tuning::bandName(b.offset)), asked,
                                 qtext(tuning::heldText(b.offset, b.before)),
                                 qtext(tuning::heldText(b.offset, b.codes)), codesText(b.codes)};
        for (int c = 0; c < 5; ++c) {
            table_->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
    }
    // Every column readable without scrolling sideways.
    table_->resizeColumnsToContents();
    // The frame is drawn on both sides: columns adding up to 500 pixels with a frame of 1 need
    // 502.
    table_->setMinimumWidth(table_->horizontalHeader()->length() + 2 * table_->frameWidth());
}

void EqImportDialog::drawGraph() {
    // Without a section there is no page to draw on, so the picture of an earlier fit is taken
    // away.
    if (fit_.section == nullptr) {
        graphImage_ = {};
        graph_->clear();
        return;
    }
    const GraphPage page = pageOf(fit_.section->curve);
    // A copy, because the mode set below is for the picture only and must not end up in the fitted
    // image.
    ParameterImage shown = fitted_;
    if (page == GraphPage::Effect) {
        // The effect graph shows the record of the current mode: show the imported record.
        const std::size_t record =
            (fit_.section->bands.front() - layout::kFxRecordBase) / layout::kFxRecordSize;
        // The whole-number division drops the position inside the record: a first band 5 bytes
        // into the third record lies at base + 2 * size + 5 and gives 2. This needs a section with
        // at least one band, at or after the base.
        shown.set(layout::kFxMode, static_cast<std::uint8_t>(record));
    }
    graphImage_ = renderResponsePanel(page, shown, &shownText);
    QPainter painter(&graphImage_);
    // Taken from the finished picture's own size, so that the added curves lie on the same grid as
    // the panel.
    const PanelGeometry geometry = panelGeometry(graphImage_.width(), graphImage_.height());
    // Drawn before the file's curve, which therefore lies on top where the two meet. A refused fit
    // has no curve of its own to add.
    if (fit_.ok()) {
        paintGridCurve(painter, page, geometry, fit_.fittedDb, fittedBandsPen());
    }
    paintGridCurve(painter, page, geometry, tuning::filtersDb(file_), askedFiltersPen());
    paintCurveLegend(
        painter, geometry,
        {{askedFiltersPen(), tr(kAskedLegend)}, {fittedBandsPen(), tr(kFittedLegend)}});
    // The painter still works on graphImage_, so it has to finish before the picture is turned
    // into a pixmap.
    painter.end();
    graph_->setPixmap(QPixmap::fromImage(graphImage_));
}

} // namespace mivo
