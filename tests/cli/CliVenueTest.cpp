/*
 * Runs the command line in-process, and once as a child process, against simulated processors on
 * pseudo-terminals, then judges it by exit status, printed report, simulator contents and the
 * snapshots left on disk. A test first adds its rooms, then has the venue file written from them,
 * then runs venue commands on that file. The fixture keeps the simulators, the shared preset image
 * and the defaults. The helpers cut single lines or blocks out of the captured output, which
 * belongs to the latest run, so checks on a run come before the next one.
 */
#include "CliSimulatorFixture.h"
#include "presets/PresetFile.h"
#include "serial/CSerialPort.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace mivo::cli {
namespace {

namespace fs = std::filesystem;

// Counts newline characters, so text after the last newline is not counted as a line.
std::ptrdiff_t lineCount(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

// A venue of rooms, each a simulator on its own pseudo-terminal, all given one preset.
class CliVenueTest : public CliSimulatorFixture {
protected:
    // The base set-up runs first because the lines below already use dir.
    void SetUp() override {
        CliSimulatorFixture::SetUp();
        preset.ResetToDefaults();
        preset.set(7, 40);   // fxRecord[0].delay
        preset.set(101, 7);  // musMainLevel
        // With a value in the extension block as well as two outside it, a write or comparison
        // that stops at the main block can be told from a full one.
        preset.set(190, 30); // micTone[0].gain, in the extension block
        fs::create_directories(dir / "presets");
        // Saved as the console saves, so that the file and `preset` agree byte for byte.
        ASSERT_TRUE(savePreset(dir / "presets" / "small.cfg", preset).ok());
        defaults.ResetToDefaults();
    }

    // The returned reference stays valid while more rooms are added: the vector may move its Room
    // entries, but each simulator stays where its unique_ptr points. A failed start is recorded as
    // a test failure without ending the test.
    PtySimulator& addRoom(const std::string& name, const ParameterImage& image,
                          SimulatorFaults faults = {}) {
        PtySimulator::Options options;
        options.faults = faults;
        options.image = image;
        rooms.push_back({name, std::make_unique<PtySimulator>(options)});
        std::string error;
        EXPECT_TRUE(rooms.back().sim->start(&error)) << error;
        return *rooms.back().sim;
    }

    // Lists the rooms added so far, so it is called after the last addRoom. `extra` lands after
    // the top-level keys and before the first room table, where it can hold further top-level keys
    // or whole tables of its own. Room names are quoted keys because some hold spaces or Chinese
    // characters. A second call overwrites the same file.
    std::string writeVenue(const std::string& extra = {}) {
        std::ostringstream text;
        text << "name = \"Test KTV\"\nhistory = \"history\"\n" << extra;
        for (const auto& room : rooms) {
            text << "\n[rooms.\"" << room.name << "\"]\nport = \"" << room.sim->devicePath()
                 << "\"\npreset = \"presets/small.cfg\"\n";
        }
        const fs::path file = dir / "venue.toml";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a command reads it.
        std::ofstream(file) << text.str();
        return file.string();
    }

    // The report's block under the table for one room: its message and field lines.
    std::string roomBlock(const std::string& name) const {
        const std::string text = out.str();
        // The heading has to start a line and end in a colon, which keeps the room's table line
        // and longer room names from matching. A room without a block gives an empty string.
        const auto at = text.find("\n" + name + ":");
        if (at == std::string::npos) {
            return {};
        }
        // The block ends before the next blank line, or at the end of the output if there is none:
        // find then gives npos, the count stays far larger than the text, and substr returns the
        // rest, final newline included.
        return text.substr(at + 1, text.find("\n\n", at + 1) - at - 1);
    }
    std::string tableLine(const std::string& name) const {
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            // Two spaces must follow the name, so that "A01" matches neither a room called "A010"
            // nor the heading "A01:" of its block.
            if (line.rfind(name + "  ", 0) == 0) {
                return line;
            }
        }
        return {};
    }
    std::size_t snapshotCount(const std::string& room) const {
        std::error_code ec;
        const fs::path folder = dir / "history" / room;
        // A room that was never kept has no folder, which counts as zero snapshots. An error from
        // the lookup gives zero as well.
        if (!fs::exists(folder, ec)) {
            return 0;
        }
        // A repeated read leaves a mark of when it was seen beside its snapshot.
        return static_cast<std::size_t>(
            std::count_if(fs::directory_iterator(folder), {}, [](const fs::directory_entry& e) {
                return e.path().extension() == ".cfg";
            }));
    }

    struct Room {
        std::string name;
        std::unique_ptr<PtySimulator> sim;
    };
    // In the order of addRoom, so rooms[0] is the first room a test added.
    std::vector<Room> rooms;
    ParameterImage preset;
    // What a room holds before a write in most write tests; `preset` starts from the same values
    // and then has offsets 7, 101 and 190 set.
    ParameterImage defaults;
};

// Two rooms hold the preset and the one between them differs at offsets 59 and 201, so a
// difference credited to the wrong room shows up. Exit status 1 means some room differs, 0 that
// all the rooms asked for match.
TEST_F(CliVenueTest, CheckFindsExactlyTheFieldsChangedInOneRoom) {
    addRoom("A01", preset);
    ParameterImage changed = preset;
    changed.set(59, 21);  // micMainLevel
    changed.set(201, 99); // micTone[3].freq
    addRoom("VIP 1", changed);
    addRoom("贵宾 2", preset);
    const std::string venue = writeVenue();

    EXPECT_EQ(run({"venue", "check", venue}), 1) << err.str();
    EXPECT_NE(tableLine("A01").find("matches"), std::string::npos) << out.str();
    EXPECT_NE(tableLine("贵宾 2").find("matches"), std::string::npos) << out.str();
    EXPECT_NE(tableLine("VIP 1").find("differs"), std::string::npos) << out.str();
    // diff's columns (offset, name, device, preset), then show's texts of both.
    const std::string block = roomBlock("VIP 1");
    // rfind with position 0 is a starts-with test: offset 59 has to be the first line under the
    // heading. The closing tab keeps a preset value such as 2 from matching 20.
    EXPECT_EQ(
        block.rfind("VIP 1:\n  59\tmicMainLevel\t21\t" + std::to_string(preset[59]) + "\t", 0), 0u)
        << out.str();
    EXPECT_NE(block.find("\n  201\tmicTone[3].freq\t99\t" + std::to_string(preset[201]) + "\t"),
              std::string::npos)
        << out.str();
    // A further differing field would add a newline and fail here, which is what makes the check
    // exact.
    EXPECT_EQ(lineCount(block), 3) << block;
    EXPECT_TRUE(roomBlock("A01").empty()) << out.str();
    // Each room's progress line, and each room read is kept.
    for (const auto& room : rooms) {
        EXPECT_NE(err.str().find(room.name + ": "), std::string::npos) << err.str();
        EXPECT_EQ(snapshotCount(room.name), 1u) << room.name;
    }

    // Only the rooms asked for; JSON names the differing fields with both texts.
    EXPECT_EQ(run({"venue", "check", venue, "--rooms", "A01,VIP 1", "--json"}), 1) << err.str();
    EXPECT_EQ(out.str().find("贵宾"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"field\": \"micMainLevel\", \"device\": 21, \"preset\": " +
                             std::to_string(preset[59])),
              std::string::npos)
        << out.str();
    // The status covers the chosen rooms alone: "VIP 1" still differs, yet asking for A01 gives 0.
    EXPECT_EQ(run({"venue", "check", venue, "--rooms", "A01"}), 0) << err.str();
}

// The fields' texts follow --lang as show's do, a hidden twin's those of the field it mirrors.
TEST_F(CliVenueTest, CheckPrintsTheTextsInTheLanguageAskedFor) {
    ParameterImage changed = preset;
    // The preset holds 0 here, so the line reads 1 against 0, Bold against Warm.
    changed.set(4, 1);  // fxMode
    changed.set(77, 3); // micEq[1].type
    addRoom("A01", changed);
    const std::string venue = writeVenue();
    const struct {
        const char* language;
        std::vector<std::string> lines;
    } cases[] = {
        {"en", {"  4\tfxMode\t1\t0\tBold\tWarm", "  77\tmicEq[1].type\t3\t1\tHi-shelf\tPeaking"}},
        {"zh", {"  4\tfxMode\t1\t0\t豪迈\t甜美", "  77\tmicEq[1].type\t3\t1\tHi-shelf\tPeaking"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run({"venue", "check", venue, "--lang", c.language}), 1) << err.str();
        for (const std::string& line : c.lines) {
            // The newline appended to the expected line makes the preset's text the last column:
            // anything printed after it fails the match.
            EXPECT_NE(roomBlock("A01").find(line + "\n"), std::string::npos) << c.language << "\n"
                                                                             << out.str();
        }
    }
    EXPECT_EQ(run({"venue", "check", venue, "--lang", "en", "--json"}), 1) << err.str();
    EXPECT_NE(out.str().find("\"deviceText\": \"Bold\", \"presetText\": \"Warm\""),
              std::string::npos)
        << out.str();
}

// Without --lang, the system's locale decides as it does for the window and the other commands.
TEST_F(CliVenueTest, CheckFollowsTheSystemLanguage) {
    ParameterImage changed = preset;
    changed.set(4, 1); // fxMode
    addRoom("A01", changed);
    const std::string venue = writeVenue();
    const struct {
        std::vector<std::pair<QString, QString>> environment;
        const char* line;
    } cases[] = {
        {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "en_US.UTF-8"}, {"LANGUAGE", "en"}},
         "  4\tfxMode\t1\t0\tBold\tWarm\n"},
        {{{"LANG", "zh_CN.UTF-8"}}, "  4\tfxMode\t1\t0\t豪迈\t甜美\n"},
        {{{"LANG", "C.UTF-8"}}, "  4\tfxMode\t1\t0\t豪迈\t甜美\n"},
    };
    // A separate process is started for each case, so the locale variables can be set for it
    // without changing those of the test program.
    for (const auto& c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Inherited values go first: LC_ALL and LC_MESSAGES take precedence over LANG, and one
        // left over from the machine would decide the language in the cases that set LANG alone.
        for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
            environment.remove(name);
        }
        for (const auto& [name, value] : c.environment) {
            environment.insert(name, value);
        }
        QProcess cli;
        cli.setProcessEnvironment(environment);
        cli.start(MIVO_CLI_PATH, {"venue", "check", QString::fromStdString(venue)});
        // A child that hangs ends the test after 60 seconds, before its exit code and output are
        // looked at.
        ASSERT_TRUE(cli.waitForFinished(60000));
        EXPECT_EQ(cli.exitCode(), 1);
        const std::string shown = cli.readAllStandardOutput().toStdString();
        // The C locale names no language, and the expected line for it is the Chinese one, so
        // Chinese is the fallback.
        EXPECT_NE(shown.find(c.line), std::string::npos)
            << c.environment.front().second.toStdString() << "\n"
            << shown;
    }
}

