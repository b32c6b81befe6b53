// The rooms panel against a venue of simulated processors: three on pseudo-terminals, one on
// TCP as a network bridge serves it.
#ifdef __unix__

#include "app/RoomsPanel.h"
#include "ConsoleFixture.h"
#include "FakeDialogs.h"
#include "app/CompareWindow.h"
#include "app/HistoryWindow.h"
#include "app/Language.h"
#include "app/LocalTime.h"
#include "app/MainMenus.h"
#include "app/PortRouting.h"
#include "app/PortsDialog.h"
#include "app/RoomsWiring.h"
#include "app/VenueSession.h"
#include "app/WindowHistory.h"
#include "history/SnapshotStore.h"
#include "link/TlsFiles.h"
#include "model/FieldTable.h"
#include "presets/PresetFile.h"
#include "serial/CSerialPort.h"
#include "sim/PtySimulator.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace mivo {
namespace {

namespace fs = std::filesystem;
using fakes::FakeDialogs;

// The protocol's own waits and a silent room's give-up, with room for a loaded machine.
constexpr int kRunWaitMs = 60000;

// A function of its own because the ports dialog tests have no fixture and must start from empty
// settings as well.
void forgetSettings() {
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear();
}

// A room's index in rooms is also its row in the table, since the venue file is written in that
// order. Row 0 holds the preset, row 1 differs from it in two fields, row 2 never answers, and row
// 3 holds the preset but is reached over TCP. The tests use these rows by number.
class RoomsPanelTest : public testkit::ConsoleFixture<> {
protected:
    // The order matters. The simulators start before the venue file is written, because their
    // ports are known only then. The port and its routing come before the window that uses them,
    // and the window's history before the panel that is given it.
    void SetUp() override {
        forgetSettings();
        ASSERT_TRUE(dir.isValid());
        root = fs::path(dir.path().toStdString());
        preset.ResetToDefaults();
        preset.set(7, 40);   // fxRecord[0].delay
        preset.set(101, 7);  // musMainLevel
        preset.set(190, 30); // micTone[0].gain, in the extension block
        fs::create_directories(root / "presets");
        ASSERT_TRUE(savePreset(root / "presets" / "room.cfg", preset).ok());
        // Starts as a copy of the preset, so the two bytes set next are the only differences. They
        // are the 2 in the state texts and the offsets 59 and 201 in the compare window.
        changed = preset;
        changed.set(59, 21);  // micMainLevel
        changed.set(201, 99); // micTone[3].freq

        addRoom("A01", preset);
        addRoom("B02", changed);
        SimulatorFaults silent;
        silent.silent = true;
        addRoom("C03", preset, silent);
        addRoom("贵宾 4", preset, {}, true);
        writeVenue();

        port = std::make_unique<CSerialPort>();
        routing = std::make_unique<PortRouting>(*port, std::vector<std::string>{});
        routing->useKeptList();
        build(*port, testkit::Framing::InWindow);
        windowHistory = std::make_unique<WindowHistory>(console, dialogs, root / "port-history");
        frame->setWindowHistory(windowHistory.get());
        panel = attachRooms(*frame, *session, *routing, windowHistory.get());
        frame->show();
    }
    // The window was built on a reference to the port, so it is destroyed first and the port
    // released after it.
    void TearDown() override {
        destroy();
        port.reset();
    }

    // Starts one simulated processor holding the given image. It listens on the loopback host if
    // network is set, and otherwise offers a pseudo-terminal. The venue file is not touched, so a
    // test that adds a room must call writeVenue() again.
    void addRoom(const std::string& name, const ParameterImage& image, SimulatorFaults faults = {},
                 bool network = false) {
        PtySimulator::Options options;
        options.faults = faults;
        options.image = image;
        if (network) {
            options.listenHost = "127.0.0.1";
        }
        rooms.push_back({name, std::make_unique<PtySimulator>(options)});
        std::string error;
        ASSERT_TRUE(rooms.back().sim->start(&error)) << error;
    }
    std::string portOf(const PtySimulator& sim) const {
        return sim.listeningPort() != 0 ? "tcp://127.0.0.1:" + std::to_string(sim.listeningPort())
                                        : sim.devicePath();
    }
    // Writes the first count rooms, or all of them by default: writeVenue(2) leaves A01 and B02.
    // Calling it with a venue open rewrites the file under the panel, which is how a test brings
    // about a reload.
    void writeVenue(std::size_t count = SIZE_MAX) {
        std::ostringstream text;
        text << "name = \"Test KTV\"\nhistory = \"history\"\n";
        for (std::size_t i = 0; i < rooms.size() && i < count; ++i) {
            text << "\n[rooms.\"" << rooms[i].name << "\"]\nport = \"" << portOf(*rooms[i].sim)
                 << "\"\npreset = \"presets/room.cfg\"\n";
        }
        // The temporary stream is flushed and closed at the end of this statement, so a reader
        // started afterwards finds the whole text.
        std::ofstream(root / "venue.toml") << text.str();
    }
    QString venueFile() const { return QString::fromStdString((root / "venue.toml").string()); }

