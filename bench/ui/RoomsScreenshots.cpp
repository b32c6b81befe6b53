// Renders the window with its rooms panel after Check all, fitted to a 1366 x 768 laptop screen,
// once in Chinese (rooms-panel.png) and once in English (rooms-panel-en.png), for the
// documentation:
//   mivo_screenshots_rooms DIR
#include "RoomsWindow.h"
#include "SimulatedVenue.h"
#include "app/Language.h"
#include "app/RoomsPanel.h"
#include "app/VenueSession.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

#include <cstdio>

namespace {

// The smallest common laptop screen, the whole of it: the window must fit it with every command.
const QRect kLaptopScreen(0, 0, 1366, 768);

bool shoot(const QDir& dir, const QString& venueFile, mivo::Language language,
           const QString& suffix) {
    const mivo::LanguageScope scope(language);
    mivo::bench::RoomsWindow window;
    mivo::RoomsPanel* panel = window.panel;
    if (!panel->openVenue(venueFile)) {
        return false;
    }
    QTest::mouseClick(panel->findChild<QPushButton*>("checkAllRooms"), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !panel->venueSession().running(); }, 60000)) {
        return false;
    }
    panel->selectRoom(1);
    window.frame.fitInto(kLaptopScreen);
    QApplication::processEvents();
    const QString file = dir.filePath(QStringLiteral("rooms-panel%1.png").arg(suffix));
    if (!window.frame.grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear(); // the panel as a first start shows it
    if (argc < 2) {
        std::fprintf(stderr, "usage: mivo_screenshots_rooms DIR\n");
        return 2;
    }
    mivo::ParameterImage preset;
    preset.ResetToDefaults();
    preset.set(101, 7);
    mivo::ParameterImage changed = preset;
    changed.set(59, 21);
    changed.set(201, 99);
    changed.set(7, 40);
    mivo::SimulatorFaults silent;
    silent.silent = true;
    mivo::bench::SimulatedVenue venue;
    if (!venue.start(preset, {{"A01", preset, {}},
                              {"B02", changed, {}},
                              {"VIP 1", preset, silent},
                              {"贵宾 2", std::nullopt, {}}})) {
        return 1;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const bool ok = shoot(dir, venue.file(), mivo::Language::Chinese, QString()) &&
                    shoot(dir, venue.file(), mivo::Language::English, QStringLiteral("-en"));
    return ok ? 0 : 1;
}
