// How long the window's event loop stalls while Check all runs over a venue of 32 rooms, each a
// simulated processor on its own pseudo-terminal. A 10 ms timer measures how late each of its
// ticks comes; the longest lateness is the longest stall the user could have felt.
//   mivo_bench_rooms [ROOMS]
// With MIVO_BENCH_STALLS set, every stall over 20 ms is listed with when it ended.
#include "RoomsWindow.h"
#include "SimulatedVenue.h"
#include "app/RoomsPanel.h"
#include "app/VenueSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kTickMs = 10;

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // leaves the user's settings alone
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 32;

    mivo::ParameterImage preset;
    preset.ResetToDefaults();
    mivo::ParameterImage changed = preset;
    changed.set(59, 21);
    std::vector<mivo::bench::SimulatedVenue::Room> rooms;
    for (int i = 0; i < count; ++i) {
        // Appended, not prepended: GCC 12 warns (-Wrestrict) on a literal plus a temporary.
        rooms.push_back(
            {std::string("R").append(std::to_string(i + 1)), i % 4 == 1 ? changed : preset, {}});
    }
    mivo::bench::SimulatedVenue venue;
    if (!venue.start(preset, rooms)) {
        return 1;
    }

    mivo::bench::RoomsWindow window;
    mivo::RoomsPanel* panel = window.panel;
    if (!panel->openVenue(venue.file())) {
        return 1;
    }
    QApplication::processEvents();

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last - kTickMs);
        if (now - last - kTickMs > 20 && qEnvironmentVariableIsSet("MIVO_BENCH_STALLS")) {
            std::printf("stall of %lld ms ending at %lld ms\n",
                        static_cast<long long>(now - last - kTickMs), static_cast<long long>(now));
        }
        last = now;
    });
    clock.start();
    tick.start(kTickMs);
    QTest::mouseClick(panel->findChild<QPushButton*>("checkAllRooms"), Qt::LeftButton);
    const bool done = QTest::qWaitFor([&] { return !panel->venueSession().running(); }, 120000);
    tick.stop();
    const qint64 total = clock.elapsed();

    std::printf("check all over %d rooms: %s in %lld ms; longest event-loop stall %lld ms "
                "(target: under 50 ms)\n",
                count, done ? "done" : "NOT DONE", static_cast<long long>(total),
                static_cast<long long>(worst));
    return done ? 0 : 1;
}
