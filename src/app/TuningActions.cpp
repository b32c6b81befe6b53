/*
 * Carries equaliser filters and measurements between text files and the console. Each command asks
 * the dialogs interface for a path and ends quietly if there is none; file and parse failures are
 * reported through the session's own dialogs. An import parses the file, fits it in a preview and
 * only then hands the result to the session, so a stop at any earlier stage applies nothing. An
 * export writes one section of the session's current image. A measurement goes to the visible
 * page's graph and does not pass through the session's image.
 */
#include "app/TuningActions.h"

#include "app/CMivoView.h"
#include "app/ConsoleSession.h"
#include "app/Dialogs.h"
#include "app/EqImportDialog.h"
#include "app/LastFolder.h"
#include "edit/ImageDifference.h"
#include "pages/ParameterPage.h"
#include "pages/ResponseGraph.h"
#include "tuning/EqExport.h"
#include "tuning/FilterFile.h"
#include "tuning/Measurement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

namespace mivo {
namespace {

// Has to match the context spelled out in the macros below: extraction files each text under that
// literal, and translated() looks it up under this one.
constexpr const char* kContext = "mivo::TuningActions";
constexpr const char* kImportCaption = QT_TRANSLATE_NOOP("mivo::TuningActions", "导入均衡");
constexpr const char* kExportCaption = QT_TRANSLATE_NOOP("mivo::TuningActions", "导出均衡");
constexpr const char* kMeasurementCaption = QT_TRANSLATE_NOOP("mivo::TuningActions", "测量曲线");
// %1 the file.
constexpr const char* kUnreadable = QT_TRANSLATE_NOOP("mivo::TuningActions", "无法读取文件 %1。");
constexpr const char* kUnwritable = QT_TRANSLATE_NOOP("mivo::TuningActions", "无法写入文件 %1。");
// %1 the file, %2 the reason (which names the line).
constexpr const char* kNotFilters =
    QT_TRANSLATE_NOOP("mivo::TuningActions", "%1 不是滤波器文件：%2");
constexpr const char* kNotMeasurement =
    QT_TRANSLATE_NOOP("mivo::TuningActions", "%1 不是测量文件：%2");
// The undo step of an import; %1 the section.
constexpr const char* kImportStep = QT_TRANSLATE_NOOP("mivo::TuningActions", "导入均衡到 %1");
constexpr const char* kFilterFiles =
    QT_TRANSLATE_NOOP("mivo::TuningActions", "滤波器文件 (*.txt *.cfg);;所有文件 (*)");
constexpr const char* kMeasurementFiles =
    QT_TRANSLATE_NOOP("mivo::TuningActions", "测量文件 (*.txt);;所有文件 (*)");

QString translated(const char* text) {
    return QCoreApplication::translate(kContext, text);
}

QString shownName(const QString& path) {
    return QFileInfo(path).fileName();
}

// A string_view need not end in a null character, so the length is passed along with the pointer.
QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::optional<QString> QtTuningDialogs::path(File kind) {
    QString path;
    // Saving uses a dialog object because the static helper takes no default suffix: here a typed
    // "hall" comes back as "hall.txt".
    if (kind == File::ExportFilters) {
        QFileDialog dialog(parent_, QString(), lastFolder(), translated(kFilterFiles));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            path = dialog.selectedFiles().front();
        }
    } else {
        path = QFileDialog::getOpenFileName(
            parent_, QString(), lastFolder(),
            translated(kind == File::Measurement ? kMeasurementFiles : kFilterFiles));
    }
    // Cancelling either dialog leaves the path empty, so this one test covers both, and the
    // remembered folder changes only after a real choice.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    rememberFolderOf(path);
    return path;
}

bool QtTuningDialogs::preview(QDialog& preview) {
    return preview.exec() == QDialog::Accepted;
}

TuningActions::TuningActions(CMivoView& view, TuningDialogs& dialogs, QObject* parent)
    : QObject(parent), view_(view), session_(view.session()), dialogs_(dialogs) {}

// Takes the caption untranslated and translates it only for the warning. An empty file is not a
// failure here: it yields empty bytes, and the parser decides what to make of them.
std::optional<QByteArray> TuningActions::readFile(const QString& path, const char* caption) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        session_.dialogs().message(translated(caption), translated(kUnreadable).arg(path),
                                   Dialogs::Icon::Warning);
        return std::nullopt;
    }
    return file.readAll();
}

