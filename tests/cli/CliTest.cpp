/*
 * Runs mivo-cli commands in-process through runCli and checks their exit codes, their text and the
 * files they leave, with no processor attached. A test usually makes a preset first, with the
 * defaults command or from a ParameterImage through writeBytes, and hands its path to show, diff,
 * response or plot. Expected values are literals, ParameterImage's own defaults or formulas worked
 * out in the test. Exit code 0 means success, 1 a command that failed and 2 wrong usage, except
 * that diff returns 1 for files that differ and 2 for trouble.
 */
#include "cli/Cli.h"
#include "cli/Commands.h"
#include "model/ParameterImage.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif
#ifdef __linux__
#include "history/SnapshotStore.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace mivo::cli {
namespace {

namespace fs = std::filesystem;

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("mivo-cli-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that died before TearDown left behind; a leftover FIFO, for one, would
        // make mkfifo fail.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    int run(std::vector<std::string> words) {
        // Both streams are emptied first, so checks and outLines() see the latest command alone.
        // Text needed from an earlier command has to be taken before the next run().
        out.str("");
        err.str("");
        return runCli(words, out, err);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    // getline drops the newline and adds no empty entry after the last one, so the size is the
    // number of rows printed.
    std::vector<std::string> outLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // Replaces a file of the same name. Binary mode keeps bytes that look like newlines unchanged,
    // and the stream closes on return, so the next command reads a complete file.
    void writeBytes(const char* name, std::vector<std::uint8_t> bytes) {
        std::ofstream f(dir / name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }

    fs::path dir;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CliTest, VersionAndHelp) {
    EXPECT_EQ(run({"--version"}), 0);
    EXPECT_EQ(out.str(), std::string("mivo-cli ") + MIVO_VERSION + "\n");
    // The help is the manual page's source: every command with what it does.
    EXPECT_EQ(run({"--help"}), 0);
    // The pattern starts and ends with a newline, so usage and summary must each fill a line of
    // their own. A null summary has to stop the test first, as it cannot be appended to a string.
    for (const Command* c : allCommands()) {
        ASSERT_NE(c->summary, nullptr) << c->name;
        EXPECT_NE(out.str().find(std::string("\n  ") + c->usage + "\n      " + c->summary + "\n"),
                  std::string::npos)
            << c->name;
    }
}

TEST_F(CliTest, DefaultsWritesTheStartUpImage) {
    ASSERT_EQ(run({"defaults", "-o", path("d.cfg")}), 0) << err.str();
    std::ifstream f(dir / "d.cfg", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(f), {}};
    ParameterImage defaults;
    defaults.ResetToDefaults();
    // Must stop the test on a wrong size, because the loop below indexes up to byte 203.
    ASSERT_EQ(bytes.size(), 204u);
    for (std::size_t i = 0; i < 204; ++i) {
        // Plain char may be signed, so a byte above 127 would compare as negative without the
        // cast.
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[i]), defaults[i]) << i;
    }
}

TEST_F(CliTest, ShowListsEveryFieldWithNameCodeAndText) {
    ASSERT_EQ(run({"defaults", "-o", path("d.cfg")}), 0);
    ASSERT_EQ(run({"show", path("d.cfg"), "--lang", "zh"}), 0) << err.str();
    const auto lines = outLines();
    ASSERT_EQ(lines.size(), 204u);
    // Columns are index, name, stored code and display text, split by tabs. Code 32 in row 82
    // reads 118.00Hz, while a field without a special text repeats its code, as 56 does in row 25.
    // The space before ON belongs to the text.
    EXPECT_EQ(lines[0], "0\thdrByte0\t1\t1");
    EXPECT_EQ(lines[1], "1\thdrFullFunction\t0\t简易模式");
    EXPECT_EQ(lines[25], "25\tfxRecord[1].delay\t56\t56");
    EXPECT_EQ(lines[64], "64\tmicNoiseGate\t1\t ON");
    EXPECT_EQ(lines[82], "82\tmicEq[2].freq\t32\t118.00Hz");
    EXPECT_EQ(lines[172], "172\toutAux1Delay\t0\t0.0ms 0.0m");
    EXPECT_EQ(lines[203], "203\tmicTone[3].q\t46\t46");
}

