// An installer's console reaching a room through the server that owns its line: mivo-cli's
// login, and its link commands over the relay, against simulated processors on
// pseudo-terminals.
#include "ServerFixture.h"
#include "TestCertificates.h"

#include "cli/Cli.h"
#include "cli/Commands.h"
#include "model/FieldTable.h"
#include "server/HostedRoomLine.h"
#include "sim/PtySimulator.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QNetworkRequest>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSslKey>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include <stdlib.h>
#include <sys/stat.h>

namespace mivo::test {
namespace {

// What one run of the command line left behind. The code stays -1 until runCli has returned, a
// value the tests never expect: they look for 0 or 1.
struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Reads in binary so that two files can be compared byte for byte. A file that can't be opened
// gives an empty text, so a check that some word is absent would pass on it; the tests get the
// path from a directory listing or compare with a known text.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The mask drops the file type and keeps the permission bits, so a private folder gives 0700.
// Because info starts zeroed, a path that can't be examined gives 0, which matches no mode
// expected here.
unsigned modeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// The frames of a --log file, without their times.
std::vector<std::string> loggedFrames(const std::filesystem::path& file) {
    // Each line of the log is a JSON object of its own. The result keeps the order of the lines
    // and puts the direction before the frame, so two logs are equal when the same frames went the
    // same way in the same order.
    std::vector<std::string> frames;
    std::istringstream lines(fileText(file));
    for (std::string line; std::getline(lines, line);) {
        const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        // Notes are left out, so two logs may differ in them and still match. A line that isn't
        // JSON gives an empty object, which is no note, and so still adds an entry of a lone
        // space.
        if (entry.value("dir") != "note") {
            frames.push_back(entry.value("dir").toString().toStdString() + " " +
                             entry.value("frame").toString().toStdString());
        }
    }
    return frames;
}

// Runs a real server in its own thread with one simulated processor per room, and the console's
// commands in the test's thread. A test acts through cli() or openLine() and then looks at the
// simulator, the audit trail or the room's state, which the server may bring up to date a little
// later; hence the awaiting helpers.
class ServerRelay : public testing::Test {
protected:
    // The two folders are set for the whole process before any command runs, so logins land in
    // config/mivo/logins under this test's own folder, where the tests look for them.
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (folder.path / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder.path / "config").c_str(), 1);
        Venue venue = testVenue(folder.path);
        for (VenueRoom& room : venue.rooms) {
            // The simulators stand in the venue's order, so sims[0] belongs to its first room, the
            // one the tests address as A01.
            sims.push_back(std::make_unique<PtySimulator>());
            std::string error;
            ASSERT_TRUE(sims.back()->start(&error)) << error;
            // The loop holds the room by reference, so this puts the pseudo-terminal's path into
            // the venue itself. The venue must therefore be handed to the setup after the loop,
            // not before.
            room.port = sims.back()->devicePath();
        }
        ServerThread::Setup setup;
        setup.venue = venue;
        // Asked here and not in a constructor, because a virtual call reaches a derived fixture's
        // override, and its members exist, once construction is over.
        setup.tls = identity();
        // Makes the line for one room from the port written above and starts it before handing it
        // over; the wait for "linked" at the end of SetUp depends on that start.
        setup.line = [](const VenueRoom& room) {
            auto line = std::make_unique<HostedRoomLine>(room.port);
            line->start();
            return line;
        };
        server = std::make_unique<ServerThread>(folder.path, setup);
        serverName = std::string(setup.tls ? "mivos" : "mivo") +
                     "://127.0.0.1:" + std::to_string(server->port());
        // This login goes to the server directly and not through cli(), so the logins folder
        // starts without an entry.
        viewer = server->login("vic", "1234");
        // Several tests take the frame count of sims[0] as their first step. They need a line that
        // is already linked, or the frames of linking would be counted as those of the command
        // under test.
        ASSERT_TRUE(awaitState("A01", "linked"));
    }

