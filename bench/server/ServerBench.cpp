// Figures for mivo-server holding a venue of simulated rooms on pseudo-terminals, over HTTPS on
// 127.0.0.1: resident memory and idle CPU with every room linked, a staff set from its request
// to its frame reaching the processor, a change reaching 50 WebSocket clients, and how much
// longer a live frame takes while 200 API reads a second run. Printed, never judged.
//   mivo_bench_server [--rooms N]   (64 by default)
#include "BenchVenue.h"
#include "HttpsClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QThread>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

using namespace mivo::bench;
using namespace std::chrono_literals;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(at, v.size() - 1)];
}

void printSpread(const char* what, const std::vector<double>& v) {
    std::printf("%-44s median %7.2f ms  p99 %7.2f ms  max %7.2f ms  (%zu)\n", what,
                percentile(v, 0.5), percentile(v, 0.99), percentile(v, 1.0), v.size());
}

// Text that is not a JSON object gives an empty one, so callers see missing values instead of an
// error.
QJsonObject jsonOf(const std::string& body) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// A failed request counts as no linked room, which lets the caller simply poll again.
int linkedRooms(HttpsClient& client, const std::string& token) {
    const QJsonArray rooms =
        jsonOf(client.request("GET", "/api/rooms", "", token).body).value("rooms").toArray();
    return static_cast<int>(std::count_if(rooms.begin(), rooms.end(), [](const QJsonValue& r) {
        return r.toObject().value("state").toString() == "linked";
    }));
}

std::string setBody(int code) {
    return "{\"micMainLevel\": " + std::to_string(code) + "}";
}

// Staff sets on room R0, one at a time: from the request's first byte to its live frame at the
// processor, and to the answer.
struct SetTimes {
    // In milliseconds. frame and answer gain one entry each per successful set, so they stay the
    // same length; a failed set only raises the count.
    std::vector<double> frame;
    std::vector<double> answer;
    int failed = 0;
};

SetTimes timeSets(BenchVenue& venue, HttpsClient& staff, const std::string& token, int count) {
    SetTimes times;
    // Untimed: the connection is (re)opened, so that every timed set finds it kept alive.
    staff.request("POST", "/api/rooms/R0/set", setBody(9), token);
    for (int i = 0; i < count; ++i) {
        const Clock::time_point start = Clock::now();
        // Sending and receiving are split so that the frame can be awaited in between. The value
        // runs from 10 to 29 and differs from the one before, so each set is a real change, and it
        // stays inside the 0 to 40 that staff may set.
        staff.send("POST", "/api/rooms/R0/set", setBody(10 + i % 20), token);
        const std::optional<Clock::time_point> frame = venue.frames(0).firstSince(start, 2s);
        const HttpsClient::Answer answer = staff.receive();
        if (answer.status != 200 || !frame) {
            // Only the first failure is printed; the caller reports the total.
            if (times.failed++ == 0) {
                std::printf("  a set failed: %d %s%s\n", answer.status, answer.body.c_str(),
                            frame ? "" : " (no live frame reached the processor)");
            }
            // Without this, a line that carries nothing would cost up to 2 s for each remaining
            // set.
            if (times.failed >= 5 && times.frame.empty()) {
                break; // the line does not carry sets: no figure to make
            }
            continue;
        }
        times.frame.push_back(ms(*frame - start));
        // The answer is read only after the frame was seen, so this figure is never below the
        // frame's.
        times.answer.push_back(ms(Clock::now() - start));
        std::this_thread::sleep_for(5ms);
    }
    return times;
}

void idleFigures(const BenchVenue& venue, int rooms) {
    std::this_thread::sleep_for(3s); // what linking left behind settles
    const Resident before = residentOf(venue.serverPid());
    const double cpu0 = cpuSecondsOf(venue.serverPid());
    const Clock::time_point t0 = Clock::now();
    // Over 30 s one such tick is about 0.03 % of a core, fine enough for an idle server.
    std::this_thread::sleep_for(30s); // CPU time counts in ticks of 10 ms
    const double cpu1 = cpuSecondsOf(venue.serverPid());
    // Divides by the time that really passed, since a sleep may run long.
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("%d rooms linked, idle: resident %.1f MiB (peak %.1f MiB); CPU %.2f %% of one "
                "core over %.0f s\n",
                rooms, static_cast<double>(before.kib) / 1024.0,
                static_cast<double>(before.peakKib) / 1024.0, 100.0 * (cpu1 - cpu0) / seconds,
                seconds);
}