TEST_F(CliTest, DiffListsDifferingFieldsAndExitsOneWhenTheyDiffer) {
    ASSERT_EQ(run({"defaults", "-o", path("a.cfg")}), 0);
    ASSERT_EQ(run({"defaults", "-o", path("b.cfg")}), 0);
    EXPECT_EQ(run({"diff", path("a.cfg"), path("b.cfg")}), 0);
    EXPECT_EQ(out.str(), "");

    ParameterImage image;
    image.ResetToDefaults();
    image.set(59, 12);
    image.set(200, 5);
    std::vector<std::uint8_t> bytes(image.bytes().begin(), image.bytes().end());
    writeBytes("b.cfg", bytes);
    EXPECT_EQ(run({"diff", path("a.cfg"), path("b.cfg")}), 1);
    // The first file's value comes before the second's: 39 is the default in a.cfg, 12 the edit in
    // b.cfg. Rows follow the field index, and unchanged fields print nothing.
    EXPECT_EQ(out.str(), "59\tmicMainLevel\t39\t12\t39\t12\n200\tmicTone[3].type\t3\t5\t3\t5\n");
}

TEST_F(CliTest, BadInputGivesAClearMessageAndExitCode) {
    writeBytes("short.cfg", std::vector<std::uint8_t>(100, 1));
    // An empty word list is a bare mivo-cli. The same invalid file stands on both sides of diff,
    // so equal contents must not pass for a valid comparison.
    const struct {
        std::vector<std::string> words;
        int code;
        const char* message;
    } cases[] = {
        {{}, 2, "usage"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"show"}, 2, "usage: mivo-cli show FILE"},
        {{"show", "a", "b"}, 2, "usage"},
        {{"defaults"}, 2, "usage: mivo-cli defaults -o FILE"},
        {{"defaults", "-o"}, 2, "needs a value"},
        {{"defaults", "-x", "f"}, 2, "unknown option -x"},
        {{"show", path("missing.cfg")}, 1, "No such file"},
        {{"show", path("short.cfg")}, 1, "The File is invalid...!"},
        {{"diff", path("short.cfg"), path("short.cfg")}, 2, "The File is invalid...!"},
        {{"defaults", "-o", path("no/such/dir.cfg")}, 1, "Cannot create"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.words), c.code) << err.str();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

#ifndef _WIN32
// Whatever is at a path and is not a regular file is neither replaced nor read, and nothing
// waits on a FIFO.
TEST_F(CliTest, PathsThatAreNotRegularFilesAreRefusedAtOnce) {
    // Opening a FIFO normally blocks until the other end is opened too, so a command that simply
    // opened it would hang here.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // The link's target is never created by the test. A save that followed the link would create
    // it, which the last check of this test would catch.
    fs::create_symlink(dir / "absent.cfg", dir / "dangling");
    // Making a device node usually takes privilege, so that target joins the list only if mknod
    // succeeded.
    const bool device = ::mknod(path("nulldev").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    std::vector<std::string> targets = {path("fifo"), path("dangling")};
    if (device) {
        targets.push_back(path("nulldev"));
    }
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        // symlink_status looks at the link itself; status would follow it and report the dangling
        // one as not found.
        const fs::file_type before = fs::symlink_status(target).type();
        // read and get name a port that is not meant to exist, yet the message expected is about
        // the path. The file therefore has to be checked without the port's failure getting in
        // first.
        for (const std::vector<std::string>& words :
             {std::vector<std::string>{"defaults", "-o", target},
              std::vector<std::string>{"show", target},
              std::vector<std::string>{"diff", target, target},
              std::vector<std::string>{"read", "--port", "/dev/mivo-none", "-o", target},
              std::vector<std::string>{"get", "--port", "/dev/mivo-none", "--log", target}}) {
            // diff's trouble is 2, as diff(1)'s.
            EXPECT_EQ(run(words), words[0] == "diff" ? 2 : 1) << words[0];
            // A link to nothing is, to a reader, a file that is not there.
            const bool input = words[0] == "show" || words[0] == "diff";
            const char* why =
                input && target == path("dangling") ? "No such file" : "not a regular file";
            EXPECT_NE(err.str().find(why), std::string::npos) << words[0] << ": " << err.str();
        }
        EXPECT_EQ(fs::symlink_status(target).type(), before);
    }
    EXPECT_FALSE(fs::exists(dir / "absent.cfg"));
}
#endif

