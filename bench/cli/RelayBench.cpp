// Figures for `mivo-cli read` and `set` on a room reached through mivo-server's relay
// (mivo://127.0.0.1) against the same straight on the simulator's pseudo-terminal, in one run.
// Each figure is the whole command less the protocol's fixed waits on that link: through the
// relay those of a network link, and the server's own goodbye to the room before it hands the
// line over. What the relay costs beyond the waits is the difference of the two shares.
#include "CliBench.h"
#include "ServerFixture.h"
#include "link/LinkSequencer.h"
#include "server/HostedRoomLine.h"
#include "sim/PtySimulator.h"

#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace lt = mivo::linktimer;

enum Link { kPty, kRelay };
enum Command { kRead, kSet };

int fixedWaitsMs(Link link, Command command) {
    const int delay = link == kPty ? 0 : lt::kNetworkGreetingPoll.ms;
    const int greeting = link == kPty ? lt::kGreeting.ms : delay;
    const int read = greeting + lt::kReadMain.ms + delay + lt::kReadExtension.ms + delay;
    const int bye = lt::kDisconnect.ms + delay;
    const int handOver = link == kPty ? 0 : lt::kDisconnect.ms; // the server's own goodbye
    // A verified set reads, sends the frame, reads again and says goodbye.
    return (command == kRead ? read : 2 * read) + bye + handOver;
}

bool awaitLinked(mivo::test::ServerThread& server, const std::string& token) {
    for (int i = 0; i < 200; ++i) {
        const auto reply = mivo::test::roundTrip(
            server.port(), mivo::test::requestText("GET", "/api/rooms", "", token));
        if (reply.body.find("\"state\":\"linked\"") != std::string::npos) {
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

void RelayCommand(benchmark::State& state) {
    const auto link = static_cast<Link>(state.range(0));
    const auto command = static_cast<Command>(state.range(1));
    mivo::test::TempFolder folder;
    ::setenv("XDG_DATA_HOME", (folder.path / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder.path / "config").c_str(), 1);
    mivo::PtySimulator sim;
    std::string error;
    if (!sim.start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string port = sim.devicePath();
    std::unique_ptr<mivo::test::ServerThread> server;
    std::string viewer;
    if (link == kRelay) {
        mivo::Venue venue = mivo::test::testVenue(folder.path);
        venue.rooms.resize(1);
        venue.rooms[0].port = sim.devicePath();
        mivo::test::ServerThread::Setup setup;
        setup.venue = venue;
        setup.line = [](const mivo::VenueRoom& room) {
            auto line = std::make_unique<mivo::HostedRoomLine>(room.port);
            line->start();
            return line;
        };
        server = std::make_unique<mivo::test::ServerThread>(folder.path, setup);
        const std::string serverName = "mivo://127.0.0.1:" + std::to_string(server->port());
        viewer = server->login("vic", "1234");
        std::istringstream password("installer-secret\n");
        std::streambuf* saved = std::cin.rdbuf(password.rdbuf());
        std::vector<double> ignored;
        const bool loggedIn =
            mivo::bench::timeCommand(state, {"login", serverName, "--user", "ian"}, ignored);
        std::cin.rdbuf(saved);
        if (!loggedIn || !awaitLinked(*server, viewer)) {
            state.SkipWithError("the server did not link its room");
            return;
        }
        port = serverName + "/" + venue.rooms[0].name;
    }
    const std::string file = (folder.path / "read.cfg").string();
    std::vector<double> totals;
    int value = 30;
    for (auto _ : state) {
        // The server links the room again after each relay; that is not the console's time.
        if (server && !awaitLinked(*server, viewer)) {
            state.SkipWithError("the server did not link its room again");
            break;
        }
        const std::vector<std::string> words =
            command == kRead
                ? std::vector<std::string>{"read", "--port", port, "-o", file}
                : std::vector<std::string>{"set",         "--port",       port,
                                           "--no-backup", "micMainLevel", std::to_string(value)};
        value = value == 30 ? 31 : 30;
        if (!mivo::bench::timeCommand(state, words, totals)) {
            break;
        }
    }
    server.reset();
    mivo::bench::countBeyondWaits(state, totals, fixedWaitsMs(link, command), "beyond_waits");
}
BENCHMARK(RelayCommand)
    ->ArgNames({"link", "cmd"})
    ->ArgsProduct({{kPty, kRelay}, {kRead, kSet}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
