// The whole window against the processor simulator over a real pseudo-terminal.
#ifdef __unix__

#include "ConsoleFixture.h"
#include "pages/ParameterPage.h"
#include "serial/CSerialPort.h"
#include "sim/PtySimulator.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace mivo {
namespace {

using fakes::FakeDialogs;
using testkit::Framing;

class ViewLinkTest : public testkit::ConsoleFixture<> {
protected:
    void SetUp() override {
        device.ResetToDefaults();
        device.set(59, 21); // micMainLevel
        device.set(200, 4); // micTone[3].type
        PtySimulator::Options options;
        options.image = device;
        sim = std::make_unique<PtySimulator>(options);
        std::string error;
        ASSERT_TRUE(sim->start(&error)) << error;
        port = std::make_unique<CSerialPort>(
            nullptr, PortDirectory({sim->devicePath()}, PortDirectory::SystemPorts::Exclude));
        build(*port, Framing::ViewAlone);
    }
    void TearDown() override {
        destroy();
        port.reset();
    }
    // The same console inside its main window.
    void buildFramed() {
        destroy();
        build(*port, Framing::InWindow);
    }

    void click(int id) { QTest::mouseClick(view->commandButton(id), Qt::LeftButton); }
    bool waitForMessage(std::size_t count) {
        return QTest::qWaitFor([&] { return dialogs.shown.size() >= count; }, 5000);
    }

    ParameterImage device;
    std::unique_ptr<PtySimulator> sim;
    std::unique_ptr<CSerialPort> port;
};

TEST_F(ViewLinkTest, ReadsWritesAndDisconnects) {
    click(1203);
    ASSERT_TRUE(waitForMessage(1));
    EXPECT_EQ(dialogs.shown[0].caption, "Message");
    EXPECT_EQ(dialogs.shown[0].text, "已联机并成功读取设备数据!");
    EXPECT_TRUE(console.linkReady);
    EXPECT_EQ(console.image, device);
    EXPECT_FALSE(view->commandButton(1201)->isEnabled());
    EXPECT_TRUE(view->commandButton(1206)->isEnabled());

    // A live edit reaches the processor's image.
    click(1205);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim->image()[1] == 1; }, 2000));

    // While linked the write button only asks the processor to store, then says it is done.
    click(1204);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !sim->recentFrames().empty() && sim->recentFrames().back() == "(01S)"; },
        2000));
    ASSERT_TRUE(waitForMessage(2));
    EXPECT_EQ(dialogs.shown[1].text, "已成功向设备写入配置!");
    EXPECT_EQ(dialogs.shown[1].informative.toStdString(), "写入的端口：" + sim->devicePath());
    dialogs.shown.erase(dialogs.shown.begin() + 1);

    click(1206);
    ASSERT_TRUE(waitForMessage(2));
    EXPECT_EQ(dialogs.shown[1].text, "已成功断开设备连接!");
    EXPECT_FALSE(console.linkReady);
    EXPECT_EQ(sim->recentFrames().back(), "(01bye)");

    // A write link puts the console's image into the processor.
    console.image.set(101, 9);
    click(1204);
    ASSERT_TRUE(waitForMessage(3));
    EXPECT_EQ(dialogs.shown[2].text, "已成功向设备写入配置!");
    EXPECT_EQ(dialogs.shown[2].informative.toStdString(), "写入的端口：" + sim->devicePath());
    EXPECT_EQ(sim->image(), console.image);
    EXPECT_FALSE(view->commandButton(1203)->isEnabled());
}

// The window stays until the write has sent both blocks; the processor never holds half of it.
TEST_F(ViewLinkTest, ClosingTheWindowDuringAWriteLetsItFinish) {
    buildFramed();
    console.image = device;
    console.image.set(59, 30); // micMainLevel, in the main block
    console.image.set(200, 1); // micTone[3].type, in the extension block
    frame->show();
    QTest::mouseClick(view->commandButton(1204), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return session->sequencer().state() == LinkSequencer::State::WritingMain; }, 3000));
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, 5000));
    EXPECT_EQ(sim->image()[59], 30);
    EXPECT_EQ(sim->image()[200], 1);
}