    // The server's certificate and key; none for a server in the clear.
    virtual std::optional<TlsIdentity> identity() { return std::nullopt; }

    // Runs a command inside the test's process and returns when it has ended. Commands read from
    // std::cin, so its buffer is swapped for the given input during the call.
    CliRun cli(const std::vector<std::string>& words, const std::string& input = "") {
        std::istringstream in(input);
        std::streambuf* saved = std::cin.rdbuf(in.rdbuf());
        std::ostringstream out;
        std::ostringstream err;
        CliRun run;
        run.code = cli::runCli(words, out, err);
        // The buffer belongs to a local stream that is gone after the return, so std::cin must
        // have its own back by then.
        std::cin.rdbuf(saved);
        run.out = out.str();
        run.err = err.str();
        return run;
    }
    // The password goes in as a line of standard input, not as a word of the command. On success
    // the login stays on disk, and later commands of the same test use it.
    CliRun login(const std::string& user, const std::string& password) {
        return cli({"login", serverName, "--user", user}, password + "\n");
    }
    std::string room(const std::string& name) const { return serverName + "/" + name; }

    QJsonObject roomEntry(const std::string& name) {
        const QJsonArray rooms =
            jsonOf(roundTrip(server->port(), requestText("GET", "/api/rooms", "", viewer)))
                .value("rooms")
                .toArray();
        for (const QJsonValue& entry : rooms) {
            if (entry.toObject().value("name").toString().toStdString() == name) {
                return entry.toObject();
            }
        }
        // A room missing from the list gives an empty object, whose values equal none of the
        // expected texts, so the caller's check fails.
        return {};
    }
    // Waits (bounded) until the server's line of the room is in `state`, asked in its thread.
    bool awaitState(const std::string& name, const QString& state) {
        // 200 rounds with 50 ms between them allow about ten seconds.
        for (int i = 0; i < 200; ++i) {
            std::string now;
            // The state is copied into a local of this thread, and the comparison after the call
            // counts on inThread having run the function before it returns.
            server->inThread(
                [&] { now = std::string(lineStateName(server->line(name)->state())); });
            if (QString::fromStdString(now) == state) {
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }
    // A relay of A01 opened by `token`'s user on the test's thread, like an installer's console.
    std::unique_ptr<QWebSocket> openLine(const std::string& token) {
        auto line = std::make_unique<QWebSocket>();
        QEventLoop loop;
        // Whichever comes first ends the wait: the connection, its end, or ten seconds. The loop
        // is also the context of the connections, so they go with it on return and a later
        // disconnect calls nothing that no longer exists.
        QObject::connect(line.get(), &QWebSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(line.get(), &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        QNetworkRequest request(
            QUrl(QString("ws://127.0.0.1:%1/api/rooms/A01/line").arg(server->port())));
        request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(token));
        line->open(request);
        loop.exec();
        if (line->state() != QAbstractSocket::ConnectedState) {
            // A refusal and a timeout look alike to the caller. A test that needs the HTTP status
            // has to write the handshake itself.
            return nullptr;
        }
        return line;
    }

    // The relay entries of the audit trail once there are `count`, waiting (bounded).
    std::vector<QJsonObject> awaitRelayAudits(std::size_t count) {
        // The entry is written by the server when a relay ends, which may be after the console's
        // command has returned, so the trail is read again every 50 ms for about ten seconds.
        for (int i = 0; i < 200; ++i) {
            auto lines = auditLines(server->auditFile(), "relay");
            if (lines.size() >= count) {
                return lines;
            }
            QThread::msleep(50);
        }
        // After the time is up this may hold fewer entries than asked, so callers check the size
        // before they index.
        return auditLines(server->auditFile(), "relay");
    }

    // Members are destroyed from the last to the first: the server stops while the simulators
    // still run, and the folder goes after both.
    TempFolder folder;
    std::vector<std::unique_ptr<PtySimulator>> sims;
    std::unique_ptr<ServerThread> server;
    std::string serverName;
    std::string viewer; // a token for looking at the rooms
};

TEST_F(ServerRelay, ALoginIsKeptForTheUserAloneAndNeverInTheClear) {
    const CliRun run = login("ian", "installer-secret");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("as ian (installer)"), std::string::npos) << run.out;
    const auto logins = folder.path / "config" / "mivo" / "logins";
    ASSERT_TRUE(std::filesystem::is_directory(logins));
    EXPECT_EQ(modeOf(logins), 0700u);
    // Exactly one entry, so the path taken from the first one below is surely the login just made.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(logins), {}), 1);
    const auto file = std::filesystem::directory_iterator(logins)->path();
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(fileText(file).find("installer-secret"), std::string::npos);

    // A file others may read is refused, and nothing goes to the server.
    const std::size_t frames = sims[0]->recentFrames().size();
    ::chmod(file.c_str(), 0644);
    CliRun refused = cli({"read", "--port", room("A01"), "-o", (folder.path / "x.cfg").string()});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("may be read by others"), std::string::npos) << refused.err;
    ::chmod(file.c_str(), 0600);
    ::chmod(logins.c_str(), 0755);
    // The file is private again and the folder is open this time, so the refusal shows that the
    // folder's mode counts as well.
    refused = cli({"read", "--port", room("A01"), "-o", (folder.path / "x.cfg").string()});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("may be read by others"), std::string::npos) << refused.err;
    ::chmod(logins.c_str(), 0700);
    // Neither refused read put a frame on the processor's line, and neither left an output file.
    EXPECT_EQ(sims[0]->recentFrames().size(), frames);
    EXPECT_FALSE(std::filesystem::exists(folder.path / "x.cfg"));

