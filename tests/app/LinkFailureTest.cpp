// What the window says when no port links: the port tried and why, beneath the link's own
// message, in the window's language; and the device of a driver error.
#ifdef __unix__

#include "ConsoleFixture.h"
#include "app/Language.h"
#include "app/PortFailureText.h"
#include "cli/HostilePeer.h"
#include "pages/CoreTexts.h"
#include "serial/CSerialPort.h"
#include "sim/PtySimulator.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>

namespace mivo {
namespace {

using fakes::FakeDialogs;

// Looks for ideographs only; full-width punctuation such as "：" does not count here. That is
// enough to tell a Chinese reason from an English one.
bool hasCjk(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) {
            return true;
        }
    }
    return false;
}

// A device set up to fail, the link's own text, and the reason in each language.
struct FailureCase {
    // Goes into the trace of a failure, as the cases share one loop.
    const char* name;
    // Returns the device to try; may hold something open in `holder`.
    std::function<std::string(const QTemporaryDir&, PtySimulator&, std::unique_ptr<CSerialPort>&)>
        device;
    // The untranslated source text; the test passes it through shownText under the current
    // language before comparing.
    std::string_view linkText;
    // A fragment, searched for within the details, so the device name and other wording around it
    // may vary.
    const char* english;
    const char* chinese;
    // Skips the case for root and, where it does run, also asks for the name of the device's group
    // in the details.
    bool needsNonRoot = false;
    // Makes the simulator keep quiet, for the case in which the port opens and only the reply is
    // missing.
    bool silentProcessor = false;
};

const FailureCase kCases[] = {
    {"missing device",
     [](const QTemporaryDir& dir, PtySimulator&, std::unique_ptr<CSerialPort>&) {
         // The directory is new for each case and nothing is created in it, so this path cannot
         // exist.
         return dir.filePath("ttyUSB9").toStdString();
     },
     linktext::kNoSerialPort, "no such device", "没有这个设备"},
    {"regular file",
     [](const QTemporaryDir& dir, PtySimulator&, std::unique_ptr<CSerialPort>&) {
         // The file is closed when the lambda returns and stays on disk until the directory is
         // removed. EXPECT is used because ASSERT returns without a value, which a function
         // returning a string cannot do.
         QFile file(dir.filePath("notes.txt"));
         EXPECT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("not a port");
         return file.fileName().toStdString();
     },
     linktext::kNoPortOpens, "not a serial device, but a regular file",
     "不是串口设备，而是一个普通文件"},
    {"device of a group that may not open it",
     [](const QTemporaryDir&, PtySimulator& sim, std::unique_ptr<CSerialPort>&) {
         // Mode 0 takes the rights from the owner as well, so the user running the test is refused
         // although the pseudo-terminal is theirs.
         EXPECT_EQ(::chmod(sim.devicePath().c_str(), 0), 0);
         return sim.devicePath();
     },
     linktext::kNoPortOpens, "permission denied", "无权打开", true},
    {"busy device",
     [](const QTemporaryDir&, PtySimulator& sim, std::unique_ptr<CSerialPort>& holder) {
         // The port is put in the caller's holder, not in a local, because it has to stay open
         // while the console tries the same device.
         holder = std::make_unique<CSerialPort>();
         EXPECT_TRUE(holder->OpenDevice(sim.devicePath(), 1, PortSettings{}));
         return sim.devicePath();
     },
     linktext::kNoPortOpens, "in use by another program", "正被其他程序占用"},
    {"serial device where nothing answers",
     [](const QTemporaryDir&, PtySimulator& sim, std::unique_ptr<CSerialPort>&) {
         return sim.devicePath();
     },
     linktext::kNoDeviceAnswers, "no answer", "没有应答", false, true},
};

class LinkFailureTest : public ::testing::TestWithParam<Language> {};

