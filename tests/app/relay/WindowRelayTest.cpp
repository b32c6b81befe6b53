// The window reaching a room through the venue server that owns its line: the login asked in
// a dialog, the token kept in memory, and the link over the relay against a simulated
// processor on a pseudo-terminal.
#include "ConsoleFixture.h"
#include "ServerFixture.h"
#include "serial/CSerialPort.h"
#include "serial/RelayTransport.h"
#include "server/HostedRoomLine.h"
#include "sim/PtySimulator.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace mivo {
namespace {

using testkit::Framing;

// The files under `folder` whose bytes hold `secret`.
std::vector<std::string> filesHolding(const std::filesystem::path& folder,
                                      const std::string& secret) {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find(secret) != std::string::npos) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

class WindowRelayTest : public testkit::ConsoleFixture<> {
protected:
    void SetUp() override {
        device.ResetToDefaults();
        device.set(59, 21); // micMainLevel
        Venue venue = test::testVenue(folder.path);
        venue.rooms.resize(1); // A01 alone
        PtySimulator::Options options;
        options.image = device;
        sim = std::make_unique<PtySimulator>(options);
        std::string error;
        ASSERT_TRUE(sim->start(&error)) << error;
        venue.rooms[0].port = sim->devicePath();
        test::ServerThread::Setup setup;
        setup.venue = venue;
        setup.line = [](const VenueRoom& room) {
            auto line = std::make_unique<HostedRoomLine>(room.port);
            line->start();
            return line;
        };
        server = std::make_unique<test::ServerThread>(folder.path, setup);
        serverName = "mivo://127.0.0.1:" + std::to_string(server->port());
        ASSERT_TRUE(awaitLinked());
        port = std::make_unique<CSerialPort>(
            nullptr, PortDirectory({serverName + "/A01"}, PortDirectory::SystemPorts::Exclude));
        build(*port, Framing::InWindow);
    }
    void TearDown() override {
        destroy();
        port.reset();
        setRelayToken(serverName, ""); // the table is the whole process's
        server.reset();
    }

    bool awaitLinked() {
        return QTest::qWaitFor(
            [&] {
                std::string now;
                server->inThread(
                    [&] { now = std::string(lineStateName(server->line("A01")->state())); });
                return now == "linked";
            },
            10000);
    }
    void click(int id) { QTest::mouseClick(view->commandButton(id), Qt::LeftButton); }
    bool waitForMessage(std::size_t count) {
        return QTest::qWaitFor([&] { return dialogs.shown.size() >= count; }, 10000);
    }

    test::TempFolder folder;
    ParameterImage device;
    std::unique_ptr<PtySimulator> sim;
    std::unique_ptr<test::ServerThread> server;
    std::string serverName;
    std::unique_ptr<CSerialPort> port;
};

TEST_F(WindowRelayTest, AnInstallerLogsInThenReadsAndEditsLive) {
    dialogs.loginAnswers.push_back({"ian", "installer-secret"});
    click(1203);
    ASSERT_TRUE(waitForMessage(1));
    ASSERT_EQ(dialogs.loginsAsked, std::vector<QString>{QString::fromStdString(serverName)});
    EXPECT_EQ(dialogs.shown[0].text, "已联机并成功读取设备数据!");
    ASSERT_TRUE(console.linkReady);
    EXPECT_EQ(console.image, device);

    // A live edit reaches the processor through the relay.
    click(1205);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim->image()[1] == 1; }, 3000));

    // Once logged in, the next link asks nothing.
    click(1206);
    ASSERT_TRUE(waitForMessage(2));
    EXPECT_EQ(dialogs.shown[1].text, "已成功断开设备连接!");
    ASSERT_TRUE(awaitLinked());
    click(1203);
    ASSERT_TRUE(waitForMessage(3));
    EXPECT_EQ(dialogs.shown[2].text, "已联机并成功读取设备数据!");
    EXPECT_EQ(dialogs.loginsAsked.size(), 1u);

    // The token lives in memory alone: no file under the home holds it, nor the password.
    const std::string token = relayTokenFor(serverName);
    ASSERT_FALSE(token.empty());
    const std::filesystem::path home = QDir::homePath().toStdString();
    EXPECT_EQ(filesHolding(home, token), std::vector<std::string>{});
    EXPECT_EQ(filesHolding(home, "installer-secret"), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(home / ".config" / "mivo" / "logins"));
}

TEST_F(WindowRelayTest, AWrongPasswordIsSaidAndStartsNoLink) {
    const std::size_t frames = sim->recentFrames().size();
    dialogs.loginAnswers.push_back({"ian", "not-the-secret"});
    click(1203);
    ASSERT_TRUE(waitForMessage(1));
    EXPECT_EQ(dialogs.shown[0].caption, "Message");
    EXPECT_EQ(dialogs.shown[0].text.toStdString(),
              "用户名或密码不正确，未能登录到 " + serverName + "。");
    QTest::qWait(300); // time for anything sent to arrive
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_FALSE(console.linkReady);
    EXPECT_EQ(sim->recentFrames().size(), frames);
    EXPECT_TRUE(relayTokenFor(serverName).empty());
    EXPECT_TRUE(view->commandButton(1203)->isEnabled());

    // Cancelled: nothing said, nothing sent; a write asks the same.
    click(1203);
    console.image.set(101, 9);
    click(1204);
    QTest::qWait(300);
    EXPECT_EQ(dialogs.loginsAsked.size(), 3u);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_FALSE(console.linkReady);
    EXPECT_EQ(sim->recentFrames().size(), frames);
}

} // namespace
} // namespace mivo