    const CliRun out = cli({"logout", serverName});
    EXPECT_EQ(out.code, 0) << out.err;
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ServerRelay, ReadAndSetThroughTheServerAreThoseOfTheProcessorsOwnPort) {
    ASSERT_EQ(login("ian", "installer-secret").code, 0);
    // Despite its name this is the whole text of the login file; the token itself is taken out of
    // it further down.
    const std::string token = fileText(
        std::filesystem::directory_iterator(folder.path / "config" / "mivo" / "logins")->path());

    // The same read on a twin processor straight on its own port.
    PtySimulator twin;
    ASSERT_TRUE(twin.start());
    CliRun direct =
        cli({"read", "--port", twin.devicePath(), "--log", (folder.path / "direct.jsonl").string(),
             "-o", (folder.path / "direct.cfg").string()});
    ASSERT_EQ(direct.code, 0) << direct.err;
    CliRun relayed =
        cli({"read", "--port", room("A01"), "--log", (folder.path / "relayed.jsonl").string(), "-o",
             (folder.path / "relayed.cfg").string()});
    ASSERT_EQ(relayed.code, 0) << relayed.err;
    // The relay has to be transparent: the same bytes in the saved file and, below, the same
    // frames in both directions as on a direct port.
    EXPECT_EQ(fileText(folder.path / "relayed.cfg"), fileText(folder.path / "direct.cfg"));
    EXPECT_EQ(loggedFrames(folder.path / "relayed.jsonl"),
              loggedFrames(folder.path / "direct.jsonl"));
    // The token must not be in the log. Should the login file hold no token, find would look for
    // an empty text, return 0 and fail the check, so it can't pass for want of a token.
    const QJsonObject kept = QJsonDocument::fromJson(QByteArray::fromStdString(token)).object();
    EXPECT_EQ(
        fileText(folder.path / "relayed.jsonl").find(kept.value("token").toString().toStdString()),
        std::string::npos);

    // A relay that changed nothing is audited with no field.
    auto audits = awaitRelayAudits(1);
    ASSERT_EQ(audits.size(), 1u);
    EXPECT_EQ(audits[0].value("user"), "ian");
    EXPECT_EQ(audits[0].value("room"), "A01");
    EXPECT_TRUE(audits[0].value("fields").toArray().isEmpty());
    // The line has to be linked again after the first relay before the next command asks for it.
    ASSERT_TRUE(awaitState("A01", "linked"));

    const CliRun set = cli({"set", "--port", room("A01"), "--no-backup", "micMainLevel", "25"});
    ASSERT_EQ(set.code, 0) << set.err;
    // Read from the simulator and not from the command's output, so the value has really crossed
    // the relay.
    EXPECT_EQ(sims[0]->image()[layout::kMicMainLevel], 25);
    // The entry of the read comes first in the trail, so index 1 is the set, with the one field
    // that changed.
    audits = awaitRelayAudits(2);
    ASSERT_EQ(audits.size(), 2u);
    const QJsonArray fields = audits[1].value("fields").toArray();
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields[0].toObject().value("field"), "micMainLevel");
    EXPECT_EQ(fields[0].toObject().value("new"), 25)
        << QJsonDocument(audits[1]).toJson().toStdString();
}