// The status bar and the title say where the link stands while each of its messages is up, and
// a processor's setting read over the console's is no change of the console's.
TEST_F(ViewLinkTest, StatusAndTitleFollowTheLinkWhileItsMessagesAreUp) {
    buildFramed();
    frame->show();
    const auto* link = frame->findChild<QLabel*>("statusLink");
    const auto* change = frame->findChild<QLabel*>("statusChange");
    ASSERT_NE(link, nullptr);
    std::vector<std::string> seen; // the link's state and the title's end at each box
    dialogs.whileShown = [&] {
        seen.push_back(link->text().toStdString() + " | " +
                       (frame->windowTitle().endsWith("*") ? "*" : "-") + " | " +
                       change->text().toStdString());
    };
    ASSERT_NE(console.image, device) << "the read replaces a setting that differs";

    QTest::mouseClick(view->commandButton(1203), Qt::LeftButton);
    EXPECT_EQ(link->text().toStdString(), "正在联机…");
    ASSERT_TRUE(waitForMessage(1));
    EXPECT_EQ(link->text().toStdString(), "已联机");

    QTest::mouseClick(view->commandButton(1206), Qt::LeftButton);
    EXPECT_EQ(link->text().toStdString(), "正在断开…");
    ASSERT_TRUE(waitForMessage(2));
    EXPECT_EQ(link->text().toStdString(), "未联机");

    session->ModeButton(); // a change of the console's own, then written
    QTest::mouseClick(view->commandButton(1204), Qt::LeftButton);
    ASSERT_TRUE(waitForMessage(3));
    EXPECT_EQ(seen, (std::vector<std::string>{"已联机 | - | 无修改", "未联机 | - | 无修改",
                                              "已联机 | - | 无修改"}));
}

// The same window on a network port: the simulator served on TCP as a bridge would serve it.
TEST(ViewNetworkLinkTest, ReadsAndEditsLiveOverTcp) {
    ParameterImage device;
    device.ResetToDefaults();
    device.set(59, 21); // micMainLevel
    PtySimulator::Options options;
    options.image = device;
    options.listenHost = "127.0.0.1";
    PtySimulator sim(options);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    const std::string url = "tcp://127.0.0.1:" + std::to_string(sim.listeningPort());

    ConsoleState console;
    FakeDialogs dialogs;
    CSerialPort port(nullptr, PortDirectory({url}, PortDirectory::SystemPorts::Exclude));
    auto window = testkit::buildOn(console, port, dialogs, Framing::ViewAlone);
    CMivoView* view = &window->view();
    ConsoleSession* session = &window->session();
    const auto click = [&](int id) { QTest::mouseClick(view->commandButton(id), Qt::LeftButton); };
    const auto waitForMessage = [&](std::size_t count) {
        return QTest::qWaitFor([&] { return dialogs.shown.size() >= count; }, 5000);
    };

    click(1203);
    ASSERT_TRUE(waitForMessage(1));
    EXPECT_EQ(dialogs.shown[0].text, "已联机并成功读取设备数据!");
    EXPECT_TRUE(console.linkReady);
    EXPECT_EQ(console.image, device);
    EXPECT_TRUE(port.hasNetworkDelay());
    EXPECT_GT(session->sequencer().linkDelayMs(), 0);

    click(1205);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.image()[1] == 1; }, 2000));

    click(1206);
    ASSERT_TRUE(waitForMessage(2));
    EXPECT_EQ(dialogs.shown[1].text, "已成功断开设备连接!");
    EXPECT_FALSE(console.linkReady);
    EXPECT_EQ(sim.recentFrames().back(), "(01bye)");
    window.reset();
}

// A bridge that closes the connection is no serial driver failure: the window says the connection
// was dropped, in its own words, and the link ends.
TEST(ViewNetworkLinkTest, AConnectionDroppedByTheBridgeIsNamedAsSuch) {
    PtySimulator::Options options;
    options.listenHost = "127.0.0.1";
    PtySimulator sim(options);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    const std::string url = "tcp://127.0.0.1:" + std::to_string(sim.listeningPort());
    ConsoleState console;
    FakeDialogs dialogs;
    CSerialPort port(nullptr, PortDirectory({url}, PortDirectory::SystemPorts::Exclude));
    auto window = testkit::buildOn(console, port, dialogs, Framing::ViewAlone);
    CMivoView* view = &window->view();
    ConsoleSession* session = &window->session();
    QTest::mouseClick(view->commandButton(1203), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.shown.empty(); }, 5000));
    ASSERT_TRUE(console.linkReady);

    sim.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !console.linkReady; }, 3000));
    QTest::qWait(200); // time for any further report to show up
    ASSERT_EQ(dialogs.shown.size(), 2u);
    const auto& box = dialogs.shown[1];
    EXPECT_EQ(box.caption.toStdString(), "Message");
    EXPECT_FALSE(box.detached);
    EXPECT_EQ(box.text.toStdString(), "网络端口 " + url + " 的连接已中断，联机已结束。");
    EXPECT_EQ(session->sequencer().state(), LinkSequencer::State::Idle);
    EXPECT_TRUE(view->commandButton(1203)->isEnabled());
    window.reset();
}