// Pages without a case of their own fall to the room output section. On the effect page the mode
// is put into a record name, so mode 2 looks up "fxRecord[2].eq"; the view returned comes from the
// section found, not from the local string, which is gone on return.
std::string_view TuningActions::shownSection() const {
    const ParameterImage& image = session_.console().image;
    switch (view_.visiblePage()) {
    case CMivoView::EffectPage: {
        const std::string record = "fxRecord[" + std::to_string(image.effectiveFxMode()) + "].eq";
        return tuning::findEqSection(record)->name;
    }
    case CMivoView::MicPage:
        return "micEq";
    case CMivoView::MusicPage:
        return "musEq";
    default:
        return "outRoomEq";
    }
}

void TuningActions::importEqualiser() {
    const auto path = dialogs_.path(TuningDialogs::File::ImportFilters);
    if (!path) {
        return;
    }
    const auto bytes = readFile(*path, kImportCaption);
    if (!bytes) {
        return;
    }
    // The parser is given a view into `bytes`, not a copy, so `bytes` has to stay alive while it
    // runs.
    tuning::FilterFileResult parsed =
        tuning::parseFilterFile(std::string_view(bytes->constData(), bytes->size()));
    if (!parsed.file) {
        session_.dialogs().message(
            translated(kImportCaption),
            translated(kNotFilters).arg(shownName(*path), qtext(parsed.error)),
            Dialogs::Icon::Warning);
        return;
    }
    ParameterImage& image = session_.console().image;
    // The parsed filters are moved into the preview, so `parsed.file` is not to be used after
    // this. The visible page's section is passed along with them, but the section finally named is
    // the one the preview's fit reports.
    EqImportDialog preview(std::move(*parsed.file), image, shownName(*path), shownSection(),
                           view_.window());
    // Accepting is not enough: the fit is checked as well, so a dialog accepted without a usable
    // fit changes nothing.
    if (!dialogs_.preview(preview) || !preview.fit().ok()) {
        return;
    }
    // `image` refers to the session's own image, not a copy. The differing fields are worked out
    // as an argument, before takeValues runs, while it still holds the values from before the
    // import.
    session_.takeValues(preview.fittedImage(), differingFields(image, preview.fittedImage()),
                        translated(kImportStep).arg(qtext(preview.fit().section->name)));
}

void TuningActions::exportEqualiser(const tuning::EqSection& section) {
    const auto path = dialogs_.path(TuningDialogs::File::ExportFilters);
    if (!path) {
        return;
    }
    const std::string text = tuning::exportEqualizerApo(section, session_.console().image);
    // QSaveFile writes to a temporary file and replaces the target only on commit. The conditions
    // run in order, so a failed open or a short write skips the commit and an existing file keeps
    // its old contents.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        session_.dialogs().message(translated(kExportCaption), translated(kUnwritable).arg(*path),
                                   Dialogs::Icon::Warning);
    }
}

void TuningActions::loadMeasurement() {
    const auto path = dialogs_.path(TuningDialogs::File::Measurement);
    if (!path) {
        return;
    }
    const auto bytes = readFile(*path, kMeasurementCaption);
    if (!bytes) {
        return;
    }
    tuning::MeasurementResult parsed =
        tuning::parseMeasurement(std::string_view(bytes->constData(), bytes->size()));
    if (!parsed.measurement) {
        session_.dialogs().message(
            translated(kMeasurementCaption),
            translated(kNotMeasurement).arg(shownName(*path), qtext(parsed.error)),
            Dialogs::Icon::Warning);
        return;
    }
    // The page is looked up after the file has been read and parsed, so a file that is refused
    // leaves the curve already drawn in place.
    view_.page(view_.visiblePage())->graph()->setMeasurement(std::move(parsed.measurement));
}

// Drops the curve of the visible page's graph only; an empty optional stands for no measurement,
// which is also what shownPageHasMeasurement tests.
void TuningActions::clearMeasurement() {
    view_.page(view_.visiblePage())->graph()->setMeasurement(std::nullopt);
}

bool TuningActions::shownPageHasMeasurement() const {
    return view_.page(view_.visiblePage())->graph()->measurement().has_value();
}

} // namespace mivo