// Each case gets its own simulator, device and console. A click on the read button starts the
// link, and the box that follows is judged in two parts: its text is the link's message, its
// informative text names the device and the reason.
TEST_P(LinkFailureTest, NamesEachPortTriedAndWhyBeneathTheLinksOwnMessage) {
    const LanguageScope scope(GetParam());
    const bool english = GetParam() == Language::English;
    for (const FailureCase& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) {
            // root opens a device whatever its permissions say
            std::cout << "not checked as root: " << c.name << "\n";
            continue;
        }
        // The order of these locals matters: the window and its port are destroyed first, then the
        // holder, then the simulator, and the directory last.
        QTemporaryDir dir;
        PtySimulator::Options options;
        options.faults.silent = c.silentProcessor;
        PtySimulator sim{options};
        std::string error;
        // Started for every case, even those that do not use it, and before the device is set up,
        // because several cases ask it for its path.
        ASSERT_TRUE(sim.start(&error)) << error;
        std::unique_ptr<CSerialPort> holder;
        const std::string device = c.device(dir, sim, holder);

        ConsoleState console;
        FakeDialogs dialogs;
        // The directory holds this one device and leaves out the machine's own ports; a real port
        // found in the scan would change the report.
        CSerialPort port(nullptr, PortDirectory({device}, PortDirectory::SystemPorts::Exclude));
        const auto window = testkit::buildOn(console, port, dialogs, testkit::Framing::ViewAlone);
        QTest::mouseClick(window->view().commandButton(button::kRead), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.shown.empty(); }, 5000));
        // Gives a second box time to appear; without this pause the count of exactly one would be
        // taken too early to mean much.
        QTest::qWait(50);

        ASSERT_EQ(dialogs.shown.size(), 1u) << "one box says it all";
        const auto& box = dialogs.shown[0];
        EXPECT_EQ(box.text, shownText(c.linkText)) << "the link's own text stays as it is";
        const QString details = box.informative;
        EXPECT_TRUE(details.contains(QString::fromStdString(device))) << details.toStdString();
        EXPECT_TRUE(details.contains(QString::fromUtf8(english ? c.english : c.chinese)))
            << details.toStdString();
        // Works in both directions: English details must hold no ideograph, and Chinese details
        // must hold at least one.
        EXPECT_EQ(hasCjk(details), !english) << details.toStdString();
        if (c.needsNonRoot) {
            struct stat st {};
            // stat needs no rights on the device itself, so it still works after the chmod to 0.
            // The group is looked up afresh because its name depends on the system.
            ASSERT_EQ(::stat(device.c_str(), &st), 0);
            const group* g = ::getgrgid(st.st_gid);
            ASSERT_NE(g, nullptr);
            EXPECT_TRUE(details.contains(QString::fromLocal8Bit(g->gr_name)))
                << "the group is named: " << details.toStdString();
        }
    }
}

// A network port that sends bytes but never the reply is named as noise, not as silence: by the
// read button's link and by the read the compare window makes of the processor.
TEST_P(LinkFailureTest, APortThatFloodsWithoutAReplyIsNamedAsNoise) {
    const LanguageScope scope(GetParam());
    test::HostilePeer peer(test::HostilePeer::Mode::Flood);
    ASSERT_TRUE(peer.start());
    const std::string device = peer.url();
    // The whole last line of the report is spelled out, device included, so a report of silence or
    // of another port would not match.
    const QString line = QString::fromStdString(device) +
                         QString::fromUtf8(GetParam() == Language::English
                                               ? ": network port: no reply, only noise"
                                               : "：网络端口：没有应答，只收到杂乱的字节");
    // Two ways into the same failure. The second passes a callback that ignores the image, since
    // the outcome is judged by the box alone.
    const std::function<void(Console&)> reads[] = {
        [](Console& window) {
            QTest::mouseClick(window.view().commandButton(button::kRead), Qt::LeftButton);
        },
        [](Console& window) {
            EXPECT_TRUE(window.session().readProcessor([](const ParameterImage&) {}));
        },
    };
    // State, dialogs, port and window are new for each way in, so a box left by the first cannot
    // satisfy the second.
    for (const auto& read : reads) {
        ConsoleState console;
        FakeDialogs dialogs;
        CSerialPort port(nullptr, PortDirectory({device}, PortDirectory::SystemPorts::Exclude));
        const auto window = testkit::buildOn(console, port, dialogs, testkit::Framing::ViewAlone);
        read(*window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.shown.empty(); }, 10000));
        QTest::qWait(50);

        ASSERT_EQ(dialogs.shown.size(), 1u);
        const QString details = dialogs.shown[0].informative;
        EXPECT_TRUE(details.endsWith(line)) << details.toStdString();
    }
}