// A preset of the main block alone holds no tone bands of its own: check, like compare, leaves
// them out, and write finds such a room already matching.
TEST_F(CliVenueTest, APresetOfTheMainBlockIsComparedOverTheMainBlock) {
    // The room's micTone[0].gain is 30, which the shortened preset file does not carry. A
    // comparison that filled the absent block with any other value would report that field as
    // differing.
    const PtySimulator& sim1 = addRoom("A01", preset);
    const fs::path mainOnly = dir / "presets" / "main.cfg";
    std::ofstream(mainOnly, std::ios::binary)
        .write(reinterpret_cast<const char*>(preset.bytes().data()), layout::kMainBlockSize);
    // Written by hand because writeVenue gives every room small.cfg, the full preset.
    const fs::path venue = dir / "main.toml";
    std::ofstream(venue) << "history = \"history\"\n[rooms.A01]\nport = \"" << sim1.devicePath()
                         << "\"\npreset = \"presets/main.cfg\"\n";

    EXPECT_EQ(run({"compare", mainOnly.string(), "--port", sim1.devicePath()}), 0) << out.str();
    EXPECT_EQ(run({"venue", "check", venue.string()}), 0) << out.str();
    EXPECT_NE(tableLine("A01").find("matches"), std::string::npos) << out.str();
    EXPECT_EQ(run({"venue", "write", venue.string(), "--no-backup"}), 0) << out.str();
    EXPECT_NE(tableLine("A01").find("already matching"), std::string::npos) << out.str();
    EXPECT_EQ(sim1.image(), preset);
}