    QPushButton* button(const char* name) const {
        return panel->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    QString cell(int row, int column) const { return panel->table()->item(row, column)->text(); }
    // Runs the event loop until neither the venue's run nor the window's own session has work
    // left. Both are asked because some commands, such as connecting, go through the session.
    // False means the time ran out, so callers assert on it.
    bool waitIdle() {
        return QTest::qWaitFor([&] { return !panel->venueSession().running() && !session->busy(); },
                               kRunWaitMs);
    }
    // Reads the folder that the venue file names as its history, with a fresh store each time, so
    // it shows what is on disk now. The newest snapshot comes first: after a read and then a
    // write, index 0 is the write.
    std::vector<Snapshot> history(const std::string& room) const {
        return SnapshotStore(root / "history").list(room);
    }

    struct Room {
        std::string name;
        std::unique_ptr<PtySimulator> sim;
    };
    // Declared before the other members, so it is destroyed after them and the folder stays until
    // they are gone.
    QTemporaryDir dir;
    fs::path root;
    ParameterImage preset;
    ParameterImage changed;
    std::vector<Room> rooms;
    std::unique_ptr<CSerialPort> port;
    std::unique_ptr<PortRouting> routing;
    std::unique_ptr<WindowHistory> windowHistory;
    RoomsPanel* panel = nullptr;
};

TEST_F(RoomsPanelTest, CheckAllMarksEachRoomAsItStandsInTheBackground) {
    // The answer is queued before the menu item is triggered, because the venue command asks for
    // its file while trigger() is still running.
    dialogs.venueAnswers.push_back(venueFile());
    frame->menus()->action("actionVenue")->trigger();
    ASSERT_TRUE(panel->venueSession().venue().has_value());
    EXPECT_TRUE(panel->isVisible());
    QTableWidget* table = panel->table();
    ASSERT_EQ(table->rowCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cell(i, RoomsPanel::NameColumn).toStdString(), rooms[i].name);
        EXPECT_EQ(cell(i, RoomsPanel::PortColumn).toStdString(), portOf(*rooms[i].sim));
        EXPECT_EQ(cell(i, RoomsPanel::StateColumn), "未检查");
        EXPECT_EQ(cell(i, RoomsPanel::SnapshotColumn), "无");
    }

    click("checkAllRooms");
    // The check runs on the window's own event loop: the call returns at once.
    EXPECT_TRUE(panel->venueSession().running());
    // The button is off for as long as the run lasts, so a second check cannot be started on top
    // of the first.
    EXPECT_FALSE(button("checkAllRooms")->isEnabled());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(cell(0, RoomsPanel::StateColumn), "与预设一致");
    // The two are micMainLevel and micTone[3].freq, the bytes in which B02's image departs from
    // the preset.
    EXPECT_EQ(cell(1, RoomsPanel::StateColumn), "有 2 项与预设不同");
    EXPECT_EQ(cell(2, RoomsPanel::StateColumn), "无法联接");
    EXPECT_EQ(cell(3, RoomsPanel::StateColumn), "与预设一致");
    // The cell says only that the room could not be reached; the reason is in its tooltip.
    EXPECT_FALSE(panel->table()->item(2, RoomsPanel::StateColumn)->toolTip().isEmpty());
    // The rooms that answered have their setting kept; the snapshot column says when.
    EXPECT_EQ(cell(0, RoomsPanel::SnapshotColumn), localTimeText(history("A01").at(0).time));
    // A room that never answered gave no setting to keep, so its column stays as it was before the
    // check.
    EXPECT_EQ(cell(2, RoomsPanel::SnapshotColumn), "无");
    EXPECT_TRUE(button("checkAllRooms")->isEnabled());
    // A check reports in the rows alone. Even the silent room raises no message box, which would
    // hold up a run over many rooms.
    EXPECT_TRUE(dialogs.shown.empty());
}

// A reload keeps what a room's last run said with that room, wherever its row goes.
TEST_F(RoomsPanelTest, AReloadKeepsEachRoomsNoteWithTheRoom) {
    ASSERT_TRUE(panel->openVenue(venueFile()));
    click("checkAllRooms");
    ASSERT_TRUE(waitIdle());
    const auto note = [&](int row) {
        return panel->table()->item(row, RoomsPanel::StateColumn)->toolTip();
    };
    const QString failed = note(2); // C03, silent
    const QString matched = note(3);
    // The two notes have to differ, or the comparisons after the reload would pass even if the
    // notes had stayed with their rows.
    ASSERT_NE(failed, matched);

    // The first room leaves the file: every other room moves up a row.
    std::ostringstream text;
    // Written by hand because writeVenue() can only drop rooms from the end. The loop starts at 1
    // to leave out A01, so that C03 moves from row 2 to row 1 and the TCP room from row 3 to row
    // 2.
    text << "name = \"Test KTV\"\nhistory = \"history\"\n";
    for (std::size_t i = 1; i < rooms.size(); ++i) {
        text << "\n[rooms.\"" << rooms[i].name << "\"]\nport = \"" << portOf(*rooms[i].sim)
             << "\"\npreset = \"presets/room.cfg\"\n";
    }
    std::ofstream(root / "venue.toml") << text.str();
    // Nothing asks for the reload: the panel has to notice the changed file by itself, within five
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->table()->rowCount() == 3; }, 5000));
    EXPECT_EQ(cell(1, RoomsPanel::NameColumn), "C03");
    EXPECT_EQ(cell(1, RoomsPanel::StateColumn), "无法联接");
    EXPECT_EQ(note(1), failed);
    EXPECT_EQ(note(2), matched);
}