// Checked against the analogue prototypes evaluated here, independently of the console's math.
TEST_F(CliTest, ResponseAgreesWithTheFilterPrototypes) {
    ParameterImage image;
    image.ResetToDefaults();
    // Music band 3: peaking +12 dB at index 69 (1015.9 Hz), Q index 46 (4.33); others flat.
    for (int b = 0; b < 5; ++b) {
        // The five bands are four bytes apart, at 114, 118, 122, 126 and 130. Band 3 at 126 is
        // cleared as well, so this loop has to run before setBandAt fills it.
        image.set(static_cast<std::size_t>(114 + 4 * b), 0);
    }
    image.setBandAt(126, EqBand{1, 69, 48, 46});
    std::vector<std::uint8_t> bytes(image.bytes().begin(), image.bytes().end());
    writeBytes("m.cfg", bytes);

    ASSERT_EQ(run({"response", path("m.cfg"), "--curve", "music"}), 0) << err.str();
    const auto lines = outLines();
    ASSERT_EQ(lines.size(), 122u);
    EXPECT_EQ(lines[0], "index,frequency_hz,db");
    // Row 0 is the header, so row j carries index j.
    for (int j = 1; j <= 121; ++j) {
        int index = 0;
        double hz = 0;
        double db = 0;
        ASSERT_EQ(
            std::sscanf(lines[static_cast<std::size_t>(j)].c_str(), "%d,%lf,%lf", &index, &hz, &db),
            3);
        EXPECT_EQ(index, j);
        // Twelve points to the octave from 20 Hz: j = 13 gives 40 Hz and j = 121 gives 20480 Hz.
        EXPECT_NEAR(hz, 20.0 * std::pow(2.0, (j - 1) / 12.0), 1e-3);
        // Frequency relative to the band's centre, so w is 1 at j = 69.
        const double w = std::pow(2.0, (j - 69) / 12.0);
        const double a = std::pow(10.0, 12.0 / 40.0);
        const double q = 4.33;
        const std::complex<double> s(0.0, w);
        // At the centre s * s + 1 vanishes and h becomes (a / q) / (1 / (a * q)) = a * a. With a =
        // 10^(12/40), about 1.995, that is about 3.98, or the full 12 dB.
        const auto h = (s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0);
        EXPECT_NEAR(db, 20.0 * std::log10(std::abs(h)), 1e-4) << j;
    }

    // Crossover with the defaults: the 80 Hz low-pass alone, -3 dB at its cut-off.
    ASSERT_EQ(run({"defaults", "-o", path("d.cfg")}), 0);
    ASSERT_EQ(run({"response", path("d.cfg"), "--curve", "crossover"}), 0) << err.str();
    // Index 25 lies 24 steps above 20 Hz, so 20 * 2^(24/12) = 80 Hz, the cut-off itself. Half the
    // power there is 10 * log10(0.5) = -3.0103 dB.
    EXPECT_EQ(outLines()[25], "25,80.0000,-3.010300");
    EXPECT_EQ(run({"response", path("d.cfg"), "--curve", "lobby"}), 2);
    EXPECT_EQ(run({"response", path("d.cfg")}), 2);
}

