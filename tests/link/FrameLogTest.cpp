/*
 * Checks that traffic on a link is logged without silent loss, and that whatever watches the
 * frames neither alters nor repeats them. The log tests write through a FrameLog into a temporary
 * folder, then read the file back after a flush or once the log is destroyed, since lines may
 * still be queued before that. The decorator tests lay a LoggedPort over a fake port and compare
 * both ends. The receive line tests feed characters to an RxLine and collect what its observer
 * hears.
 */
#include "link/FrameLog.h"
#include "link/LoggedPort.h"
#include "link/Replies.h"
#include "link/fakes/LinkFakes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace mivo {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, so it shows up as a wrong line count in the
// caller. The newline that ends the last line adds no empty entry.
std::vector<std::string> readLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(FrameLogLine, EscapesWhatJsonCannotHoldAndKeepsEveryByte) {
    const struct {
        std::string frame;
        const char* escaped;
    } cases[] = {
        {"(01hello)", "(01hello)"},
        {"(01$003000  2)", "(01$003000  2)"},
        {"(01hello13)\r\n", "(01hello13)\\r\\n"},
        {"a\"b\\c\td", "a\\\"b\\\\c\\td"},
        {std::string("x\0y", 3), "x\\u0000y"},
        {"\x7f\x80\xff", "\\u007f\\u0080\\u00ff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frameLogLine(2.5, "rx", c.frame),
                  std::string(R"j({"t": 2.500000, "dir": "rx", "frame": ")j") + c.escaped + "\"}");
    }
    // The time is rounded to six decimals: 1234.0000004 goes down to 1234.000000, and 0.0000016
    // below goes up to 0.000002. The prefix lengths are six characters of key plus the number: 6 +
    // 11 = 17 and 6 + 8 = 14.
    EXPECT_EQ(frameLogLine(1234.0000004, "tx", "").substr(0, 17), R"j({"t": 1234.000000)j");
    EXPECT_EQ(frameLogLine(0.0000016, "tx", "").substr(0, 14), R"j({"t": 0.000002)j");
}