// The core words a failed room in English for mivo-cli; the window says the step and the
// port's fate in its own language.
TEST_F(RoomsPanelTest, AFailedRoomSaysWhyInTheWindowsLanguage) {
    // A processor that is busy: another program holds its device.
    CSerialPort holder;
    // Held open until the end of the test, so every check below finds the device in use.
    ASSERT_TRUE(holder.OpenDevice(rooms[0].sim->devicePath(), 1, PortSettings{}));
    // Nothing listens on a port that was just given up.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The number is read while the server still listens, as a closed one no longer has it.
    const quint16 closedPort = closed.serverPort();
    closed.close();
    // A bridge that takes the connection and drops it once the console speaks.
    QTcpServer dropping;
    ASSERT_TRUE(dropping.listen(QHostAddress::LocalHost));
    // The connection itself succeeds, so this is a different failure from a refused one: the peer
    // aborts only when the first bytes arrive. The handler refers to the local server, which lives
    // until the test ends.
    QObject::connect(&dropping, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = dropping.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] { peer->abort(); });
    });

    // The order of the cases is the order of the rows, so index i serves for both, and the write
    // at the end picks the dropped connection as row 3. Each case has the reason in both
    // languages, so that one table serves both passes.
    const struct {
        const char* room;
        std::string port;
        const char* english;
        const char* chinese;
    } cases[] = {
        {"busy", rooms[0].sim->devicePath(), "in use by another program", "正被其他程序占用"},
        {"missing", root.string() + "/ttyUSB9", "no such device", "没有这个设备"},
        {"refused", "tcp://127.0.0.1:" + std::to_string(closedPort), "connection refused",
         "连接被拒绝"},
        {"dropped", "tcp://127.0.0.1:" + std::to_string(dropping.serverPort()),
         "the connection was dropped", "连接已中断"},
        {"silent", rooms[2].sim->devicePath(), "no answer from the processor", "处理器没有应答"},
    };
    std::ostringstream venue;
    for (const auto& c : cases) {
        venue << "[rooms." << c.room << "]\nport = \"" << c.port
              << "\"\npreset = \"presets/room.cfg\"\n";
    }
    std::ofstream(root / "venue.toml") << venue.str();
    ASSERT_TRUE(panel->openVenue(venueFile()));

    // The same window is checked once in each language. The scope lasts for one pass, and the
    // check is run again inside it so that the notes are worded anew in that language.
    for (const Language language : {Language::Chinese, Language::English}) {
        const LanguageScope scope(language);
        click("checkAllRooms");
        ASSERT_TRUE(waitIdle());
        for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
            const auto& c = cases[i];
            SCOPED_TRACE(c.room);
            const QString tip = panel->table()->item(i, RoomsPanel::StateColumn)->toolTip();
            EXPECT_EQ(cell(i, RoomsPanel::StateColumn),
                      language == Language::Chinese ? "无法联接" : "unreachable");
            // The tooltip must name the port as well as the reason, so that whoever looks at it
            // knows which device or address to see to.
            EXPECT_TRUE(tip.contains(QString::fromStdString(c.port))) << tip.toStdString();
            EXPECT_TRUE(tip.contains(
                QString::fromUtf8(language == Language::Chinese ? c.chinese : c.english)))
                << tip.toStdString();
            if (language == Language::Chinese) {
                // Nothing of the core's English beyond the port's name.
                QString rest = tip;
                // The port is taken out first because it has Latin letters of its own, such as tcp
                // or ttyUSB. What is left may not have two of them in a row.
                rest.remove(QString::fromStdString(c.port));
                EXPECT_FALSE(rest.contains(QRegularExpression("[A-Za-z]{2,}")))
                    << tip.toStdString();
            }
        }
    }
    EXPECT_TRUE(dialogs.shown.empty());

    // A write's box says which step failed, in the same words.
    panel->selectRoom(3);
    // The language scopes ended with the loop, so the box is expected in Chinese again. A write
    // first reads the room's setting, and this connection drops during that read, so the box has
    // to say that nothing was written.
    click("writeRoomPreset");
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const QString box = dialogs.shown[0].text;
    EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Error);
    EXPECT_TRUE(box.contains(QString::fromUtf8("写入前的读取失败（未写入任何内容）：") +
                             QString::fromStdString(cases[3].port) +
                             QString::fromUtf8("：连接已中断")))
        << box.toStdString();
}