TEST_F(ServerRelay, WhileTheRelayIsOpenTheRoomIsPausedForEveryoneElse) {
    const std::string token = server->login("ian", "installer-secret");
    ASSERT_FALSE(token.empty());
    const auto line = openLine(token);
    ASSERT_NE(line, nullptr);

    const QJsonObject entry = roomEntry("A01");
    EXPECT_EQ(entry.value("state"), "paused");
    EXPECT_EQ(entry.value("pausedBy"), "ian");
    // Counted after the relay has opened, so the frames that come with its opening are not taken
    // for those of anna's refused change.
    const std::size_t frames = sims[0]->recentFrames().size();
    const std::string anna = server->login("anna", "1234");
    const Reply set = roundTrip(
        server->port(), requestText("POST", "/api/rooms/A01/set", R"({"micMainLevel": 30})", anna));
    EXPECT_EQ(set.status, 409) << set.raw;
    // The refusal names the user who holds the line, as pausedBy does in the list.
    EXPECT_NE(set.body.find("ian"), std::string::npos) << set.body;
    EXPECT_EQ(sims[0]->recentFrames().size(), frames);
    // A second relay of the same room waits for none: it is refused at once.
    const Reply second = roundTrip(
        server->port(), "GET /api/rooms/A01/line HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
                        "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nAuthorization: Bearer " +
                            token + "\r\n\r\n");
    // The handshake is written out because openLine would return nullptr without the status. It
    // carries ian's own token, so the refusal is about the busy line and not about rights.
    EXPECT_EQ(second.status, 409) << second.raw;

    line->close();
    ASSERT_TRUE(awaitState("A01", "linked"));
    // One entry for the relay that was open; the refused second one left none.
    EXPECT_EQ(awaitRelayAudits(1).size(), 1u);
    // The same request that got 409 above now passes, so the pause ended with the relay.
    const Reply after = roundTrip(
        server->port(), requestText("POST", "/api/rooms/A01/set", R"({"micMainLevel": 30})", anna));
    EXPECT_EQ(after.status, 200) << after.raw;
}