#ifdef __linux__
// A disk that is really full: a tiny tmpfs in a mount namespace of a child process, filled
// before the save. Where the system lets no one make one (no privilege), the test is skipped.
TEST_F(CliTest, AFullDiskIsNamedAsSuch) {
    const fs::path full = dir / "full";
    fs::create_directories(full);
    // A failed expectation in a forked child would not reach the parent's test result, so the
    // child sends its findings through this pipe and the parent judges them.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        constexpr int kNoFullDisk = 77;
        // The child gets its own mount table, and making every mount private keeps the tmpfs from
        // spreading back to the parent's. _exit then leaves without running the fixture's teardown
        // a second time.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=16k") != 0) {
            ::_exit(kNoFullDisk);
        }
        {
            // Up to 16 blocks of 4096 bytes, 64 KiB, go into a 16 KiB disk. Flushing each block
            // makes the stream fail as soon as the space is gone, which ends the loop.
            std::ofstream filler(full / "filler", std::ios::binary);
            const std::string block(4096, 'x');
            for (int i = 0; i < 16 && filler; ++i) {
                filler << block << std::flush;
            }
        }
        std::ostringstream childOut;
        std::ostringstream childErr;
        const int status =
            runCli({"defaults", "-o", (full / "d.cfg").string()}, childOut, childErr);
        ParameterImage image;
        image.ResetToDefaults();
        const SnapshotSaved saved = SnapshotStore(full).save("A01", SnapshotKind::Read, image);
        // The exit status comes first on a line of its own, then the command's error text, then
        // the snapshot's message; the parent matches them in that order.
        const std::string text = std::to_string(status) + "\n" + childErr.str() + saved.message;
        const bool sent =
            ::write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(report[1]);
    std::string text;
    char buffer[512];
    // read returns 0 once every write end is closed, so the parent had to close its own copy first
    // or this loop would never end. Draining before waitpid also keeps the child from blocking on
    // a full pipe.
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The same value as kNoFullDisk, whose scope is the child's branch.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // status 1 and the message.
    EXPECT_EQ(text.rfind("1\nmivo-cli: cannot save \"" + (full / "d.cfg").string() +
                             "\": no space left on the device\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("cannot keep a snapshot in " + (full / "A01").string() +
                        ": no space left on the device"),
              std::string::npos)
        << text;
}
#endif

TEST_F(CliTest, PlotRendersThePanelOfAPage) {
    ASSERT_EQ(run({"defaults", "-o", path("d.cfg")}), 0);
    const struct {
        const char* page;
        int width;
        QColor curve;
    } cases[] = {{"effect", 954, QColor(24, 180, 255)}, {"output", 516, QColor(0, 255, 0)}};
    for (const auto& c : cases) {
        ASSERT_EQ(run({"plot", path("d.cfg"), "--page", c.page, "-o", path("p.png")}), 0)
            << err.str();
        const QImage png(QString::fromStdString(path("p.png")));
        ASSERT_EQ(png.size(), QSize(c.width, 264)) << c.page;
        // The flat curve lies on the 0 dB row (132), antialiased over its neighbours.
        int curvePixels = 0;
        // The outer 100 columns on each side are left out. A pixel counts when its three channel
        // differences add up to less than 90; at width 954 that scans 754 columns by 5 rows and
        // needs more than 377 matches.
        for (int x = 100; x < png.width() - 100; ++x) {
            for (int y = 130; y <= 134; ++y) {
                const QColor p = png.pixelColor(x, y);
                curvePixels += std::abs(p.red() - c.curve.red()) +
                                   std::abs(p.green() - c.curve.green()) +
                                   std::abs(p.blue() - c.curve.blue()) <
                               90;
            }
        }
        const bool curveSeen = curvePixels > (png.width() - 200) / 2;
        EXPECT_TRUE(curveSeen) << c.page;
    }
    // The output page's legend names its curves in the language asked for.
    QImage legends[2];
    // Only --lang differs between the two runs. Both write p.png, so each picture is loaded before
    // the next run replaces it.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(run({"plot", path("d.cfg"), "--page", "output", "--lang", i == 0 ? "en" : "zh",
                       "-o", path("p.png")}),
                  0)
            << err.str();
        legends[i] = QImage(QString::fromStdString(path("p.png")));
    }
    EXPECT_NE(legends[0], legends[1]);
    // A page name it does not know is wrong usage, 2; a picture it cannot save is a failure, 1.
    EXPECT_EQ(run({"plot", path("d.cfg"), "--page", "lobby", "-o", path("p.png")}), 2);
    EXPECT_EQ(run({"plot", path("d.cfg"), "--page", "mic", "-o", path("no/dir/p.png")}), 1);
}

} // namespace
} // namespace mivo::cli