// One run meets every outcome: two rooms to write, one that matches already, and three that fail
// in different ways. A failing room makes the whole status 1 but must not stop the others from
// being written.
TEST_F(CliVenueTest, WriteVerifiesEveryGoodRoomAndReportsEachFaultyOne) {
    PtySimulator& good1 = addRoom("A01", defaults);
    PtySimulator& good2 = addRoom("A02", defaults);
    PtySimulator& matching = addRoom("A03", preset);
    PtySimulator& silent = addRoom("silent", defaults, {.silent = true});
    PtySimulator& dropped = addRoom("dropped", defaults, {.dropOnWrite = true});
    PtySimulator& shortBlock = addRoom("short", defaults, {.shortBlock = true});
    const std::string venue = writeVenue();

    EXPECT_EQ(run({"venue", "write", venue}), 1) << err.str();
    EXPECT_EQ(good1.image(), preset);
    EXPECT_EQ(good2.image(), preset);
    EXPECT_NE(tableLine("A01").find("written and verified"), std::string::npos) << out.str();
    EXPECT_NE(tableLine("A02").find("written and verified"), std::string::npos) << out.str();
    EXPECT_NE(tableLine("A03").find("already matching"), std::string::npos) << out.str();
    for (const char* name : {"silent", "dropped", "short"}) {
        EXPECT_NE(tableLine(name).find("failed"), std::string::npos) << name << "\n" << out.str();
    }
    // Nothing was sent to the rooms whose setting could not be read and kept first.
    EXPECT_EQ(silent.image(), defaults);
    EXPECT_EQ(shortBlock.image(), defaults);
    EXPECT_EQ(dropped.image(), defaults); // left the line as the write arrived
    EXPECT_NE(roomBlock("dropped").find("may hold a mix of the old and new setting"),
              std::string::npos)
        << out.str();
    // Before-write and write snapshots of the written rooms; the matching one only read.
    EXPECT_EQ(snapshotCount("A01"), 2u);
    EXPECT_EQ(snapshotCount("A03"), 1u);
    // The read before the write was kept; the write broke off, so no write snapshot joins it.
    EXPECT_EQ(snapshotCount("dropped"), 1u);
    EXPECT_EQ(snapshotCount("silent"), 0u);
    // The matching room's session is still closed with a bye although nothing was written.
    EXPECT_EQ(matching.recentFrames().back(), "(01bye)");

    // --force writes a matching room too; --jobs 1 takes them one at a time.
    EXPECT_EQ(run({"venue", "write", venue, "--rooms", "A03,A01", "--force", "--jobs", "1"}), 0)
        << err.str();
    EXPECT_NE(tableLine("A03").find("written and verified"), std::string::npos) << out.str();
    // One from the first run's read, then a before-write and a write snapshot: 1 + 2 = 3, although
    // all three hold the same image.
    EXPECT_EQ(snapshotCount("A03"), 3u);
}