TEST_F(ServerRelay, ARelayWithoutAByteForItsLimitEnds) {
    // Set in the server's thread and before the relay opens. The 300 ms must outlast the first
    // steps of awaitState, or the paused state would be over before it is seen.
    server->inThread([&] { server->api().setRelayIdleLimit(std::chrono::milliseconds(300)); });
    const auto line = openLine(server->login("ian", "installer-secret"));
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(awaitState("A01", "paused"));
    QEventLoop loop;
    QObject::connect(line.get(), &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // If the socket has already closed, its signal won't come again and the loop would run until
    // the ten-second timer.
    if (line->state() == QAbstractSocket::ConnectedState) {
        loop.exec();
    }
    EXPECT_NE(line->state(), QAbstractSocket::ConnectedState);
    ASSERT_TRUE(awaitState("A01", "linked"));
    // A relay ended by the server is audited under its user like one the console closed.
    const auto audits = awaitRelayAudits(1);
    ASSERT_EQ(audits.size(), 1u);
    EXPECT_EQ(audits[0].value("user"), "ian");
}

TEST_F(ServerRelay, RefusalsFailClearlyAndSendNothing) {
    // One baseline for the whole test: after every refusal below, the processor must have seen no
    // further frame.
    const std::size_t frames = sims[0]->recentFrames().size();
    const auto output = (folder.path / "never.cfg").string();
    const auto logins = folder.path / "config" / "mivo" / "logins";

    CliRun run = login("ian", "wrong-password");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("wrong user or password"), std::string::npos) << run.err;
    // The folder may be missing or empty; what counts is that a failed login leaves no entry.
    EXPECT_FALSE(std::filesystem::exists(logins) && !std::filesystem::is_empty(logins));

    run = cli({"read", "--port", room("A01"), "-o", output});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("not logged in to " + serverName), std::string::npos) << run.err;

    ASSERT_EQ(login("max", "1234").code, 0); // a manager may log in, not take the line
    run = cli({"read", "--port", room("A01"), "-o", output});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("403 not allowed"), std::string::npos) << run.err;

    ASSERT_EQ(login("ian", "installer-secret").code, 0);
    run = cli({"read", "--port", room("B99"), "-o", output});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("404 no such room"), std::string::npos) << run.err;

    // A token the server no longer knows (it was restarted), and one that has expired here.
    const auto file = std::filesystem::directory_iterator(logins)->path();
    std::string text = fileText(file);
    // The 9 is the length of the searched text with its quotes and colon, so the position is that
    // of the token's first character.
    const auto at = text.find("\"token\":\"") + 9;
    std::string forged = text;
    // Eight characters for eight: the file stays valid JSON, and only the token is wrong.
    forged.replace(at, 8, "00000000");
    // Rewriting an existing file keeps its mode of 0600, without which the command would refuse it
    // as readable by others. The stream is a temporary, so it is closed and flushed before the
    // command reads.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << forged;
    run = cli({"read", "--port", room("A01"), "-o", output});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("401"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("log in again"), std::string::npos) << run.err;

    const auto expiresAt = text.find("\"expires\":") + 10;
    // The text still has the real token, so the expiry alone is wrong now. The number has no
    // quotes and runs up to the next comma or brace, which is why its length is searched for.
    text.replace(expiresAt, text.find_first_of(",}", expiresAt) - expiresAt, "1000");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    run = cli({"read", "--port", room("A01"), "-o", output});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("has expired"), std::string::npos) << run.err;

    EXPECT_EQ(sims[0]->recentFrames().size(), frames);
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_TRUE(auditLines(server->auditFile(), "relay").empty());
}