TEST_F(RoomsPanelTest, ConnectLinksTheChosenRoomAloneAndNamesItInTheTitle) {
    ASSERT_TRUE(panel->openVenue(venueFile()));
    const QString title = frame->windowTitle();
    panel->selectRoom(1);
    ASSERT_TRUE(button("connectRoom")->isEnabled());
    std::vector<QString> titles; // while each box is up
    // The title is noted at the moment a box is up, since by the end of the test step it already
    // names the room.
    dialogs.whileShown = [&] { titles.push_back(frame->windowTitle()); };
    click("connectRoom");
    ASSERT_TRUE(waitIdle());
    // This checks two things at once: there was exactly one box, and the title was still the plain
    // one while it was up.
    EXPECT_EQ(titles, std::vector<QString>{title}) << "the room's setting is no change";
    // If the link failed, the text of the box is the best clue, so it goes into the failure
    // message.
    ASSERT_TRUE(console.linkReady)
        << (dialogs.shown.empty() ? QString() : dialogs.shown[0].text).toStdString();
    // The console took over the room's own setting, with the two changed bytes, and not the
    // preset.
    EXPECT_EQ(console.image, changed);
    EXPECT_EQ(panel->venueSession().linkedRoom(), 1);
    EXPECT_EQ(frame->windowTitle(), title + " - B02");
    // Judged from the console's own setting while it holds the room's port.
    EXPECT_EQ(cell(1, RoomsPanel::StateColumn), "有 2 项与预设不同");
    EXPECT_FALSE(button("writeRoomPreset")->isEnabled());

    // A later edit reaches that room's processor and no other.
    QTest::mouseClick(view->commandButton(button::kMode), Qt::LeftButton);
    // The click changes the console at once, but the frame reaches the simulator through the event
    // loop, so its image is polled for up to three seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rooms[1].sim->image()[1] == 1; }, 3000));
    // Rows 0 and 3 are the other rooms that answer. Both must still have the preset's byte at the
    // offset the click changed.
    for (const std::size_t other : {0u, 3u}) {
        EXPECT_EQ(rooms[other].sim->image()[1], preset[1]) << rooms[other].name;
    }

    // Disconnected, the title loses the room and the next read scans the usual ports again.
    QTest::mouseClick(view->commandButton(button::kDisconnect), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !console.linkReady && !session->busy(); }, 3000));
    EXPECT_EQ(panel->venueSession().linkedRoom(), -1);
    // Connecting narrowed the routing to the room's port. Were that left in place, a later read
    // would go on trying that port alone.
    EXPECT_FALSE(routing->onlyOne());
    EXPECT_FALSE(frame->windowTitle().contains("B02"));
}