// A history folder that cannot be made: the room fails with the reason as its message.
TEST_F(CliVenueTest, ABackupThatIsNotKeptFailsWithItsReason) {
    addRoom("A01", preset);
    const std::string venue = writeVenue();
    // A plain file where the folder belongs makes creating history/A01 fail whatever rights the
    // user running the tests has, root included.
    std::ofstream(dir / "history") << "not a folder";
    EXPECT_EQ(run({"venue", "backup", venue, "--json"}), 1) << err.str();
    const std::string reason =
        "cannot make the history folder " + (dir / "history" / "A01").string();
    EXPECT_NE(
        out.str().find("\"outcome\": \"failed\", \"message\": \"read, but not kept: " + reason),
        std::string::npos)
        << out.str();
    // The failure is told in the room's own message and not repeated in this list.
    EXPECT_NE(out.str().find("\"snapshotFailures\": []"), std::string::npos) << out.str();
    // The room already holds the preset, so --force is needed to get past "already matching" and
    // reach the step that keeps the old setting.
    EXPECT_EQ(run({"venue", "write", venue, "--force"}), 1) << err.str();
    EXPECT_NE(roomBlock("A01").find("the setting before the write could not be kept (" + reason),
              std::string::npos)
        << out.str();
    EXPECT_EQ(rooms[0].sim->recentFrames().back(), "(01bye)");
}

