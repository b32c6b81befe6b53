/*
 * Renders a page's response panel to a PNG file or to standard output, with a measurement drawn
 * over it on request. The page name, the preset and the measurement are checked first, and a GUI
 * application is created after that, just before painting. The panel is drawn whole, the
 * measurement is painted on top, and the finished image is encoded at the end.
 */
#include "cli/Commands.h"
#include "cli/ShownTexts.h"

#include "graph/PanelGeometry.h"
#include "presets/NativeFile.h"
#include "presets/PresetFile.h"
#include "render/MeasurementPainter.h"
#include "render/ResponseGraphPainter.h"
#include "tuning/Measurement.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

namespace mivo::cli {
namespace {

struct PageName {
    std::string_view name;
    GraphPage page;
};
// The names are what --page accepts. The error message in runPlot and the command's help spell
// them out again, so a new page has to be added there as well.
constexpr std::array<PageName, 4> kPages = {{{"effect", GraphPage::Effect},
                                             {"mic", GraphPage::Mic},
                                             {"music", GraphPage::Music},
                                             {"output", GraphPage::Output}}};

std::optional<GraphPage> pageByName(std::string_view name) {
    for (const PageName& p : kPages) {
        // The match is exact, so "Mic" is not found.
        if (p.name == name) {
            return p.page;
        }
    }
    return std::nullopt;
}

// The legend's curve names in English; the painter's own texts are the Chinese ones.
QString englishPanelText(std::string_view text) {
    return QString::fromStdString(shownCoreText(text, Language::English));
}

// Text needs a GUI application for its fonts; the offscreen platform needs no display.
std::unique_ptr<QGuiApplication> ensureGuiApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    // Has to be set before the application is constructed, because Qt picks its platform there. A
    // platform the user has chosen stays in force.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Static because Qt goes on referring to argc and argv after the constructor has returned.
    static int argc = 1;
    static char name[] = "mivo-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// A measurement file read and put on the grid; nothing, after saying why, when it is not one.
std::optional<tuning::Measurement> loadMeasurement(const std::string& name, std::ostream& err) {
    std::ifstream in(native::pathFromUtf8(name), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The buffer iterators do not touch the stream's state, so what shows here is a failed open,
    // which sets the fail bit without the end-of-file bit. An empty file gets past this test and
    // is left to the parser.
    if (!in && !in.eof()) {
        err << "mivo-cli: cannot read " << name << '\n';
        return std::nullopt;
    }
    tuning::MeasurementResult r = tuning::parseMeasurement(text);
    if (!r.measurement) {
        err << "mivo-cli: " << name << ": " << r.error << '\n';
    }
    // Serves both outcomes: after a parse error the optional is empty and passes on as "nothing".
    return std::move(r.measurement);
}

QString offsetText(double db) {
    // One decimal is shown, so an offset of -3.24 reads "Measurement (offset -3.2 dB)".
    return QStringLiteral("Measurement (offset %1 dB)").arg(db, 0, 'f', 1);
}

int runPlot(const CliArgs& args, std::ostream& out, std::ostream& err) {
    const auto pageText = args.option("--page");
    const auto outFile = args.option("-o");
    if (args.positional.size() != 1 || !pageText || !outFile) {
        return usageError(args, err);
    }
    const auto page = pageByName(*pageText);
    if (!page) {
        err << "mivo-cli: unknown page '" << *pageText << "' (effect, mic, music, output)\n";
        return kExitUsage;
    }
    ParameterImage image;
    if (!loadPresetForCli(args.positional[0], image, err)) {
        return kExitFailure;
    }
    std::optional<tuning::Measurement> measurement;
    if (const auto file = args.option("--measurement")) {
        measurement = loadMeasurement(*file, err);
        if (!measurement) {
            return kExitFailure;
        }
    }
    // Held in a local until the function ends, because the fonts used for painting depend on it.
    const auto app = ensureGuiApplication();
    QImage panel = renderResponsePanel(
        *page, image, *cliLanguage(args) == Language::English ? &englishPanelText : nullptr);
    // The inner block ends the painter before the image is saved. The geometry is taken from the
    // size of the rendered panel, so that the measurement lines up with the grid already drawn.
    if (measurement) {
        QPainter painter(&panel);
        paintMeasurement(painter, *page, image, *measurement,
                         panelGeometry(panel.width(), panel.height()),
                         {offsetText(measurement->offsetDb), QStringLiteral("Predicted")});
    }
    if (isStandardOutput(*outFile)) {
        // QImage saves to a Qt device, not to a std::ostream, so the PNG is built in memory and
        // then written out in one piece.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        panel.save(&buffer, "PNG");
        out.write(png.constData(), png.size());
        out.flush();
        // Checked after the flush, so a write that fails late, on a full disk for instance, still
        // gives the failure code.
        return out ? kExitOk : kExitFailure;
    }
    // The format is named outright, so the file is a PNG whatever its extension says.
    if (!panel.save(QString::fromStdString(*outFile), "PNG")) {
        err << "mivo-cli: cannot write " << *outFile << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace

const Command& plotCommand() {
    static const Command command = {
        "plot",
        "plot FILE --page NAME [--measurement FILE] [--lang en|zh] -o OUT.png",
        {"--page", "-o", "--measurement", "--lang"},
        runPlot,
        "render a page's response panel (effect, mic, music or output) to a PNG, without a "
        "display (-o -: to stdout); --measurement adds a measurement exported as text by the "
        "measurement tool, offset to a 0 dB average, and dashed the result predicted with the "
        "page's equaliser"};
    return command;
}

} // namespace mivo::cli