TEST_F(RoomsPanelTest, TheWindowsReadsAndWritesForARoomGoIntoThatRoomsHistory) {
    ASSERT_TRUE(panel->openVenue(venueFile()));
    panel->selectRoom(1);
    click("connectRoom");
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(console.linkReady);
    // The same folder that SetUp() gave the window's own history, where settings are filed by port
    // and not by room.
    const SnapshotStore ports(root / "port-history");
    const std::string device = portOf(*rooms[1].sim);
    // Connecting reads the room once, and that read alone makes the first entry.
    ASSERT_EQ(history("B02").size(), 1u);
    EXPECT_EQ(history("B02")[0].kind, SnapshotKind::Read);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return cell(1, RoomsPanel::SnapshotColumn) == localTimeText(history("B02")[0].time);
        },
        3000));

    // The window's own whole write while linked to the room, and History… lists the room's.
    ASSERT_TRUE(session->writeWholeSetting());
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(history("B02").size(), 2u);
    // The newest entry comes first, so the write is now at index 0 and the read from connecting
    // has moved to index 1.
    EXPECT_EQ(history("B02")[0].kind, SnapshotKind::Write);
    EXPECT_TRUE(ports.list(device).empty()) << "nothing under the port's name";
    frame->openHistory();
    const auto* window = frame->findChild<HistoryWindow*>();
    ASSERT_NE(window, nullptr);
    // The window lists the read and the write of the room. Taken from the port's folder, which has
    // nothing for this device yet, the list would be empty.
    EXPECT_EQ(window->snapshots().size(), 2u);
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel* l) { return l->text().contains("B02"); }));

    // Once the room is left, a read of the same port is the port's again.
    QTest::mouseClick(view->commandButton(button::kDisconnect), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !console.linkReady && !session->busy(); }, 3000));
    // Aims the next read at the very device B02 uses, but without the room. Only the missing link
    // to the room can then explain why the snapshot is filed under the port.
    routing->useOnly(device);
    QTest::mouseClick(view->commandButton(button::kRead), Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(ports.list(device).size(), 1u);
    // Still the two from before: the read after disconnecting added nothing to the room's history.
    EXPECT_EQ(history("B02").size(), 2u);
}

TEST_F(RoomsPanelTest, WritePresetAsksNamingTheRoomThenBacksUpWritesAndVerifies) {
    ASSERT_TRUE(panel->openVenue(venueFile()));
    panel->selectRoom(1);
    // First the refusal: the question names the room, no run starts, and the simulator still holds
    // its two changed bytes.
    dialogs.confirmRoomWrites = false;
    click("writeRoomPreset");
    EXPECT_EQ(dialogs.roomWritesAsked, std::vector<QString>{"B02"});
    EXPECT_FALSE(panel->venueSession().running());
    EXPECT_EQ(rooms[1].sim->image(), changed);

    dialogs.confirmRoomWrites = true;
    click("writeRoomPreset");
    const auto* progress = panel->findChild<QProgressBar*>("roomsProgress");
    // Checked straight after the click, while the write is still under way, as the bar must be
    // gone once it ends.
    EXPECT_TRUE(progress->isVisible()) << "the write shows that it runs, as Check all does";
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(progress->isVisible());
    // The whole image is compared, so the write must have put back both changed bytes and
    // disturbed no other.
    EXPECT_EQ(rooms[1].sim->image(), preset);
    EXPECT_EQ(cell(1, RoomsPanel::StateColumn), "与预设一致");
    const std::vector<Snapshot> kept = history("B02");
    ASSERT_FALSE(kept.empty());
    // The setting the room had before is kept as a snapshot of its own kind, so the write can be
    // undone from the history.
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(),
                            [](const Snapshot& s) { return s.kind == SnapshotKind::BeforeWrite; }));
    // One box for the two attempts: the refused write showed none, and the finished one reports
    // once.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains("B02"));
    EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Information);
    // The other rooms were left alone.
    EXPECT_TRUE(history("A01").empty());
}