// Status says "no answer" only of a processor greeted in vain: a missing or busy device is
// named as such.
TEST_F(CliVenueTest, StatusNamesAMissingOrBusyDeviceInsteadOfNoAnswer) {
    addRoom("A01", preset);
    PtySimulator& held = addRoom("held", preset);
    addRoom("silent", preset, {.silent = true});
    const std::string gone = (dir / "ttyUSB9").string();
    // This room has no simulator behind it, so it goes in as extra text and not through addRoom.
    const std::string venue =
        writeVenue("\n[rooms.gone]\nport = \"" + gone + "\"\npreset = \"presets/small.cfg\"\n");
    // Holds the port open until the test ends, so the run below finds it taken. Without a
    // successful open here the room would simply answer.
    CSerialPort holder;
    ASSERT_TRUE(holder.OpenDevice(held.devicePath(), 1, PortSettings{}));

    EXPECT_EQ(run({"venue", "status", venue}), 1) << err.str();
    const struct {
        const char* room;
        const char* outcome;
        const char* named; // beneath the table; none for nothing
    } cases[] = {
        {"A01", "answers", nullptr},
        {"silent", "no answer", nullptr},
        {"held", "failed", "is in use by another program"},
        {"gone", "failed", "ttyUSB9: no such device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        EXPECT_NE(tableLine(c.room).find(c.outcome), std::string::npos) << out.str();
        if (c.named != nullptr) {
            EXPECT_NE(roomBlock(c.room).find(c.named), std::string::npos) << out.str();
        }
    }
}

// One faulty room entry stops the whole command, including the sound room A01, which must not
// receive so much as a greeting.
TEST_F(CliVenueTest, ABadVenueFileIsRefusedBeforeAnythingIsSent) {
    PtySimulator& sim1 = addRoom("A01", defaults);
    const std::string good = writeVenue();
    const std::string bad = dir.string() + "/bad.toml";
    {
        std::ifstream in(good);
        std::ofstream(bad) << in.rdbuf() << "\n[rooms.B02]\npreset = \"presets/small.cfg\"\n";
    }
    EXPECT_EQ(run({"venue", "write", bad}), 1);
    EXPECT_NE(err.str().find("bad.toml:8: room 'B02' has no port"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("nothing was sent"), std::string::npos) << err.str();
    // The same file gives 1 from write but 2 from check, where 1 already stands for a room that
    // differs.
    EXPECT_EQ(run({"venue", "check", bad}), 2);
    EXPECT_TRUE(sim1.recentFrames().empty());

    const struct {
        std::vector<std::string> words;
        const char* message;
    } usages[] = {
        {{"venue", "erase", good}, "unknown venue command 'erase'"},
        {{"venue", "check", good, "--rooms", "Z99"}, "no room 'Z99'"},
        {{"venue", "check", good, "--rooms", ""}, "--rooms names no room"},
        {{"venue", "check", good, "--jobs", "0"}, "--jobs takes"},
        {{"venue", "check", good, "--jobs", "65"}, "--jobs takes"},
        {{"venue", "check", good, "--force"}, "venue write only"},
        {{"venue", "check"}, "usage"},
    };
    // Each of these is a mistake in the command's words and gives status 2, with the venue file
    // itself being valid.
    for (const auto& u : usages) {
        EXPECT_EQ(run(u.words), 2) << u.message;
        EXPECT_NE(err.str().find(u.message), std::string::npos) << err.str();
    }
    EXPECT_TRUE(sim1.recentFrames().empty());
}

// With one job the rooms are taken in turn, so the signal finds at most one under way and A03
// still waiting. Where exactly it lands depends on the machine, so the checks accept several
// endings for A01 and make no claim about A02.
TEST_F(CliVenueTest, CtrlCLetsTheWriteUnderWayFinishAndReportsTheRoomsNotReached) {
    for (const char* name : {"A01", "A02", "A03"}) {
        addRoom(name, defaults);
    }
    const std::string venue = writeVenue();
    // Comes while the first room is being read or written: the machine may be slow.
    std::thread interrupt([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1800));
        // The run must have its own SIGINT handling in place by now, since the default action
        // would end the test program.
        std::raise(SIGINT);
    });
    const int status = run({"venue", "write", venue, "--jobs", "1"});
    // Joined before the results are judged; a std::thread destroyed while still joinable would
    // terminate the program.
    interrupt.join();
    EXPECT_EQ(status, 1);
    // The room under way when the signal came ends as it safely can, and none starts after it.
    const std::string first = tableLine("A01");
    // Either ending has to leave a whole setting in the room: the new one if the write was
    // finished, the old one if it had not begun.
    if (first.find("written and verified") != std::string::npos) {
        EXPECT_EQ(rooms[0].sim->image(), preset);
    } else if (first.find("stopped before writing") != std::string::npos) {
        EXPECT_EQ(rooms[0].sim->image(), defaults);
    } else {
        // Only a machine too loaded for the protocol's fixed waits gets here.
        EXPECT_NE(first.find("failed"), std::string::npos) << out.str();
    }
    EXPECT_NE(tableLine("A03").find("not reached"), std::string::npos) << out.str();
    EXPECT_TRUE(rooms[2].sim->recentFrames().empty());
    // The number before "of" is left open: 2 if the signal came during A01, 1 if A02 had already
    // started.
    EXPECT_NE(out.str().find(" of 3 rooms not reached"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("stopping"), std::string::npos) << err.str();
}

// The port's history is followed through a write, a restore, a write without backup, a read and a
// set, so each expected line count builds on the one before: 2, 4, 5, 5, 7.
TEST_F(CliVenueTest, RestoreBringsBackTheSettingAWriteReplaced) {
    ParameterImage before = defaults;
    before.set(59, 21);
    // One changed field lies in the main block and this one in the tone bands, so the restore has
    // to bring back both parts.
    before.set(201, 99);
    PtySimulator& sim1 = addRoom("A01", before);
    const std::string port = sim1.devicePath();
    const std::string presetFile = (dir / "presets" / "small.cfg").string();

    ASSERT_EQ(run({"write", presetFile, "--port", port}), 0) << err.str();
    ASSERT_EQ(sim1.image(), preset);
    ASSERT_EQ(run({"history", "--port", port}), 0) << err.str();
    std::istringstream lines(out.str());
    std::string newest, older;
    // The history is printed newest first, one snapshot a line, with tab-separated columns: time
    // kept, time last seen, kind, file.
    std::getline(lines, newest);
    std::getline(lines, older);
    EXPECT_NE(newest.find("\twrite\t"), std::string::npos) << out.str();
    ASSERT_NE(older.find("\tbefore-write\t"), std::string::npos) << out.str();
    // The file is the last column, so it starts after the last tab. The check above makes sure
    // this is the before-write snapshot; restoring the newest one would write the preset again.
    const std::string snapshot = older.substr(older.rfind('\t') + 1);

    ASSERT_EQ(run({"restore", snapshot, "--port", port}), 0) << err.str();
    EXPECT_EQ(sim1.image(), before);
    // The restore kept what it replaced, and what it wrote.
    ASSERT_EQ(run({"history", "--port", port}), 0);
    EXPECT_EQ(lineCount(out.str()), 4) << out.str();

    // Without a backup only the write is kept; a read keeps its image, unless the newest
    // snapshot holds it already: that one is listed as seen again.
    ASSERT_EQ(run({"write", presetFile, "--port", port, "--no-backup"}), 0) << err.str();
    ASSERT_EQ(run({"read", "--port", port, "-o", path("r.cfg")}), 0) << err.str();
    ASSERT_EQ(run({"history", "--port", port}), 0);
    // 4 + 1 for the write; the read found the image just written and added no line.
    EXPECT_EQ(lineCount(out.str()), 5) << out.str();
    std::istringstream latest(out.str());
    std::getline(latest, newest);
    EXPECT_NE(newest.find("\twrite\t"), std::string::npos) << out.str();
    // Both times are taken as equally long: the second starts after the first tab and has the
    // first one's length. They are compared for being different, not for their order.
    EXPECT_NE(newest.substr(0, newest.find('\t')),
              newest.substr(newest.find('\t') + 1, newest.find('\t')))
        << "the time it was last seen follows the time it was kept: " << newest;

    // set keeps the read it makes anyway as the before-write snapshot, then what it left.
    ASSERT_EQ(run({"set", "--port", port, "micMainLevel", "22"}), 0) << err.str();
    ASSERT_EQ(run({"history", "--port", port}), 0);
    // 5 + 2 = 7: the before-write snapshot gets a line of its own even though the newest snapshot
    // already held that image.
    EXPECT_EQ(lineCount(out.str()), 7) << out.str();
    std::istringstream afterSet(out.str());
    std::getline(afterSet, newest);
    std::getline(afterSet, older);
    EXPECT_NE(newest.find("\twrite\t"), std::string::npos) << out.str();
    EXPECT_NE(older.find("\tbefore-write\t"), std::string::npos) << out.str();
    ParameterImage kept;
    // The newest line's file is loaded back to show that it holds the value set, 22, and not the
    // one read before.
    ASSERT_TRUE(loadPreset(fs::path(newest.substr(newest.rfind('\t') + 1)), kept).ok());
    EXPECT_EQ(kept[59], 22);
}

// A room named through its venue is restored on the port given there, and its snapshots go to the
// venue's history folder. An ordinary preset file serves as the source just as a snapshot does.
TEST_F(CliVenueTest, ARoomIsRestoredOnItsPortWithItsOwnHistory) {
    ParameterImage before = defaults;
    before.set(59, 21);
    PtySimulator& sim1 = addRoom("A01", before);
    const std::string venue = writeVenue();
    const std::string presetFile = (dir / "presets" / "small.cfg").string();

    ASSERT_EQ(run({"restore", presetFile, "--room", "A01", "--venue", venue}), 0) << err.str();
    EXPECT_EQ(sim1.image(), preset);
    ASSERT_EQ(run({"history", "--room", "A01", "--venue", venue}), 0) << err.str();
    EXPECT_EQ(lineCount(out.str()), 2) << out.str();
    EXPECT_NE(out.str().find("\tbefore-write\t" + (dir / "history" / "A01").string()),
              std::string::npos)
        << out.str();
    // The same device asked for by its port shows no lines, so the two histories are kept apart.
    EXPECT_EQ(run({"history", "--port", sim1.devicePath()}), 0);
    EXPECT_TRUE(out.str().empty()) << "nothing goes into the port's history: " << out.str();

    const struct {
        std::vector<std::string> words;
        int status;
    } refused[] = {
        {{"restore", presetFile, "--room", "A01"}, 2},
        {{"restore", presetFile, "--room", "A01", "--venue", venue, "--port", "/dev/null"}, 2},
        {{"restore", presetFile, "--room", "Z9", "--venue", venue}, 2},
        {{"restore", presetFile, "--room", "A01", "--venue", path("none.toml")}, 1},
    };
    // Status 2 marks words that do not fit together or name no room of the venue; a venue file
    // that cannot be opened gives 1.
    for (const auto& c : refused) {
        EXPECT_EQ(run(c.words), c.status) << c.words.back() << "\n" << err.str();
    }
}

} // namespace
} // namespace mivo::cli