TEST_F(ViewLinkTest, DisconnectDuringASecondReadLeavesTheConsoleUnlinked) {
    click(1203);
    ASSERT_TRUE(waitForMessage(1));
    click(1206);
    ASSERT_TRUE(waitForMessage(2));

    // Disconnect is still enabled: press it while the block read waits for its reply.
    click(1203);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !sim->recentFrames().empty() && sim->recentFrames().back() == "(01Q)"; },
        2000));
    click(1206);
    ASSERT_TRUE(waitForMessage(3));
    QTest::qWait(1000); // past every wait the read had armed
    ASSERT_EQ(dialogs.shown.size(), 3u) << dialogs.shown.back().text.toStdString();
    EXPECT_EQ(dialogs.shown[2].text, "已成功断开设备连接!");
    EXPECT_FALSE(console.linkReady);
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(session->sequencer().state(), LinkSequencer::State::Idle);
    for (int id : {1201, 1203, 1204, 1206}) {
        EXPECT_TRUE(view->commandButton(id)->isEnabled()) << id;
    }
}

TEST_F(ViewLinkTest, AViewDestroyedWhileTheReplyIsOnItsWayIsNeverCalled) {
    click(1203);
    destroy(); // the processor's answer to "(01hello)" is still to come
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim->recentFrames().empty(); }, 2000));
    QTest::qWait(100);
    EXPECT_TRUE(port->isOpen());
}

// The read refreshes the microphone page once more for its tone boxes; restricted editing
// (the processor's full-function flag is 0) still holds on the page in front.
TEST_F(ViewLinkTest, AReadKeepsTheShownMicrophonePageRestricted) {
    view->SelectPage(CMivoView::MicPage);
    click(1203);
    ASSERT_TRUE(waitForMessage(1));
    ASSERT_EQ(console.image[1], 0);
    const ParameterPage* mic = view->page(CMivoView::MicPage);
    for (const char* locked : {"1116", "1158", "1159", "1152", "1150", "1151"}) {
        EXPECT_FALSE(mic->findChild<QWidget*>(locked)->isEnabled()) << locked;
    }
    EXPECT_TRUE(mic->findChild<QWidget*>("1110")->isEnabled()) << "gains stay free";
    EXPECT_TRUE(mic->findChild<QWidget*>("1186")->isEnabled()) << "tone boxes follow the extension";
}

TEST_F(ViewLinkTest, AVanishedProcessorIsReportedOnceAndTheLinkReturnsToIdle) {
    click(1203);
    ASSERT_TRUE(waitForMessage(1));
    ASSERT_TRUE(console.linkReady);

    sim->stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !console.linkReady; }, 3000));
    QTest::qWait(300); // time for any repeated report to show up
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].caption, "Application Error");
    EXPECT_TRUE(dialogs.shown[1].informative.contains(QString::fromStdString(sim->devicePath())))
        << "the lost link names its device: " << dialogs.shown[1].informative.toStdString();
    EXPECT_EQ(session->sequencer().state(), LinkSequencer::State::Idle);
    for (int id : {1201, 1203, 1204}) {
        EXPECT_TRUE(view->commandButton(id)->isEnabled()) << id;
    }
}

// The processor's port held by another program: the usual message, with which device is busy
// beneath it. Once freed, the same button links as usual and says no more.
TEST_F(ViewLinkTest, ADeviceHeldElsewhereIsReportedAsBusyBeneathTheUsualMessage) {
    auto holder = std::make_unique<CSerialPort>();
    ASSERT_TRUE(holder->OpenDevice(sim->devicePath(), 1, PortSettings{}));
    click(1203);
    ASSERT_TRUE(waitForMessage(1));
    EXPECT_EQ(dialogs.shown[0].text, "Device Not Found...");
    EXPECT_EQ(dialogs.shown[0].informative.toStdString(),
              "尝试过的端口：\n" + sim->devicePath() + "：正被其他程序占用：请关闭该程序后重试");
    EXPECT_TRUE(view->commandButton(1203)->isEnabled());

    holder.reset();
    click(1203);
    ASSERT_TRUE(waitForMessage(2));
    EXPECT_EQ(dialogs.shown[1].text, "已联机并成功读取设备数据!");
    EXPECT_TRUE(dialogs.shown[1].informative.isEmpty());
    QTest::qWait(50);
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

// The Compare read, on the window's driver for its time, names a device held elsewhere as the read
// button's link does.
TEST_F(ViewLinkTest, TheCompareReadNamesADeviceHeldElsewhereAsBusy) {
    auto holder = std::make_unique<CSerialPort>();
    ASSERT_TRUE(holder->OpenDevice(sim->devicePath(), 1, PortSettings{}));
    ASSERT_TRUE(session->readProcessor([](const ParameterImage&) {}));
    ASSERT_TRUE(waitForMessage(1));
    EXPECT_EQ(dialogs.shown[0].text, "Device Not Found...");
    EXPECT_EQ(dialogs.shown[0].informative.toStdString(),
              "尝试过的端口：\n" + sim->devicePath() + "：正被其他程序占用：请关闭该程序后重试");
}

} // namespace
} // namespace mivo

#endif