// With a venue open the window's own write goes to the room chosen in it, not to the first port
// of the list, and says so before and after; linked to the room, a write names it too.
TEST_F(RoomsPanelTest, TheWindowsWriteGoesToTheChosenRoomAndNamesIt) {
    // With A01's port at the head of the kept list, a write that ignored the chosen room would
    // land in A01, where the check of its image below would show it.
    keepPortEntries({{portOf(*rooms[0].sim), ""}}); // as --port would put A01 first
    // SetUp() took over the kept list while it was still empty, so it has to be taken over again
    // after the change.
    routing->useKeptList();
    ASSERT_TRUE(panel->openVenue(venueFile()));
    panel->selectRoom(1);
    const QString b02 = QString::fromStdString(portOf(*rooms[1].sim));
    // A copy of what the console holds before the write, as the room must end up with exactly
    // this. It has to differ from B02's image, or the comparison afterwards would prove nothing.
    const ParameterImage written = console.image;
    ASSERT_NE(written, changed);

    // While the rooms are being checked the write waits, and says so.
    click("checkAllRooms");
    QTest::mouseClick(view->commandButton(button::kWrite), Qt::LeftButton);
    // The write is turned away before the question, so nobody confirms a write that cannot start
    // yet.
    EXPECT_TRUE(dialogs.writeQuestions.empty());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains("请等它结束"))
        << dialogs.shown[0].text.toStdString();
    ASSERT_TRUE(waitIdle());
    // Emptied so that the counts and indices below start from the write itself.
    dialogs.shown.clear();

    QTest::mouseClick(view->commandButton(button::kWrite), Qt::LeftButton);
    ASSERT_EQ(dialogs.writeQuestions.size(), 1u);
    // The question names both the room and its port, so the user can see where the write will go
    // before agreeing to it.
    EXPECT_TRUE(dialogs.writeQuestions[0].contains("B02"));
    EXPECT_TRUE(dialogs.writeQuestions[0].contains(b02)) << dialogs.writeQuestions[0].toStdString();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(rooms[1].sim->image(), written);
    EXPECT_EQ(rooms[0].sim->image(), preset) << "the first port of the list was left alone";
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "已成功向设备写入配置!");
    EXPECT_EQ(dialogs.shown[0].informative, "写入的房间：B02（端口 " + b02 + "）");
    // A whole write leaves the console linked to the room it went to, which is why the second
    // press below takes the other path.
    EXPECT_EQ(panel->venueSession().linkedRoom(), 1);
    EXPECT_TRUE(frame->windowTitle().endsWith(" - B02"));

    // Linked, the write is the processor's store request; its end is told, naming the room.
    QTest::mouseClick(view->commandButton(button::kWrite), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.shown.size() == 2; }, 3000));
    // The last frame received is the short store request, not a whole setting: the linked
    // processor already has the console's values from the live edits.
    EXPECT_EQ(rooms[1].sim->recentFrames().back(), "(01S)");
    EXPECT_EQ(dialogs.shown[1].text, "已成功向设备写入配置!");
    EXPECT_EQ(dialogs.shown[1].informative, dialogs.shown[0].informative);
    EXPECT_EQ(dialogs.writeQuestions.size(), 1u) << "a linked write asks nothing";
}

TEST_F(RoomsPanelTest, CompareReadsTheRoomThenOpensAgainstItsPreset) {
    ASSERT_TRUE(panel->openVenue(venueFile()));
    panel->selectRoom(1);
    click("compareRoom");
    // Waits for the compare window itself, because it opens only once the read of the room has
    // ended.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return frame->findChild<CompareWindow*>() != nullptr; }, kRunWaitMs));
    EXPECT_EQ(panel->venueSession().linkedRoom(), 1);
    const CompareWindow* compare = frame->findChild<CompareWindow*>();
    // The two fields changed in the room, one per row.
    EXPECT_EQ(compare->listedOffsets(), (std::vector<std::size_t>{59, 201}));
    // The read made for the comparison is filed under the room like any other, and there is only
    // one.
    EXPECT_EQ(history("B02").size(), 1u) << "the read is the room's";
}