// A named device that is not there never reaches the scan, yet the user asked for it: it leads
// the report, before the ports that were tried.
TEST(LinkFailure, EveryNamedPortLeadsTheReportWithItsReason) {
    // One language is enough, as the order of the lines is at stake; the reasons in both languages
    // are covered elsewhere.
    const LanguageScope scope(Language::English);
    PtySimulator::Options options;
    options.faults.silent = true;
    PtySimulator sim{options};
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    QTemporaryDir dir;
    const std::string missing = dir.filePath("ttyUSB9").toStdString();

    ConsoleState console;
    FakeDialogs dialogs;
    // Holds both devices, while the session is told that only the missing one was named by the
    // user.
    CSerialPort port(
        nullptr, PortDirectory({missing, sim.devicePath()}, PortDirectory::SystemPorts::Exclude));
    const auto window = testkit::buildOn(console, port, dialogs, testkit::Framing::ViewAlone);
    // Named on the command line: the missing one only; the simulator stands for a system port.
    window->session().setNamedPorts([&] { return std::vector<std::string>{missing}; });
    QTest::mouseClick(window->view().commandButton(button::kRead), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.shown.empty(); }, 5000));

    // The silent simulator did open, so the link's message is about the missing answer and not
    // about a missing port, though one of the two does not exist.
    EXPECT_EQ(dialogs.shown[0].text, shownText(linktext::kNoDeviceAnswers));
    // Three lines are expected: an opening line that is not compared, the missing device, then the
    // simulator. The size is asserted first because the indexes below rely on it.
    const QStringList lines = dialogs.shown[0].informative.split('\n');
    ASSERT_EQ(lines.size(), 3) << dialogs.shown[0].informative.toStdString();
    EXPECT_EQ(lines[1], QString::fromStdString(missing + ": no such device"));
    EXPECT_TRUE(lines[2].startsWith(QString::fromStdString(sim.devicePath())));
    EXPECT_TRUE(lines[2].contains("no answer")) << lines[2].toStdString();
}

// Network ports: the serial layer's reasons in the window's language; a reason it does not know
// (the system's own words) as it stands.
TEST(PortFailureText, NetworkReasonsInBothLanguages) {
    // Known reasons are translated with their figures kept, so "3 s" becomes "3 秒". For an unknown
    // one only the "network port" part in front changes with the language.
    const struct {
        const char* reason;
        const char* english;
        const char* chinese;
    } cases[] = {
        {"connection refused", "network port: connection refused", "网络端口：连接被拒绝"},
        {"no answer within 3 s", "network port: no answer within 3 s", "网络端口：3 秒内没有应答"},
        {"Network unreachable", "network port: Network unreachable",
         "网络端口：Network unreachable"},
    };
    for (const auto& c : cases) {
        OpenProblem problem;
        problem.kind = OpenProblem::Kind::Unreachable;
        problem.device = "tcp://room3:4001";
        problem.reason = c.reason;
        const std::vector<PortTried> ports = {{problem.device, problem, false}};
        for (const Language language : {Language::English, Language::Chinese}) {
            // A new scope on every pass, and portFailureText is called within it, because the text
            // is put together in the language of that moment.
            const LanguageScope scope(language);
            const QString text = portFailureText(ports);
            const char* expected = language == Language::English ? c.english : c.chinese;
            EXPECT_TRUE(text.endsWith(QString::fromUtf8(expected))) << text.toStdString();
            EXPECT_TRUE(text.contains("tcp://room3:4001"));
        }
    }
}

// Runs each TEST_P of the suite once per language; the plain TESTs choose their language
// themselves.
INSTANTIATE_TEST_SUITE_P(BothLanguages, LinkFailureTest,
                         ::testing::Values(Language::English, Language::Chinese));

} // namespace
} // namespace mivo

#endif
