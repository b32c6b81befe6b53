// The window keeps what it reads and writes, against the simulator over a pseudo-terminal.
#ifdef __unix__

#include "app/WindowHistory.h"
#include "ConsoleFixture.h"
#include "presets/PresetFile.h"
#include "serial/CSerialPort.h"
#include "sim/PtySimulator.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace mivo {
namespace {

namespace fs = std::filesystem;
using fakes::FakeDialogs;

// Drives the window against a simulated device on a pseudo-terminal and checks which snapshots of
// its transfers land on disk. Clicks on the command buttons start a transfer, the session signals
// its completion, and the lambda connected in SetUp hands it to the history, which files it under
// the port's name. The tests wait on the count of dialogs shown, since the link works
// asynchronously, and then read the folder through a store of their own.
class WindowHistoryTest : public testkit::ConsoleFixture<> {
protected:
    void SetUp() override {
        // The process id keeps test processes running in parallel out of each other's folder.
        dir = fs::temp_directory_path() / ("mivo-window-history-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        device.ResetToDefaults();
        device.set(59, 21); // micMainLevel
        PtySimulator::Options options;
        options.image = device;
        sim = std::make_unique<PtySimulator>(options);
        std::string error;
        ASSERT_TRUE(sim->start(&error)) << error;
        // With the system's ports excluded, the simulator is the only device the window can find.
        port = std::make_unique<CSerialPort>(
            nullptr, PortDirectory({sim->devicePath()}, PortDirectory::SystemPorts::Exclude));
        build(*port, testkit::Framing::ViewAlone);
        history = std::make_unique<WindowHistory>(console, dialogs, dir);
        QObject::connect(session, &ConsoleSession::transferCompleted,
                         [this](bool written, const QString& name) {
                             history->keep(written, name.toStdString());
                         });
    }
    void TearDown() override {
        // The window goes first because it works on the port, which is released next; the folder
        // is removed once neither can use it.
        destroy();
        port.reset();
        fs::remove_all(dir);
    }

    void click(int id) { QTest::mouseClick(view->commandButton(id), Qt::LeftButton); }
    // The count is of all dialogs since the test began, so each step waits for one more than the
    // last.
    bool waitForMessage(std::size_t count) {
        return QTest::qWaitFor([&] { return dialogs.shown.size() >= count; }, 5000);
    }

    fs::path dir;
    ParameterImage device;
    std::unique_ptr<PtySimulator> sim;
    std::unique_ptr<CSerialPort> port;
    std::unique_ptr<WindowHistory> history;
};

TEST_F(WindowHistoryTest, ReadAndWriteAreKeptUnderThePortTheyUsed) {
    const SnapshotStore store(dir);
    click(1203);
    ASSERT_TRUE(waitForMessage(1));
    EXPECT_EQ(session->lastPort().toStdString(), sim->devicePath())
        << "History… lists what was kept";
    auto kept = store.list(sim->devicePath());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].kind, SnapshotKind::Read);
    ParameterImage read;
    ASSERT_TRUE(loadPreset(kept[0].file, read).ok());
    EXPECT_EQ(read, device);

    click(1206);
    ASSERT_TRUE(waitForMessage(2));
    // Changed while disconnected, so a 9 in the second snapshot shows that it holds what was
    // written, not what was read before.
    console.image.set(101, 9); // musMainLevel, as a page would have it
    click(1204);
    ASSERT_TRUE(waitForMessage(3));
    EXPECT_EQ(dialogs.shown[2].text, "已成功向设备写入配置!");
    kept = store.list(sim->devicePath());
    ASSERT_EQ(kept.size(), 2u) << "a disconnect keeps nothing";
    // The newest snapshot comes first: the write is now at index 0, where the read was.
    EXPECT_EQ(kept[0].kind, SnapshotKind::Write);
    ParameterImage written;
    ASSERT_TRUE(loadPreset(kept[0].file, written).ok());
    EXPECT_EQ(written[101], 9);
}

TEST_F(WindowHistoryTest, AHistoryThatCannotBeKeptIsReportedAfterTheLinkMessage) {
    fs::create_directories(dir.parent_path());
    // A regular file now has the folder's name, so no snapshot can be stored beneath it. The link
    // itself must still succeed.
    std::ofstream(dir) << "a file where the folder should be";
    click(1203);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.shown.size() >= 2; }, 5000));
    EXPECT_EQ(dialogs.shown[0].text, "已联机并成功读取设备数据!");
    EXPECT_TRUE(console.linkReady);
    EXPECT_EQ(dialogs.shown[1].caption, "Warning");
    EXPECT_TRUE(dialogs.shown[1].text.contains("history folder"))
        << dialogs.shown[1].text.toStdString();
}

} // namespace
} // namespace mivo

#endif
