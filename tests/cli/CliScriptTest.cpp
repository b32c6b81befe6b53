// mivo-cli get, set, compare and --log against the processor simulator over a pseudo-terminal.
#include "CliSimulatorFixture.h"
#include "cli/Cli.h"
#include "model/FieldTable.h"
#include "presets/PresetFile.h"
#include "sim/PtySimulator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace mivo::cli {
namespace {

namespace fs = std::filesystem;
using Frames = std::vector<std::string>;
using Bytes = std::vector<std::pair<const char*, int>>;

// The name must be in the field table: the result is used without a test for null.
std::size_t offsetOf(const char* name) {
    return findField(name)->offset;
}

// Starts the simulator from named field values rather than offsets, and keeps the starting image
// in device so that a test can derive a preset from it. Live frames are told from the link's own
// by exclusion, so a frame of an unexpected kind shows up as live.
class CliScriptTest : public CliSimulatorFixture {
protected:
    // Goes back to the defaults before applying the bytes, so a case inherits nothing from the one
    // before. The simulator is replaced too, and with it the list of received frames. Hides the
    // fixture's function of the same name, which does the starting.
    void startSimulator(const Bytes& bytes = {}, SimulatorFaults faults = {}) {
        device.ResetToDefaults();
        for (const auto& [name, value] : bytes) {
            device.set(offsetOf(name), static_cast<std::uint8_t>(value));
        }
        CliSimulatorFixture::startSimulator(faults, device);
    }
    // The frames that changed something live: everything but the link's own.
    Frames liveFrames() const {
        static const std::set<std::string> link = {"(01hello)", "(01Q)", "(01q1)", "(01bye)"};
        Frames live;
        for (const std::string& f : sim->recentFrames()) {
            if (!link.contains(f)) {
                live.push_back(f);
            }
        }
        return live;
    }
    // A final newline adds no empty entry, so the size equals the number of printed lines.
    std::vector<std::string> lines(const std::string& text) const {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
        return result;
    }