// 50 WebSocket clients; each set on R0 is timed from its request to each client's change event.
void eventFigures(BenchVenue& venue, HttpsClient& staff, const std::string& staffToken,
                  const std::string& viewerToken, int clients, int rounds) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates({venue.certificate()});
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    // The handlers below change these plain variables without a lock, because they run only inside
    // processEvents() on this thread.
    int open = 0;
    int received = 0;
    Clock::time_point start;
    std::vector<double> latencies;
    for (int i = 0; i < clients; ++i) {
        auto socket = std::make_unique<QWebSocket>();
        socket->setSslConfiguration(tls);
        QObject::connect(socket.get(), &QWebSocket::connected, [&open] { ++open; });
        QObject::connect(socket.get(), &QWebSocket::textMessageReceived, [&](const QString& text) {
            const QJsonObject event = QJsonDocument::fromJson(text.toUtf8()).object();
            if (event.value("event").toString() == "change" &&
                event.value("room").toString() == "R0") {
                latencies.push_back(ms(Clock::now() - start));
                ++received;
            }
        });
        socket->open(QUrl(QString("wss://127.0.0.1:%1/api/events?token=%2")
                              .arg(venue.port())
                              .arg(QString::fromStdString(viewerToken))));
        sockets.push_back(std::move(socket));
    }
    QElapsedTimer waited;
    waited.start();
    // The handshakes advance only while events are processed. After 20 s the rounds go on with the
    // clients that did open.
    while (open < clients && waited.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    std::printf("events: %d of %d WebSocket clients open\n", open, clients);
    int missed = 0;
    for (int round = 0; round < rounds; ++round) {
        // Reset before the request goes out, so that the handlers count and time against this
        // round.
        received = 0;
        start = Clock::now();
        // Values from 20 to 39 stay within the staff limit and change every round; the sets timed
        // before end on 29, so the first round is a change too.
        staff.send("POST", "/api/rooms/R0/set", setBody(20 + round % 20), staffToken);
        waited.restart();
        while (received < open && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // With 50 clients open and 48 events in, this adds 2.
        missed += open - received;
        // Takes this round's answer off the connection, or the next receive() would return it in
        // place of its own.
        staff.receive();
    }
    printSpread("change event at 50 WebSocket clients", latencies);
    if (missed > 0) {
        std::printf("  events missed: %d\n", missed);
    }
    for (auto& socket : sockets) {
        socket->close();
    }
    // Gives the closes a chance to go out before the sockets are destroyed.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
}

// Sets timed as above while another connection reads a room 200 times a second.
void loadFigures(BenchVenue& venue, HttpsClient& staff, const std::string& staffToken,
                 const std::string& viewerToken, const SetTimes& quiet, int count) {
    // Shared between the reader thread and this one, hence atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> readFailures{0};
    std::thread reader([&] {
        // Made inside the thread, since a socket has to be used from the thread that created it.
        HttpsClient client(venue.port(), venue.certificate());
        Clock::time_point next = Clock::now();
        while (!stop) {
            // Reads R1 while the sets go to R0, so the venue needs at least two rooms.
            const int status = client.request("GET", "/api/rooms/R1", "", viewerToken).status;
            (status == 200 ? reads : readFailures)++;
            // Steps from the planned time, not from now: a read of 3 ms is followed by a sleep of
            // 2 ms, which holds 200 a second. Reads that fall behind follow each other without a
            // pause until they catch up.
            next += 5ms;
            std::this_thread::sleep_until(next);
        }
    });
    // Lets the reader connect and reach its pace; reads0 then keeps these early reads out of the
    // rate.
    std::this_thread::sleep_for(500ms);
    const Clock::time_point t0 = Clock::now();
    const int reads0 = reads;
    const SetTimes loaded = timeSets(venue, staff, staffToken, count);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const double rate = (reads - reads0) / seconds;
    stop = true;
    // The thread uses this function's locals by reference, so it has to end before they do.
    reader.join();
    std::printf("API reads meanwhile: %.0f a second (%d failed)\n", rate, readFailures.load());
    printSpread("set -> frame, with the reads", loaded.frame);
    // Differences between the two runs' percentiles, not between paired sets: medians of 2.50 and
    // 3.10 ms print +0.60.
    std::printf("%-44s median %+7.2f ms  p99 %+7.2f ms  max %+7.2f ms\n",
                "  longer than without them",
                percentile(loaded.frame, 0.5) - percentile(quiet.frame, 0.5),
                percentile(loaded.frame, 0.99) - percentile(quiet.frame, 0.99),
                percentile(loaded.frame, 1.0) - percentile(quiet.frame, 1.0));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Line buffering also holds when the output goes to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes
    int rooms = 64;
    // Stops one short of the end, so a final --rooms without a number is ignored; text that is no
    // number becomes 1 room.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rooms") == 0) {
            rooms = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    BenchVenue venue;
    std::string error;
    if (!venue.start(rooms, MIVO_SERVER, error)) {
        std::fprintf(stderr, "mivo_bench_server: %s\n", error.c_str());
        return 1;
    }
    // Declared after the venue, so both connections close before its destructor stops the server.
    HttpsClient admin(venue.port(), venue.certificate());
    HttpsClient staff(venue.port(), venue.certificate());
    const std::string installerToken = loginToken(admin, "ian", "installer-secret");
    const std::string staffToken = loginToken(staff, "anna", "1234");
    const std::string viewerToken = loginToken(admin, "vic", "1234");
    if (installerToken.empty() || staffToken.empty() || viewerToken.empty()) {
        std::fprintf(stderr, "mivo_bench_server: the logins failed\n");
        return 1;
    }

    const Clock::time_point started = Clock::now();
    int linked = 0;
    // Gives up after 120 s and goes on with the rooms that did link.
    while (linked < rooms && Clock::now() - started < 120s) {
        linked = linkedRooms(admin, installerToken);
        std::this_thread::sleep_for(200ms);
    }
    std::printf("rooms linked: %d of %d, %.1f s after the logins\n", linked, rooms,
                std::chrono::duration<double>(Clock::now() - started).count());
    idleFigures(venue, linked);
    if (linked == 0) {
        std::printf("no room linked: the set, event and load figures need linked rooms\n");
        return 0;
    }

    // The staff connection sat idle for over 30 s, longer than the server keeps one, so the
    // untimed first set inside has to reopen it.
    const SetTimes quiet = timeSets(venue, staff, staffToken, 200);
    printSpread("staff set -> frame at the processor", quiet.frame);
    printSpread("staff set -> answer", quiet.answer);
    // Ten bits go over the line per byte, with its start and stop bits: 20 bytes take 200 / 38400
    // s, about 5.21 ms.
    const double lineMs =
        10.0 * static_cast<double>(venue.frames(0).lastFrameBytes()) * 1000.0 / 38400.0;
    std::printf("  the frame's own time on a 38400 baud line: %.2f ms (%zu bytes; a "
                "pseudo-terminal takes none of it)\n",
                lineMs, venue.frames(0).lastFrameBytes());
    if (quiet.failed > 0) {
        std::printf("  sets failed: %d\n", quiet.failed);
    }
    eventFigures(venue, staff, staffToken, viewerToken, 50, 40);
    // Uses the same number of sets as the quiet run, so that the percentiles compare like with
    // like.
    loadFigures(venue, staff, staffToken, viewerToken, quiet, 200);
    const Resident end = residentOf(venue.serverPid());
    std::printf("resident at the end %.1f MiB (peak %.1f MiB)\n",
                static_cast<double>(end.kib) / 1024.0, static_cast<double>(end.peakKib) / 1024.0);
    return 0;
}