TEST_F(RoomsPanelTest, ARoomMatchesOnlyOnceItsProcessorHoldsEveryByteOfItsPreset) {
    // One field a page sends live, and two no live frame carries: the hidden second microphone
    // group's band and a record of an effect mode the processor is not in.
    const std::size_t live = 59; // micMainLevel
    // Offsets are looked up by field name so that the test follows the field table. A name the
    // table did not have would fail here.
    const std::size_t twin = findField("micEq[1].freq")->offset;
    const std::size_t otherMode = findField("fxRecord[1].delay")->offset;
    // The device is the preset with three bytes changed. The steps of 21, + 3 and + 5 only have to
    // make each byte differ from the preset.
    ParameterImage device = preset;
    device.set(live, 21);
    device.set(twin, static_cast<std::uint8_t>(preset[twin] + 3));
    device.set(otherMode, static_cast<std::uint8_t>(preset[otherMode] + 5));
    // A fifth simulator, started after SetUp() wrote the venue, so the file is written again
    // before it is opened. The new room is row 4.
    addRoom("D05", device);
    writeVenue();
    ASSERT_TRUE(panel->openVenue(venueFile()));
    panel->selectRoom(4);
    click("compareRoom");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return frame->findChild<CompareWindow*>() != nullptr; }, kRunWaitMs));
    auto* compare = frame->findChild<CompareWindow*>();
    EXPECT_EQ(compare->listedOffsets(), (std::vector<std::size_t>{otherMode, live, twin}));

    compare->table()->selectAll();
    // Taking every row makes the console equal to the preset, but only the field with a live frame
    // reaches the processor. The console's image alone therefore cannot tell whether the room
    // matches.
    compare->takeSelected();
    EXPECT_EQ(console.image, preset);
    // Polled because the live frame travels through the event loop to the simulator.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rooms[4].sim->image()[live] == preset[live]; }, 3000));
    // Still listed, and said to need a whole write; the room does not match.
    EXPECT_EQ(compare->listedOffsets(), (std::vector<std::size_t>{otherMode, twin}));
    EXPECT_EQ(compare->wholeWriteOffsets(), (std::vector<std::size_t>{otherMode, twin}));
    // One of the three differences was sent live, so two are left. A state judged from the
    // console's image would already say that the room matches.
    EXPECT_EQ(cell(4, RoomsPanel::StateColumn), "有 2 项与预设不同");
    auto* write = compare->findChild<QPushButton*>("compareWrite");
    ASSERT_TRUE(write->isEnabled());

    QTest::mouseClick(write, Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(rooms[4].sim->image(), preset);
    // The whole write carried the two remaining bytes, so the list is empty and the button has
    // nothing left to send.
    EXPECT_TRUE(compare->listedOffsets().empty());
    EXPECT_FALSE(write->isEnabled());
    EXPECT_EQ(cell(4, RoomsPanel::StateColumn), "与预设一致");
    EXPECT_EQ(history("D05").at(0).kind, SnapshotKind::Write);
}

TEST_F(RoomsPanelTest, VenueAndRoomAreRememberedAndAChangedFileIsReloaded) {
    ASSERT_TRUE(panel->openVenue(venueFile()));
    panel->selectRoom(2);
    // The path is kept in absolute form, so the next start finds the file from any working
    // directory.
    EXPECT_EQ(VenueSession::lastVenue(), QFileInfo(venueFile()).absoluteFilePath());

    // Another window (the next start) opens the same venue at the same room.
    RoomsPanel again(*session, *routing);
    ASSERT_TRUE(again.openVenue(VenueSession::lastVenue()));
    EXPECT_EQ(again.currentRoom(), 2);

    // Cuts the file to A01 and B02, so the room that was chosen, row 2, no longer exists. The
    // panel must reload by itself and cope with that.
    writeVenue(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->table()->rowCount() == 2; }, 5000));
    EXPECT_EQ(cell(1, RoomsPanel::NameColumn), "B02");

    // A broken file is refused with its reason; the rooms shown stay.
    std::ofstream(root / "broken.toml") << "name = \"x\"\n[rooms.A]\nport = 5\n";
    EXPECT_FALSE(panel->openVenue(QString::fromStdString((root / "broken.toml").string())));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains("broken.toml"));
    // Two rows are what the reload left: the failed open did not empty the table.
    EXPECT_EQ(panel->table()->rowCount(), 2);
}