    ParameterImage device;
};

// Each case on a processor of its own: what the command exits with, the live frames the
// processor received, what it holds afterwards, and what the message says.
TEST_F(CliScriptTest, SetSendsWhatThePageWouldOrNothing) {
    // A case passes only if exit code, live frames, resulting bytes and message all agree. Take
    // the one that pulls the main level: from a maximum of 50, level 45 goes out, then maximum 40,
    // then level 40 again, as 45 would exceed it. The last three digits of these frames are the
    // value: 045, 040 and 040.
    const struct {
        const char* name;
        Bytes before;
        std::vector<std::string> words; // after "set --port DEVICE"
        int exit;
        // Compared whole, so an extra, missing or reordered frame fails the case.
        Frames live;
        Bytes after;
        const char* message;
        bool greeted = true; // false: refused before the line was touched
    } cases[] = {
        {"band by text",
         {},
         {"--text", "micEq[2].freq", "1k", "musEq[1].gain", "-3"},
         0,
         {"(01$008102004069024046)", "(01$008201001049018046)"},
         {{"micEq[2].freq", 69}, {"musEq[1].gain", 18}},
         ""},
        {"fixed commands",
         {},
         {"hdrPanelLock", "1", "hdrDisplayContrast", "3"},
         0,
         {"(01CD)", "(01T3)"},
         {{"hdrPanelLock", 1}, {"hdrDisplayContrast", 3}},
         ""},
        {"mode, then its record",
         {},
         {"fxMode", "2", "fxRecord[2].delay", "40"},
         0,
         {"(01$001000002)", "(01$004002040)"},
         {{"fxRecord[2].delay", 40}},
         ""},
        // Tied: the lowered maximum pulls the main level, whose frame follows, and the twin of
        // the first band is copied without a frame.
        {"lowered maximum",
         {{"micMainLevel", 39}},
         {"micMaxLevel", "20"},
         0,
         {"(01$005001020)", "(01$005000020)"},
         {{"micMaxLevel", 20}, {"micMainLevel", 20}},
         ""},
        {"lowered music maximum",
         {{"musMainLevel", 45}},
         {"musMaxLevel", "30"},
         0,
         {"(01$006001030)", "(01$006000030)"},
         {{"musMaxLevel", 30}, {"musMainLevel", 30}},
         ""},
        {"group-link twin",
         {{"micGroupLink", 1}},
         {"micEq[0].gain", "30"},
         0,
         {"(01$008100001069030046)"},
         {{"micEq[0].gain", 30}, {"micEq[1].gain", 24}},
         ""},
        {"main level pulled after it was sent goes again",
         {{"micMaxLevel", 50}},
         {"micMainLevel", "45", "micMaxLevel", "40"},
         0,
         {"(01$005000045)", "(01$005001040)", "(01$005000040)"},
         {{"micMainLevel", 40}},
         ""},
        // Refused: nothing live goes out, also for the changes before the refused one.
        {"another mode's record",
         {{"fxMode", 0}},
         {"fxRecord[2].delay", "40"},
         1,
         {},
         {},
         "current mode (fxMode) is 0"},
        {"main above maximum",
         {{"micMaxLevel", 30}},
         {"micLimiter", "3", "micMainLevel", "31"},
         1,
         {},
         {{"micLimiter", 25}},
         "may reach micMaxLevel (30) but not pass it"},
        {"bulk-only byte", {}, {"hdrByte0", "3"}, 1, {}, {}, "whole write", false},
        {"mirrored send", {}, {"fxRecord[1].toAux1", "3"}, 1, {}, {}, "copy of fxRecord[0]", false},
        {"hidden twin",
         {},
         {"micInputGainB", "3"},
         1,
         {},
         {},
         "hidden second microphone group",
         false},
        {"out of range", {}, {"micLimiter", "26"}, 1, {}, {}, "0 to 25", false},
        {"text that does not parse",
         {},
         {"--text", "micNoiseGate", "maybe"},
         1,
         {},
         {},
         "not a text the console shows",
         false},
        {"unknown field", {}, {"micNoLevel", "3"}, 2, {}, {}, "mivo-cli show", false},
        {"value missing", {}, {"micLimiter"}, 2, {}, {}, "usage", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startSimulator(c.before);
        std::vector<std::string> words = {"set", "--port", sim->devicePath()};
        words.insert(words.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(run(words), c.exit) << err.str();
        EXPECT_EQ(liveFrames(), c.live);
        // Reads the simulator's own image, not the command's output. In the refused case with
        // micLimiter 3, the byte must still be 25 although that change stood before the refused
        // one.
        for (const auto& [name, value] : c.after) {
            EXPECT_EQ(sim->image()[offsetOf(name)], value) << name;
        }
        // An empty message is found at position 0, so this holds for the successes; their silence
        // is checked below.
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        // An empty frame list means that not even the greeting went out: such a case is decided
        // from the words alone.
        EXPECT_EQ(!sim->recentFrames().empty(), c.greeted);
        if (c.exit == 0) {
            EXPECT_TRUE(err.str().empty()) << err.str();
            EXPECT_EQ(sim->recentFrames().back(), "(01bye)");
        }
    }
}

TEST_F(CliScriptTest, SetPrintsTheVerifiedFieldsAndCanSkipTheReadBack) {
    startSimulator();
    ASSERT_EQ(run({"set", "--port", sim->devicePath(), "outBassPhase", "1"}), 0) << err.str();
    EXPECT_EQ(out.str(), "178\toutBassPhase\t1\tReverse\n");
    // Greeting, the two blocks, the frame, the same read again, goodbye.
    EXPECT_EQ(sim->recentFrames(), (Frames{"(01hello)", "(01Q)", "(01q1)", "(01$007012001)",
                                           "(01hello)", "(01Q)", "(01q1)", "(01bye)"}));

    startSimulator();
    // Without the read-back the second greeting and its two block requests disappear, so eight
    // frames become five. The first read remains even so.
    ASSERT_EQ(run({"set", "--no-verify", "--port", sim->devicePath(), "outBassPhase", "1"}), 0);
    EXPECT_EQ(sim->recentFrames(),
              (Frames{"(01hello)", "(01Q)", "(01q1)", "(01$007012001)", "(01bye)"}));
}

TEST_F(CliScriptTest, GetPrintsTheNamedFieldsAsShowDoes) {
    startSimulator({{"micEq[3].freq", 70}, {"musNoiseGate", 1}});
    ASSERT_EQ(run({"get", "--port", sim->devicePath(), "musNoiseGate", "micEq[3].freq"}), 0)
        << err.str();
    // The output follows the order of the words, offset 106 before 86, and the text keeps its
    // trailing space.
    EXPECT_EQ(out.str(), "106\tmusNoiseGate\t1\tON \n86\tmicEq[3].freq\t70\t1.06KHz\n");
    EXPECT_EQ(sim->recentFrames().back(), "(01bye)");

    ASSERT_EQ(run({"get", "--port", sim->devicePath()}), 0);
    EXPECT_EQ(lines(out.str()).size(), 204u);

    // The simulator still holds the frames of the two runs above, so the count is compared instead
    // of expecting an empty list.
    const std::size_t frames = sim->recentFrames().size();
    EXPECT_EQ(run({"get", "--port", sim->devicePath(), "micEq[9].freq"}), 2);
    EXPECT_NE(err.str().find("mivo-cli show"), std::string::npos);
    EXPECT_EQ(sim->recentFrames().size(), frames) << "a usage error touches nothing";
}

TEST_F(CliScriptTest, WithoutTheExtensionBlockToneFieldsAreNeitherShownNorSet) {
    startSimulator({}, {.noExtension = true});
    ASSERT_EQ(run({"get", "--port", sim->devicePath()}), 0);
    // The 16 tone fields drop out of the full list: 204 - 16 = 188.
    EXPECT_EQ(lines(out.str()).size(), 188u);
    EXPECT_NE(err.str().find("no extension block"), std::string::npos);
    EXPECT_EQ(run({"get", "--port", sim->devicePath(), "micTone[1].freq"}), 1);

    EXPECT_EQ(run({"set", "--port", sim->devicePath(), "micTone[1].freq", "40"}), 1);
    EXPECT_NE(err.str().find("other values of the band are unknown"), std::string::npos);
    // The frame list spans all three runs on this simulator; their greetings and block requests
    // are filtered out, and nothing else may remain.
    EXPECT_TRUE(liveFrames().empty());
}

TEST_F(CliScriptTest, CompareListsWhereTheProcessorDiffersFromThePreset) {
    startSimulator({{"musMainLevel", 12}, {"micTone[0].freq", 3}});
    ParameterImage preset = device;
    ASSERT_TRUE(savePreset(path("same.cfg"), preset).ok());
    ASSERT_EQ(run({"compare", path("same.cfg"), "--port", sim->devicePath()}), 0) << err.str();
    EXPECT_EQ(out.str(), "");

    // The preset changes while the processor keeps 12 and 3. Each output line gives the preset's
    // value first, here 30 and then 12, followed by both texts in the same order.
    preset.set(offsetOf("musMainLevel"), 30);
    preset.set(offsetOf("micTone[0].freq"), 1);
    ASSERT_TRUE(savePreset(path("other.cfg"), preset).ok());
    EXPECT_EQ(run({"compare", path("other.cfg"), "--port", sim->devicePath()}), 1);
    EXPECT_EQ(out.str(), "101\tmusMainLevel\t30\t12\t30\t12\n"
                         "189\tmicTone[0].freq\t1\t3\t20.00Hz\t22.40Hz\n");

    // Exit 1 is taken by a difference found, so a preset that cannot be read gives 2.
    EXPECT_EQ(run({"compare", path("missing.cfg"), "--port", sim->devicePath()}), 2);
}

// One JSON line per frame in either direction, in the order they passed, with a time that never
// runs backwards; replies as the console assembled them.
TEST_F(CliScriptTest, TheLogOfAReadHoldsEveryFrameBothWays) {
    // This first run is meant to fail and leave its frames in the log; the second, against a
    // simulator without the fault, must add to the same file.
    startSimulator({}, {.extraChar = true});
    const std::string log = path("link.log");
    { std::ofstream(log) << "earlier line\n"; }
    ASSERT_EQ(run({"get", "--port", sim->devicePath(), "--log", log, "fxMode"}), 1)
        << "a carriage return after each reply fails the greeting test";

    startSimulator();
    ASSERT_EQ(run({"read", "--port", sim->devicePath(), "-o", path("r.cfg"), "--log", log}), 0);
    std::ifstream in(log);
    std::vector<std::string> text;
    for (std::string line; std::getline(in, line);) {
        // Each run's first line notes its time and command line (tested with the conventions).
        if (line.find(R"("dir": "note")") == std::string::npos) {
            text.push_back(line);
        }
    }
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text[0], "earlier line") << "appended";
    // Compared from "dir" on, since the time before it varies.
    EXPECT_EQ(text[1].substr(text[1].find("\"dir\"")), R"j("dir": "tx", "frame": "(01hello)"})j");
    EXPECT_EQ(text[2].substr(text[2].find("\"dir\"")), R"j("dir": "rx", "frame": "(01hello13)"})j");
    // The raw string holds a backslash and an r, the JSON escape, not a carriage return.
    EXPECT_NE(text[3].find(R"j("frame": "(01hello13)\r"})j"), std::string::npos)
        << "the stray carriage return is logged with the reply it followed";

    const std::regex shape(R"re(\{"t": (\d+\.\d{6}), "dir": "(tx|rx)", "frame": "(.*)"\})re");
    std::vector<std::pair<std::string, std::string>> second; // the read's direction and frame
    double last = 0;
    // Starts at 1 because entry 0 is the earlier line, which does not have the shape.
    for (std::size_t i = 1; i < text.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text[i], m, shape)) << text[i];
        const double t = std::stod(m[1]);
        // Each greeting sent empties the record, so after the loop it holds what followed the last
        // one, the read's. The lower bound for the time drops to 0 with it, since the second run's
        // times need not continue the first's.
        if (m[3] == "(01hello)" && m[2] == "tx") {
            second.clear(); // the second run starts here
            last = 0;
        }
        EXPECT_GE(t, last) << text[i];
        last = t;
        second.emplace_back(m[2], m[3]);
    }
    // Three requests with their replies make six, and the goodbye, with no reply logged, makes
    // seven.
    ASSERT_EQ(second.size(), 7u);
    EXPECT_EQ(second[0], (std::pair<std::string, std::string>{"tx", "(01hello)"}));
    EXPECT_EQ(second[1], (std::pair<std::string, std::string>{"rx", "(01hello13)"}));
    EXPECT_EQ(second[2], (std::pair<std::string, std::string>{"tx", "(01Q)"}));
    EXPECT_EQ(second[3].first, "rx");
    EXPECT_EQ(second[3].second.substr(0, 7), "(01Q376");
    // Seven characters of header, 376 hex digits for 188 bytes and the closing bracket: 7 + 376 +
    // 1 = 384.
    EXPECT_EQ(second[3].second.size(), 384u);
    EXPECT_EQ(second[4], (std::pair<std::string, std::string>{"tx", "(01q1)"}));
    // Here the length is 032, two digits for each of the 16 extension bytes.
    EXPECT_EQ(second[5].second.substr(0, 8), "(01q1032");
    EXPECT_EQ(second[6], (std::pair<std::string, std::string>{"tx", "(01bye)"}));
}

TEST_F(CliScriptTest, ALogThatCannotBeOpenedStopsTheCommandBeforeTheLine) {
    startSimulator();
    // One log path is a folder and the other lies in a folder that does not exist, so neither can
    // be opened for writing.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"get", "--port", sim->devicePath(), "--log", dir.string()},
          std::vector<std::string>{"set", "--port", sim->devicePath(), "--log",
                                   path("no/such/folder/x.log"), "micLimiter", "3"}}) {
        EXPECT_EQ(run(words), 1) << words[0];
        EXPECT_NE(err.str().find("log"), std::string::npos) << err.str();
        EXPECT_TRUE(sim->recentFrames().empty()) << words[0];
    }
}

} // namespace
} // namespace mivo::cli
