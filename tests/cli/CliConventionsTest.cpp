// mivo-cli's shell conventions: per-command help, diff-like exit statuses, texts in either
// language, results on stdout and notes on stderr, presets that no page could have made.
#include "CliSimulatorFixture.h"
#include "cli/Commands.h"
#include "model/FieldTable.h"
#include "presets/PresetFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>

namespace mivo::cli {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Pins down how the command line tool behaves in a shell: help and usage errors, exit codes, texts
// in two languages, warnings, and what goes to stdout or stderr. The tests call run in this
// process and then look at out and err, which hold the output of the latest run alone, so text
// needed later is copied first. Presets are written as raw images into the fixture's folder, and
// commands that need a device talk to a simulator whose image can be inspected afterwards. Fields
// are addressed by name through offsetOf, which requires a name that the field table knows.
std::size_t offsetOf(const char* name) {
    return findField(name)->offset;
}

class CliConventionsTest : public CliSimulatorFixture {
protected:
    // A preset file is the bare bytes of the image with no header, so a byte's place in the file
    // is its field's offset. Binary mode keeps a byte of value 10 from being turned into a line
    // ending on some platforms.
    void writeImage(const char* name, const ParameterImage& image) {
        std::ofstream f(dir / name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(image.bytes().data()),
                static_cast<std::streamsize>(image.bytes().size()));
    }
    // Returns an empty string if the file cannot be opened, so a comparison with expected text
    // then fails instead of the test stopping.
    std::string fileText(const char* name) const {
        std::ifstream f(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    static ParameterImage defaults() {
        ParameterImage image;
        image.ResetToDefaults();
        return image;
    }
    // 204 bytes from a fixed seed: faders far past their scale, as a stray file holds them.
    static ParameterImage randomImage() {
        // The standard fixes the sequence of mt19937 for a given seed, so each platform gets the
        // same bytes. The low byte is taken directly because the results of the standard
        // distributions may differ between libraries.
        std::mt19937 random(20261216);
        ParameterImage image;
        for (std::size_t i = 0; i < layout::kImageSize; ++i) {
            image.set(i, static_cast<std::uint8_t>(random() & 0xff));
        }
        return image;
    }
};

TEST_F(CliConventionsTest, EveryCommandPrintsItsOwnUsageForHelp) {
    // Walks the tool's own table, so a newly added command is held to this rule without a change
    // here.
    for (const Command* c : allCommands()) {
        SCOPED_TRACE(c->name);
        // Also after other words, which are not checked then.
        for (const std::vector<std::string>& words :
             {std::vector<std::string>{c->name, "--help"},
              std::vector<std::string>{c->name, "x", "--bogus", "-h"}}) {
            // Help wins over errors: even with \"--bogus\" before \"-h\" the exit code is 0 and
            // stderr stays empty.
            EXPECT_EQ(run(words), 0);
            EXPECT_THAT(out.str(), StartsWith(std::string("usage: mivo-cli ") + c->usage + "\n"));
            EXPECT_THAT(out.str(), HasSubstr(c->summary));
            EXPECT_EQ(err.str(), "");
        }
    }
}

// A usage error ends with the usage --help prints, whether the option parser or the command
// itself finds it; nothing else is touched.
TEST_F(CliConventionsTest, EveryUsageErrorPrintsTheUsageHelpPrints) {
    // One faulty call per command, for example a diff with a single file or a get without a port.
    // The table must cover each command: one without an entry fails at the lookup below.
    const std::map<std::string, std::vector<std::string>> commandErrors = {
        {"defaults", {"defaults"}},
        {"show", {"show"}},
        {"diff", {"diff", "a.cfg"}},
        {"response", {"response", "a.cfg"}},
        {"plot", {"plot", "a.cfg", "-o", "a.png"}},
        {"read", {"read", "--port", "/dev/null"}},
        {"write", {"write", "--port", "/dev/null"}},
        {"get", {"get", "micMainLevel"}},
        {"set", {"set", "--port", "/dev/null", "micMainLevel"}},
        {"compare", {"compare", "--port", "/dev/null"}},
        {"history", {"history", "--port", "/dev/null", "--room", "A01"}},
        {"restore", {"restore", "--port", "/dev/null"}},
        {"venue", {"venue", "status"}},
        {"user", {"user", "list"}},
        {"audit", {"audit", "check", "audit.jsonl"}},
        {"eq", {"eq", "fit", "filters.txt"}},
        {"login", {"login", "mivos://venue:8480"}},
        {"logout", {"logout", "mivos://venue:8480/A01"}},
    };
    for (const Command* c : allCommands()) {
        SCOPED_TRACE(c->name);
        ASSERT_EQ(run({c->name, "--help"}), 0);
        const std::string help = out.str();
        // Takes the first line of the help with its newline. If there were no newline, npos + 1
        // would wrap to 0 and usage would be empty, which the next assertion catches.
        const std::string usage = help.substr(0, help.find('\n') + 1);
        ASSERT_THAT(usage, StartsWith(std::string("usage: mivo-cli ") + c->name));

        const auto own = commandErrors.find(c->name);
        ASSERT_NE(own, commandErrors.end()) << "no usage error for this command";
        // Three kinds of error per command: its own from the table, an option that does not exist,
        // and a language that is not offered.
        for (const std::vector<std::string>& words :
             {own->second, std::vector<std::string>{c->name, "--bogus"},
              std::vector<std::string>{c->name, "--lang", "fr"}}) {
            SCOPED_TRACE(words.back());
            EXPECT_EQ(run(words), 2);
            // Only the end is compared, since the reason for the error, different in each case,
            // stands before the usage.
            EXPECT_THAT(err.str(), EndsWith(usage));
            EXPECT_EQ(out.str(), "");
        }
    }
}

// As diff(1) and cmp(1): 0 the same, 1 different, 2 trouble; a message on stderr for trouble.
TEST_F(CliConventionsTest, DiffCompareAndVenueCheckExitAsDiffDoes) {
    ParameterImage other = defaults();
    other.set(offsetOf("micMainLevel"), 12);
    writeImage("a.cfg", defaults());
    writeImage("same.cfg", defaults());
    writeImage("other.cfg", other);
    {
        // Five bytes are no full image, so comparing this file counts as trouble (2), not as a
        // difference (1). The unnamed stream is closed at the end of the statement, which puts the
        // bytes on disk before a command reads them.
        std::ofstream(dir / "short.cfg") << "short";
        // The room's port does not exist, so checking this venue ends with 2 although its preset
        // a.cfg is there.
        std::ofstream(dir / "venue.toml")
            << "name = \"KTV\"\nhistory = \"history\"\n\n[rooms.\"A01\"]\nport = \""
            << path("no-such-tty") << "\"\npreset = \"a.cfg\"\n";
    }
    // The device holds the defaults, so comparing it with same.cfg gives 0 and with other.cfg,
    // where one field differs, gives 1.
    startSimulator({}, defaults());
    const struct {
        std::vector<std::string> words;
        int exit;
    } cases[] = {
        {{"diff", path("a.cfg"), path("same.cfg")}, 0},
        {{"diff", path("a.cfg"), path("other.cfg")}, 1},
        {{"diff", path("a.cfg"), path("missing.cfg")}, 2},
        {{"diff", path("short.cfg"), path("a.cfg")}, 2},
        {{"diff", path("a.cfg")}, 2},
        {{"compare", path("same.cfg"), "--port", sim->devicePath()}, 0},
        {{"compare", path("other.cfg"), "--port", sim->devicePath()}, 1},
        {{"compare", path("missing.cfg"), "--port", sim->devicePath()}, 2},
        {{"compare", path("a.cfg"), "--port", path("no-such-tty")}, 2},
        {{"venue", "check", path("missing.toml")}, 2},
        {{"venue", "check", path("venue.toml")}, 2},
    };
    for (const auto& c : cases) {
        const int exit = run(c.words);
        EXPECT_EQ(exit, c.exit) << c.words[0] << " " << c.words[1] << ": " << err.str();
        // Of the three results only trouble has to explain itself; what a difference writes to
        // stderr is left open.
        if (exit == 2) {
            EXPECT_NE(err.str(), "") << c.words[1];
        }
    }
}

// The texts beside the codes, in the language asked for; the console's own texts are Chinese.
TEST_F(CliConventionsTest, ShowAndDiffPrintTheTextsOfTheLanguageAskedFor) {
    ParameterImage b = defaults();
    b.set(offsetOf("fxMode"), 1);
    b.set(offsetOf("micEq[2].freq"), 69);
    writeImage("a.cfg", defaults());
    writeImage("b.cfg", b);

    ASSERT_EQ(run({"diff", path("a.cfg"), path("b.cfg"), "--lang", "en"}), 1) << err.str();
    // A row gives a number, the field's name, the code in each file and then the text for each
    // code: in the second row, code 32 reads 118.00Hz and code 69 reads 1.00KHz. Fields that are
    // equal in both files are left out.
    EXPECT_EQ(out.str(),
              "4\tfxMode\t0\t1\tWarm\tBold\n82\tmicEq[2].freq\t32\t69\t118.00Hz\t1.00KHz\n");
    ASSERT_EQ(run({"diff", path("a.cfg"), path("b.cfg"), "--lang", "zh"}), 1);
    EXPECT_THAT(out.str(), StartsWith("4\tfxMode\t0\t1\t甜美\t豪迈\n"));

    ASSERT_EQ(run({"show", path("b.cfg"), "--lang", "en"}), 0) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("1\thdrFullFunction\t0\tRestricted mode\n"));
    EXPECT_THAT(out.str(), HasSubstr("4\tfxMode\t1\tBold\n"));
    // The blank before ON belongs to the console's text, and show prints it unchanged.
    EXPECT_THAT(out.str(), HasSubstr("64\tmicNoiseGate\t1\t ON\n")) << "the same in both";
    ASSERT_EQ(run({"show", path("b.cfg"), "--lang", "zh"}), 0);
    EXPECT_THAT(out.str(), HasSubstr("1\thdrFullFunction\t0\t简易模式\n"));

    EXPECT_EQ(run({"show", path("b.cfg"), "--lang", "fr"}), 2);
    EXPECT_THAT(err.str(), HasSubstr("--lang takes en or zh"));
    EXPECT_EQ(out.str(), "");
}

// A stray 204-byte file loads, as stored files may hold such codes, with a warning that names
// the first fields and counts the rest; the results on stdout are untouched by it.
TEST_F(CliConventionsTest, APresetWithCodesOutOfRangeLoadsWithAWarning) {
    writeImage("random.cfg", randomImage());
    ASSERT_EQ(run({"show", path("random.cfg")}), 0) << err.str();
    // Kept as copies because each call of str() returns a new string; begin and end must come from
    // the same one when counting.
    const std::string shown = out.str();
    const std::string warned = err.str();
    // One row for each byte of the image, so the codes out of range neither end the listing early
    // nor drop a row.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 204);
    EXPECT_THAT(err.str(), HasSubstr("mivo-cli: warning: " + path("random.cfg") + ": "));
    // Checks the form and not the numbers: how many fields are affected, the first of them with
    // its code and range, and how many more follow. The dot does not match a newline, so the text
    // must fit on one line, which the count below confirms.
    EXPECT_TRUE(std::regex_search(err.str(), std::regex(R"(\d+ fields hold codes outside the )"
                                                        R"(range a page can set: \w+ \d+ \(0 )"
                                                        R"(to \d+\), .* and \d+ more\n$)")))
        << err.str();
    EXPECT_EQ(std::count(warned.begin(), warned.end(), '\n'), 1);

    writeImage("good.cfg", defaults());
    ASSERT_EQ(run({"show", path("good.cfg")}), 0);
    // The counterpart: a preset with all codes in range must not warn.
    EXPECT_EQ(err.str(), "");
}

// Nothing goes on the line for a refused write, not even the greeting.
TEST_F(CliConventionsTest, WriteRefusesCodesOutOfRangeUnlessForced) {
    ParameterImage stray = defaults();
    // Two fields leave their ranges, 253 where 50 is the top and 7 where 2 is. The refusal has to
    // name both with code and range, and it lists fxMode first although it is set last here.
    stray.set(offsetOf("musMainLevel"), 253);
    stray.set(offsetOf("fxMode"), 7);
    writeImage("stray.cfg", stray);
    startSimulator({}, defaults());

    EXPECT_EQ(run({"write", path("stray.cfg"), "--port", sim->devicePath()}), 1);
    EXPECT_THAT(err.str(), HasSubstr("refused: 2 fields hold codes outside the range a page can "
                                     "set: fxMode 7 (0 to 2), musMainLevel 253 (0 to 50); "
                                     "--force writes it anyway; nothing was sent"));
    EXPECT_TRUE(sim->recentFrames().empty());
    // The device's image must be as it was at the start, in addition to no frame having arrived.
    EXPECT_EQ(sim->image(), defaults());

    ASSERT_EQ(run({"write", path("stray.cfg"), "--port", sim->devicePath(), "--force"}), 0)
        << err.str();
    EXPECT_THAT(err.str(), HasSubstr("written as --force asks"));
    // With --force the codes arrive as they stand in the file; they are not cut down to 50 and 2.
    EXPECT_EQ(sim->image()[offsetOf("musMainLevel")], 253);
    EXPECT_EQ(sim->image()[offsetOf("fxMode")], 7);
}

TEST_F(CliConventionsTest, SetTakesTextsOfEitherLanguage) {
    startSimulator({}, defaults());
    // The letter case of the text does not matter: bold finds code 1, and the reply prints the
    // console's own spelling, Bold.
    ASSERT_EQ(run({"set", "--port", sim->devicePath(), "--text", "--lang", "en", "fxMode", "bold"}),
              0)
        << err.str();
    EXPECT_EQ(out.str(), "4\tfxMode\t1\tBold\n");
    ASSERT_EQ(run({"set", "--port", sim->devicePath(), "--text", "--lang", "zh", "fxMode", "激情"}),
              0)
        << err.str();
    EXPECT_EQ(out.str(), "4\tfxMode\t2\t激情\n");
    EXPECT_EQ(sim->image()[offsetOf("fxMode")], 2);

    // A field with a list of texts names them.
    EXPECT_EQ(run({"set", "--port", sim->devicePath(), "--text", "micNoiseGate", "yes"}), 1);
    // The choices are listed without the blank that show prints before ON.
    EXPECT_THAT(err.str(), HasSubstr("'yes' is not a text the console shows for micNoiseGate "
                                     "(it takes OFF, ON); nothing was sent"));
    EXPECT_EQ(run({"set", "--port", sim->devicePath(), "--text", "fxMode", "calm"}), 1);
    // With no --lang given, the list offers both languages, as a pair for each code from 0 to 2.
    EXPECT_THAT(err.str(), HasSubstr("(it takes 甜美, Warm, 豪迈, Bold, 激情, Fiery)"));
}

TEST_F(CliConventionsTest, AnUnknownFieldSuggestsTheNearestNames) {
    // The port does not exist, yet the complaint is about the field: names are checked before the
    // line is opened. A name with one letter missing gets a suggestion, while loudness is close to
    // nothing and gets a hint to the list instead.
    EXPECT_EQ(run({"get", "--port", path("no-such-tty"), "micEq[2].frq"}), 2);
    EXPECT_THAT(err.str(), HasSubstr("unknown field 'micEq[2].frq'; did you mean micEq[2].freq"));
    EXPECT_EQ(run({"get", "--port", path("no-such-tty"), "loudness"}), 2);
    EXPECT_THAT(err.str(), Not(HasSubstr("did you mean")));
    EXPECT_THAT(err.str(), HasSubstr("'mivo-cli show FILE' lists the field names"));
}

// "-o -": the preset goes to stdout, byte for byte what the file would hold; notes to stderr.
TEST_F(CliConventionsTest, ResultsGoToStdoutWithDashForTheFile) {
    ASSERT_EQ(run({"defaults", "-o", path("d.cfg")}), 0);
    ASSERT_EQ(run({"defaults", "-o", "-"}), 0) << err.str();
    // Comparing with the file written just before shows that stdout gets the same bytes, with no
    // newline or note added.
    EXPECT_EQ(out.str(), fileText("d.cfg"));
    EXPECT_EQ(err.str(), "");

    ParameterImage device = defaults();
    device.set(offsetOf("micMainLevel"), 17);
    startSimulator({}, device);
    ASSERT_EQ(run({"read", "--port", sim->devicePath(), "-o", "-"}), 0) << err.str();
    // The exact size proves that no message is mixed into the image, and it must hold before a
    // byte is picked out by offset.
    ASSERT_EQ(out.str().size(), layout::kImageSize);
    EXPECT_EQ(static_cast<std::uint8_t>(out.str()[offsetOf("micMainLevel")]), 17);
    // The dash must be taken as stdout and not as the name of a file in the current folder.
    EXPECT_FALSE(std::filesystem::exists("-"));

    ASSERT_EQ(run({"plot", path("d.cfg"), "--page", "mic", "-o", "-"}), 0) << err.str();
    // These are the first six of the eight bytes that open every PNG file, so the picture starts
    // at the first byte of stdout.
    EXPECT_THAT(out.str(), StartsWith("\x89PNG\r\n"));
}

// Runs appended to one log are told apart by a first line of their own.
TEST_F(CliConventionsTest, EachRunBeginsItsLogWithTheTimeAndTheCommandLine) {
    startSimulator({}, defaults());
    const std::string log = path("line.log");
    ASSERT_EQ(run({"get", "--port", sim->devicePath(), "--log", log, "micMainLevel"}), 0);
    // The same log file again: the second run must add to it, or the note of the first would be
    // gone.
    ASSERT_EQ(run({"get", "--port", sim->devicePath(), "--log", log, "fxMode"}), 0);
    std::vector<std::string> notes;
    std::vector<std::size_t> at;
    std::istringstream in(fileText("line.log"));
    std::size_t n = 0;
    // n counts all lines from 0, while notes and at keep only the note lines and their positions.
    // A first position of 0 therefore means that the note comes before any frame of its run.
    for (std::string line; std::getline(in, line); ++n) {
        if (line.find("\"dir\": \"note\"") != std::string::npos) {
            notes.push_back(line);
            at.push_back(n);
        }
    }
    ASSERT_EQ(notes.size(), 2u) << fileText("line.log");
    EXPECT_EQ(at[0], 0u);
    // The time is in UTC, as the Z says, with three digits of milliseconds, and the command line
    // follows it in the same entry.
    const std::regex time(R"("frame": "\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z mivo-cli get )");
    EXPECT_TRUE(std::regex_search(notes[0], time)) << notes[0];
    // The closing quote and brace right after the last word show that the command line is recorded
    // to its end.
    EXPECT_THAT(notes[0], HasSubstr(" --log " + log + " micMainLevel\"}"));
    EXPECT_THAT(notes[1], HasSubstr(" fxMode\"}"));
}

} // namespace
} // namespace mivo::cli