// The ports dialog keeps its list; the read tries the given ports, then the list, then the rest.
TEST(PortsDialogTest, KeptEntriesAreTriedFirstInTheirOrder) {
    forgetSettings();
    PortsDialog dialog(std::vector<PortEntry>{{"/dev/ttyS9", "bar"}});
    auto* network = dialog.findChild<QLineEdit*>("networkPort");
    auto* name = dialog.findChild<QLineEdit*>("portName");
    auto* problem = dialog.findChild<QLabel*>("portProblem");
    auto* add = dialog.findChild<QPushButton*>("addNetworkPort");

    // Each one is wrong in its own way: the first has no port number, the second has no host, and
    // the third has a scheme the dialog does not take. Every refusal must name the text that was
    // entered.
    for (const char* bad : {"tcp://hall", "rfc2217://:80", "telnet://hall:23"}) {
        network->setText(bad);
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_TRUE(problem->text().contains(bad)) << bad;
    }
    // Only the entry the dialog was opened with is there; no refused port was added.
    EXPECT_EQ(dialog.entries().size(), 1u);

    QTest::keyClicks(name, "VIP 1");
    network->setText("tcp://10.0.0.5:4001");
    // Return in the port field adds the port just as the button does, and clears the message left
    // by the last refusal.
    QTest::keyClick(network, Qt::Key_Return);
    EXPECT_TRUE(problem->text().isEmpty());
    // The same port a second time is refused by name, so the list never holds it twice.
    network->setText("tcp://10.0.0.5:4001");
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_TRUE(problem->text().contains("tcp://10.0.0.5:4001"));
    // The port just added is moved, with no row chosen by the test: it goes from second place to
    // first, ahead of the one the dialog was opened with.
    QTest::mouseClick(dialog.findChild<QPushButton*>("movePortUp"), Qt::LeftButton);
    const std::vector<PortEntry> expected = {{"tcp://10.0.0.5:4001", "VIP 1"},
                                             {"/dev/ttyS9", "bar"}};
    ASSERT_EQ(dialog.entries(), expected);

    keepPortEntries(dialog.entries());
    // Read back from the settings, the list must have the same ports, names and order.
    EXPECT_EQ(keptPortEntries(), expected);
    CSerialPort port;
    // The port given here stands for one from the command line. It has to come before the kept
    // list, and the kept list before whatever the machine itself offers.
    PortRouting routing(port, {"rfc2217://bridge:7000"});
    routing.useKeptList();
    port.directory().refresh();
    const std::vector<std::string>& devices = port.directory().devices();
    // At least three, because the machine running the test may have serial ports of its own, which
    // follow the known ones.
    ASSERT_GE(devices.size(), 3u);
    EXPECT_EQ(
        std::vector<std::string>(devices.begin(), devices.begin() + 3),
        (std::vector<std::string>{"rfc2217://bridge:7000", "tcp://10.0.0.5:4001", "/dev/ttyS9"}));
    routing.useOnly("/dev/ttyS9");
    port.directory().refresh();
    // Now the list is exactly one port long: useOnly() shuts out the given port, the kept list and
    // the machine's own ports alike.
    EXPECT_EQ(port.directory().devices(), std::vector<std::string>{"/dev/ttyS9"});
}

// A TLS port keeps the CA file its bridge is checked against, and is opened with it.
TEST(PortsDialogTest, ATlsPortKeepsItsCaFile) {
    forgetSettings();
    const QTemporaryDir folder;
    const QString caFile = folder.filePath("bridge-ca.pem");
    // An empty file is enough, as the dialog accepts its path below. Opening it for writing
    // creates it, and the temporary closes it at once.
    QFile(caFile).open(QIODevice::WriteOnly);
    PortsDialog dialog({});
    auto* network = dialog.findChild<QLineEdit*>("networkPort");
    auto* ca = dialog.findChild<QLineEdit*>("portCa");
    auto* problem = dialog.findChild<QLabel*>("portProblem");
    auto* add = dialog.findChild<QPushButton*>("addNetworkPort");
    ASSERT_NE(ca, nullptr);

    // The three refusals are a CA file on a port without TLS, a CA file that does not exist, and a
    // TLS port without a number. The last column is what the message must contain: the port, the
    // file's name or a form that would be accepted.
    const struct {
        const char* port;
        QString ca;
        QString problem;
    } refused[] = {
        {"tcp://10.0.0.5:4001", caFile, "tcp://10.0.0.5:4001"},
        {"tls://10.0.0.5:3001", folder.filePath("none.pem"), "none.pem"},
        {"tls://10.0.0.5", caFile, "rfc2217+tls://"},
    };
    for (const auto& c : refused) {
        network->setText(c.port);
        ca->setText(c.ca);
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_TRUE(problem->text().contains(c.problem))
            << c.port << ": " << problem->text().toStdString();
    }
    EXPECT_TRUE(dialog.entries().empty());

    network->setText("rfc2217+tls://10.0.0.5:3002");
    ca->setText(caFile);
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_TRUE(problem->text().isEmpty()) << problem->text().toStdString();
    // The CA field is emptied after a port is added, so the next port does not take over this file
    // by accident.
    EXPECT_TRUE(ca->text().isEmpty());
    const std::vector<PortEntry> expected = {
        {"rfc2217+tls://10.0.0.5:3002", "", caFile.toStdString()}};
    ASSERT_EQ(dialog.entries(), expected);

    keepPortEntries(dialog.entries());
    EXPECT_EQ(keptPortEntries(), expected);
    // The CA file is found from the port's name alone, so whatever opens the port needs no access
    // to the dialog or its list.
    EXPECT_EQ(tlsFilesFor("rfc2217+tls://10.0.0.5:3002").ca, caFile.toStdString());
    keepPortEntries({}); // a port taken off the list keeps no CA
    EXPECT_EQ(tlsFilesFor("rfc2217+tls://10.0.0.5:3002"), TlsFiles{});
}

} // namespace
} // namespace mivo

#endif