TEST_F(ServerRelay, AServerThatStopsDuringAWriteIsAFailure) {
    ASSERT_EQ(login("ian", "installer-secret").code, 0);
    const auto preset = folder.path / "defaults.cfg";
    ASSERT_EQ(cli({"defaults", "-o", preset.string()}).code, 0);
    const std::size_t frames = sims[0]->recentFrames().size();
    // A process of its own, since cli() would hold the test's thread until the command ended, and
    // the server has to be stopped in the middle of it.
    QProcess write;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child needs the same folders as this process, or it would find no login.
    environment.insert("XDG_CONFIG_HOME",
                       QString::fromStdString((folder.path / "config").string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((folder.path / "data").string()));
    write.setProcessEnvironment(environment);
    write.start(MIVO_CLI_PATH, {"write", "--port", QString::fromStdString(room("A01")),
                                "--no-backup", QString::fromStdString(preset.string())});
    ASSERT_TRUE(write.waitForStarted());
    // The server goes once the console's link has reached the processor.
    for (int i = 0; i < 400 && sims[0]->recentFrames().size() == frames; ++i) {
        QThread::msleep(5);
    }
    // Without a frame seen in those two seconds (400 steps of 5 ms) the server would be stopped
    // before the write had begun, and the test would show nothing.
    ASSERT_GT(sims[0]->recentFrames().size(), frames);
    // From here on there is no server to ask, so the rest relies on the process and on files.
    server.reset();
    ASSERT_TRUE(write.waitForFinished(30000));
    const std::string err = write.readAllStandardError().toStdString();
    const std::string out = write.readAllStandardOutput().toStdString();
    EXPECT_EQ(write.exitCode(), 1) << out << err;
    EXPECT_EQ(out.find("Complete"), std::string::npos) << out;
    // Its command line names no token.
    const std::string token = fileText(
        std::filesystem::directory_iterator(folder.path / "config" / "mivo" / "logins")->path());
    const QJsonObject kept = QJsonDocument::fromJson(QByteArray::fromStdString(token)).object();
    for (const QString& word : write.arguments()) {
        EXPECT_FALSE(word.contains(kept.value("token").toString()));
    }
}

// The same server with TLS, its certificate signed by a CA of the test's.
class ServerRelayTls : public ServerRelay {
protected:
    // Makes the certificates anew in the test's folder. On failure the server starts in the clear,
    // and the test stops at its check of the scheme.
    std::optional<TlsIdentity> identity() override {
        if (!certificates.make(folder.path / "tls")) {
            return std::nullopt;
        }
        QFile key(QString::fromStdString(certificates.bridgeKey.string()));
        key.open(QIODevice::ReadOnly);
        TlsIdentity tls;
        // fromPath gives a list, and value(0) takes its first certificate, or a null one if the
        // list is empty.
        tls.certificate = QSslCertificate::fromPath(
                              QString::fromStdString(certificates.bridgeCertificate.string()))
                              .value(0);
        tls.key = QSslKey(&key, QSsl::Ec);
        return tls;
    }
    TestCertificates certificates;
};

TEST_F(ServerRelayTls, TheServersCertificateIsCheckedForTheLoginAndTheLine) {
    ASSERT_TRUE(serverName.starts_with("mivos://")) << "openssl req failed";
    const std::size_t frames = sims[0]->recentFrames().size();
    // The empty text stands for a login without --ca, the other for a CA that did not sign the
    // server's certificate. Both must fail in the same way.
    for (const std::string& ca : {std::string{}, certificates.otherCa.string()}) {
        std::vector<std::string> words = {"login", serverName, "--user", "ian"};
        if (!ca.empty()) {
            words.insert(words.end(), {"--ca", ca});
        }
        const CliRun refused = cli(words, "installer-secret\n");
        EXPECT_EQ(refused.code, 1) << ca;
        EXPECT_NE(refused.err.find("127.0.0.1"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("not trusted"), std::string::npos) << refused.err;
    }
    const std::string ca = certificates.ca.string();
    const CliRun logged =
        cli({"login", serverName, "--user", "ian", "--ca", ca}, "installer-secret\n");
    ASSERT_EQ(logged.code, 0) << logged.err;

    const auto output = (folder.path / "room.cfg").string();
    // ian is logged in by now, so this refusal comes from the line's own connection: an accepted
    // login doesn't spare the later check.
    CliRun read =
        cli({"read", "--port", room("A01"), "-o", output, "--ca", certificates.otherCa.string()});
    EXPECT_EQ(read.code, 1);
    EXPECT_NE(read.err.find("not trusted"), std::string::npos) << read.err;
    EXPECT_EQ(sims[0]->recentFrames().size(), frames);
    EXPECT_FALSE(std::filesystem::exists(output));

    // With the signing CA the same read succeeds, so the refusal above was due to the certificate
    // alone.
    read = cli({"read", "--port", room("A01"), "-o", output, "--ca", ca});
    ASSERT_EQ(read.code, 0) << read.err;
    EXPECT_EQ(fileText(output).size(), std::size_t{204});
    const CliRun set =
        cli({"set", "--port", room("A01"), "--no-backup", "--ca", ca, "micMainLevel", "12"});
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(sims[0]->image()[layout::kMicMainLevel], 12);
}

} // namespace
} // namespace mivo::test
