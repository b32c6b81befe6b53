// mivo-cli's users and audit commands, run as a process of its own: the PIN comes on standard
// input as a script would give it.
#include "access/AuditChain.h"
#include "access/Secrets.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mivo {
namespace {

// Runs the command line tool as a child process and checks its user and audit commands by exit
// code, output and the files they leave. Each call goes through mivoCli, which feeds standard
// input, waits for the end and returns an Outcome; the tests then read the files back as raw
// bytes. Every test works in a temporary folder of its own, so the runs within one test share a
// users file and build on each other, while separate tests do not.
struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Starts the tool, writes the whole input, closes the channel and collects both streams after the
// exit. The checks are EXPECT because ASSERT needs a function that returns void; a failed start is
// thus recorded and the function still returns.
Outcome mivoCli(const QStringList& args, const std::string& input = {}) {
    QProcess p;
    p.start(QStringLiteral(MIVO_CLI_PATH), args);
    EXPECT_TRUE(p.waitForStarted());
    p.write(input.data(), static_cast<qint64>(input.size()));
    // Closing tells the child that no more input comes. With an empty input it meets the end at
    // once, which is how the \"no PIN\" refusal is reached.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

// Returns the bytes unchanged; a file that cannot be opened gives an empty string.
std::string readAll(const std::filesystem::path& file) {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

class CliAccessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    std::filesystem::path fsPath(const char* name) const { return path(name).toStdString(); }
    QTemporaryDir dir;
};

TEST_F(CliAccessTest, UsersAreAddedGivenNewSecretsListedAndRemovedWithoutASecretInTheClear) {
    const QString users = path("users.toml");
    Outcome r = mivoCli(
        {"user", "add", "anna", "--role", "staff", "--rooms", "A01,包厢 2", "--users", users},
        "48151\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = mivoCli({"user", "add", "ian", "--role", "installer", "--users", users}, "correct horse\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = readAll(fsPath("users.toml"));
    EXPECT_EQ(text.find("48151"), std::string::npos);
    EXPECT_EQ(text.find("correct horse"), std::string::npos);
    // find gives npos when the text is absent, and the unsigned sum of two npos wraps to the same
    // value as 2 * npos. A hit in either stream would make the sum differ, so one comparison
    // covers both.
    EXPECT_EQ(r.out.find("correct horse") + r.err.find("correct horse"), 2 * std::string::npos);

    r = mivoCli({"user", "list", "--users", users});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Columns are separated by tabs, and a user added without --rooms is listed with \"all
    // rooms\".
    EXPECT_EQ(r.out, "anna\tstaff\tA01,包厢 2\nian\tinstaller\tall rooms\n");

    const std::string before = readAll(fsPath("users.toml"));
    r = mivoCli({"user", "passwd", "anna", "--users", users}, "2342\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The secret is not readable in the file, so the test can only see that the stored text has
    // changed.
    EXPECT_NE(readAll(fsPath("users.toml")), before);

    r = mivoCli({"user", "remove", "anna", "--users", users});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(mivoCli({"user", "list", "--users", users}).out, "ian\tinstaller\tall rooms\n");
}

TEST_F(CliAccessTest, RefusalsChangeNothing) {
    const QString users = path("users.toml");
    ASSERT_EQ(
        mivoCli({"user", "add", "anna", "--role", "staff", "--users", users}, "4711\n").exitCode,
        0);
    const std::string before = readAll(fsPath("users.toml"));
    struct Case {
        QStringList args;
        std::string input;
        int exitCode;
        const char* says;
    };
    // Exit code 2 goes with a command line that is itself wrong, such as an unknown role or a
    // missing --users; 1 goes with a well-formed request that is refused, such as a PIN of three
    // digits or a name already taken.
    const Case cases[] = {
        {{"user", "add", "bob", "--role", "staff", "--users", users}, "123\n", 1, "4 digits"},
        {{"user", "add", "bob", "--role", "staff", "--users", users}, "12ab\n", 1, "4 digits"},
        {{"user", "add", "ian", "--role", "installer", "--users", users},
         "short\n",
         1,
         "10 characters"},
        {{"user", "add", "bob", "--role", "staff", "--users", users}, "", 1, "no PIN"},
        {{"user", "add", "anna", "--role", "staff", "--users", users}, "4711\n", 1, "already"},
        {{"user", "add", "bob", "--role", "boss", "--users", users}, "4711\n", 2, "--role takes"},
        {{"user", "add", "bob", "--users", users}, "4711\n", 2, "needs --role"},
        {{"user", "passwd", "nobody", "--users", users}, "4711\n", 1, "no user 'nobody'"},
        {{"user", "list"}, "", 2, "--users FILE"},
        {{"user", "rename", "anna", "--users", users}, "", 2, "unknown user action"},
    };
    for (const Case& c : cases) {
        const Outcome r = mivoCli(c.args, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Compared after each case, byte for byte, so a refusal that rewrote the file would be
        // pinned to its own command line.
        EXPECT_EQ(readAll(fsPath("users.toml")), before) << c.args.join(' ').toStdString();
    }
}

TEST_F(CliAccessTest, AuditVerifyTellsAWholeChainFromATamperedOne) {
    std::vector<std::string> lines;
    for (const char* who : {"anna", "ben", "ian", "zoe"}) {
        // Each line is made from the one before it, and the first from an empty string; this
        // dependence is what verify checks.
        lines.push_back(auditLine(lines.empty() ? std::string() : lines.back(),
                                  std::string("\"user\": \"") + who + "\", \"action\": \"login\""));
    }
    // Replaces the log for each case. With endLast false the last line gets no newline, as when
    // writing stopped in the middle of it.
    const auto write = [&](const std::vector<std::string>& ls, bool endLast = true) {
        std::ofstream f(fsPath("audit.jsonl"), std::ios::binary | std::ios::trunc);
        for (std::size_t i = 0; i < ls.size(); ++i) {
            f << ls[i] << (i + 1 < ls.size() || endLast ? "\n" : "");
        }
    };
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool endLast;
        int exitCode;
        const char* out;
        const char* err;
    };
    auto changed = lines;
    changed[1][changed[1].find("ben")] = 'B';
    auto removed = lines;
    removed.erase(removed.begin() + 2);
    auto cut = lines;
    // Only the first 20 bytes of the fourth line remain. A cut at the end is no break: the three
    // whole lines count, the exit code stays 0 and stderr mentions the cut.
    cut[3].resize(20);
    const Case cases[] = {
        {"intact", lines, true, 0, "4 entries, the chain holds\n", ""},
        {"one byte changed in an old line", changed, true, 1, "",
         "audit.jsonl:3: the chain breaks"},
        {"a line removed", removed, true, 1, "", "audit.jsonl:3: the chain breaks"},
        {"a cut last line", cut, false, 0, "3 entries, the chain holds\n",
         "audit.jsonl:4: the last line is cut short"},
    };
    for (const Case& c : cases) {
        write(c.lines, c.endLast);
        const Outcome r = mivoCli({"audit", "verify", path("audit.jsonl")});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.err;
        // An empty out in the table means that stdout is not compared for that case.
        if (*c.out != '\0') {
            EXPECT_EQ(r.out, c.out) << c.what;
        }
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << "\n" << r.err;
    }
    const Outcome missing = mivoCli({"audit", "verify", path("none.jsonl")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("none.jsonl"), std::string::npos);
}

} // namespace
} // namespace mivo