class FrameLogTest : public ::testing::Test {
protected:
    // The test's name keeps tests of one run apart; clearing the folder first means line counts
    // start from nothing even if the name was used before.
    void SetUp() override {
        // A random part keeps runs of the suite in other checkouts out of this folder.
        dir = fs::temp_directory_path() /
              ("mivo-frame-log-" + std::to_string(std::random_device{}()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(FrameLogTest, AppendsLinesInOrderAndWritesAllBeforeClosing) {
    const fs::path file = dir / "link.log";
    { std::ofstream(file) << "before\n"; }
    std::string error;
    {
        auto log = FrameLog::open(file, error);
        ASSERT_NE(log, nullptr) << error;
        log->sent("(01hello)");
        log->received("(01hello13)");
        log->flush();
        EXPECT_EQ(readLines(file).size(), 3u) << "flushed line by line";
        for (int i = 0; i < 500; ++i) {
            log->sent("(01$005000" + std::to_string(100 + i % 50).substr(1) + ")");
        }
        EXPECT_FALSE(log->failure());
    } // closing writes what is still queued
    const auto lines = readLines(file);
    // One line from before the log was opened, two flushed ones and the 500 of the loop.
    ASSERT_EQ(lines.size(), 503u);
    EXPECT_EQ(lines[0], "before");
    EXPECT_NE(lines[1].find(R"j("dir": "tx", "frame": "(01hello)")j"), std::string::npos);
    EXPECT_NE(lines[2].find(R"j("dir": "rx", "frame": "(01hello13)")j"), std::string::npos);
    EXPECT_NE(lines[502].find("(01$00500049)"), std::string::npos);
}

// A peer that sends empty frames as fast as the line takes them: the log cannot hold them all.
TEST_F(FrameLogTest, LinesThatOutrunTheDiskAreLeftOutAndCounted) {
    const fs::path file = dir / "link.log";
    constexpr int kQueued = 200000;
    std::string error;
    {
        auto log = FrameLog::open(file, error);
        ASSERT_NE(log, nullptr) << error;
        for (int i = 0; i < kQueued; ++i) {
            log->received("()");
        }
    }
    long written = 0;
    long leftOut = 0;
    for (const std::string& line : readLines(file)) {
        if (const auto at = line.find(R"j("dir": "note", "frame": ")j"); at != std::string::npos) {
            // The searched text is 25 characters long, so this starts at the first character of
            // the note itself, which is the count.
            const std::string text = line.substr(at + 25);
            EXPECT_NE(text.find(" lines left out: they came faster than the log is written"),
                      std::string::npos)
                << line;
            // Reads the leading digits and stops at the blank after them; a note without a number
            // would throw and fail the test.
            leftOut += std::stol(text);
        } else {
            ++written;
        }
    }
    // Had nothing been left out, the sum below would say nothing about the notes.
    EXPECT_GT(leftOut, 0);
    EXPECT_EQ(written + leftOut, kQueued); // none lost without a word
}

TEST_F(FrameLogTest, APathThatCannotBeOpenedSaysWhy) {
    std::string error;
    EXPECT_EQ(FrameLog::open(dir, error), nullptr);
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
    EXPECT_EQ(FrameLog::open(dir / "missing" / "x.log", error), nullptr);
    EXPECT_NE(error.find("x.log"), std::string::npos) << error;
}

TEST_F(FrameLogTest, ThePortDecoratorLogsEachFrameBeforePassingItOn) {
    std::string error;
    auto log = FrameLog::open(dir / "tx.log", error);
    ASSERT_NE(log, nullptr);
    fakes::FakePort port;
    port.existing = {3};
    LoggedPort logged(port, log.get());
    EXPECT_TRUE(logged.PortExists(3));
    logged.Write("(01hello)");
    // Detaching the log must not cut the port off: the next frame still reaches the port but
    // leaves no line.
    logged.setLog(nullptr);
    logged.Write("(01bye)");
    EXPECT_EQ(port.writes, (std::vector<std::string>{"(01hello)", "(01bye)"}));
    log->flush();
    const auto lines = readLines(dir / "tx.log");
    // One line proves two things: asking whether a port exists is not logged, and neither is the
    // frame sent after the log was detached.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("(01hello)"), std::string::npos);
}

// A decorator answers as the port beneath it: a silent network port is reported with the time
// it really took, whatever watches its frames.
TEST(PortDecorators, AnswerEveryQuestionAsThePortBeneath) {
    // The fixed 7100 ms can only come from this override, so a decorator that answered with a
    // value of its own would be caught.
    struct TimedPort : fakes::FakePort {
        std::optional<std::chrono::milliseconds> sinceOpenBegan() const override {
            return std::chrono::milliseconds(7100);
        }
    } port;
    port.networked = {3};
    port.existing = {3};
    port.openable = {3};
    LoggedPort logged(port, nullptr);
    ASSERT_TRUE(logged.OpenPort(3, PortSettings{}));
    EXPECT_TRUE(logged.hasNetworkDelay());
    EXPECT_EQ(logged.sinceOpenBegan(), std::chrono::milliseconds(7100));
}

// What the receive line reports: each reply once it closes, and characters that followed it
// before the next "(" replaces them.
TEST(RxLineObserver, HearsEveryReplyAndWhatStraysAfterIt) {
    RxLine rx;
    std::vector<std::string> heard;
    rx.setObserver([&](std::string_view text) { heard.emplace_back(text); });
    // The "x" is heard when "(" replaces it, the reply when ")" closes it, and the reply again
    // with its "\r" when the next "(" arrives. The open "(01Q3" is not heard yet.
    rx.feed("x(01hello13)\r(01Q3");
    EXPECT_EQ(heard, (std::vector<std::string>{"x", "(01hello13)", "(01hello13)\r"}));
    rx.feed("76AB)");
    rx.flushObserver();
    rx.flushObserver(); // nothing new
    // Nothing strayed after "(01Q376AB)", so the "(" that replaces it causes no second report; the
    // same holds for the last "(" after the goodbye.
    rx.feed("(01bye)(");
    EXPECT_EQ(heard, (std::vector<std::string>{"x", "(01hello13)", "(01hello13)\r", "(01Q376AB)",
                                               "(01bye)"}));
    EXPECT_EQ(rx.text(), "(");
    rx.feed("01 cut");
    // A flush hands over a frame that never closed, which would otherwise go unheard.
    rx.flushObserver();
    EXPECT_EQ(heard.back(), "(01 cut");
}

// A peer that sends ")" without "(" for ever: the text stops growing at its cap, each character
// is heard at most once, and the drop is noted once.
TEST(RxLineObserver, GarbageWithoutAnOpeningIsCappedAndHeardOnce) {
    RxLine rx;
    std::size_t heardChars = 0;
    std::vector<std::string> notes;
    rx.setObserver([&](std::string_view text) {
        if (text == RxLine::kDroppedNote) {
            notes.emplace_back(text);
        } else {
            heardChars += text.size();
        }
    });
    for (int i = 0; i < 100000; ++i) {
        rx.feed(')');
    }
    EXPECT_EQ(rx.text().size(), RxLine::kMaxText);
    EXPECT_EQ(heardChars, RxLine::kMaxText);
    EXPECT_EQ(notes.size(), 1u);
    // An opening bracket starts the text afresh even at the cap, so the line recovers by itself;
    // the reply adds its 11 characters to the count.
    rx.feed("(01hello13)");
    EXPECT_EQ(rx.text(), "(01hello13)");
    EXPECT_EQ(heardChars, RxLine::kMaxText + 11);
}

TEST(FrameLog, RefusesATargetThatIsNotARegularFile) {
    const fs::path dir = fs::temp_directory_path() / "mivo-framelog-kind";
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    std::string error;
    EXPECT_EQ(FrameLog::open(dir / "folder", error), nullptr);
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
    std::error_code ec;
    // Creating a link may be refused by the system; the error code overload keeps that from
    // throwing, and the checks are then skipped.
    fs::create_symlink(dir / "absent", dir / "dangling", ec);
    if (!ec) {
        error.clear();
        EXPECT_EQ(FrameLog::open(dir / "dangling", error), nullptr);
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        // A plain open for writing would follow the link and create its target, so the refusal has
        // to come before that.
        EXPECT_FALSE(fs::exists(dir / "absent"));
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace mivo
