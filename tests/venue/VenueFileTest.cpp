/*
 * Writes small venue files into a temporary folder, loads them with loadVenue and checks either
 * the resulting Venue or the refusal text. The fixture's parse method is the path nearly every
 * test takes: text goes to venue.toml, and the loader's result comes back with a venue or an
 * error. Refusals are mostly table-driven, and each row pins the reported line as well as the
 * reason. Host names can be resolved by a function the test supplies, which keeps made-up names
 * away from the system's resolver.
 */
#include "venue/VenueFile.h"
#include "presets/PresetFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace mivo {

// GoogleTest finds this by argument-dependent lookup when an EXPECT_EQ on TlsFiles fails, so it
// stands in mivo itself and not in the unnamed namespace below.
void PrintTo(const TlsFiles& files, std::ostream* out) {
    *out << "{ca \"" << files.ca << "\", cert \"" << files.cert << "\", key \"" << files.key
         << "\"}";
}

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder with one readable preset and one broken one; relative paths in a
// venue file are expected to resolve against this folder.
class VenueFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder name, so tests of this fixture do not share files
        // even when they run side by side.
        dir = fs::temp_directory_path() /
              ("mivo-venue-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left, since TearDown would not have run
        // then.
        fs::remove_all(dir);
        fs::create_directories(dir / "presets");
        ParameterImage image;
        image.ResetToDefaults();
        // A mark to recognise the preset by: the first test reads 9 back at offset 10 of the
        // loaded image.
        image.set(10, 9);
        ASSERT_TRUE(storeImage(dir / "presets" / "small.cfg", image).ok());
        // This file exists but does not parse, which separates the "is not a preset" refusal from
        // "cannot be read" for a path that is absent. The temporary stream closes at the end of
        // the statement, so the text is on disk before any load.
        std::ofstream(dir / "presets" / "broken.cfg") << "not a preset";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Each call overwrites venue.toml, so a test can load many texts in turn. The fixed file name
    // matters, because the refusal tests look for "venue.toml:LINE: " in the error.
    VenueLoaded parse(const std::string& text, const HostResolver& resolve = resolveHost) {
        const fs::path file = dir / "venue.toml";
        // Binary mode keeps line endings and UTF-8 bytes as the test wrote them on every platform.
        // The stream is a temporary, so it is flushed and closed before loadVenue opens the file.
        std::ofstream(file, std::ios::binary) << text;
        return loadVenue(file, resolve);
    }

    fs::path dir;
};

TEST_F(VenueFileTest, ReadsRoomsInFileOrderWithPathsBesideTheFile) {
    // Z09 comes first although it would sort after "VIP 1", so an order taken from a sorted table
    // would fail the checks below.
    const VenueLoaded loaded = parse(R"(name = "Example KTV"
history = "history"

[rooms.Z09]
port = "/dev/ttyUSB0"
preset = "presets/small.cfg"

[rooms."VIP 1"]
port = "tcp://10.0.0.21:4001"

[rooms."贵宾房"]
port = "rfc2217://10.0.0.22:4001"
preset = "presets/small.cfg"
)");
    ASSERT_TRUE(loaded.venue) << loaded.error;
    const Venue& v = *loaded.venue;
    EXPECT_EQ(v.name, "Example KTV");
    EXPECT_EQ(v.history, dir / "history");
    ASSERT_EQ(v.rooms.size(), 3u);
    EXPECT_EQ(v.rooms[0].name, "Z09");
    EXPECT_EQ(v.rooms[1].name, "VIP 1");
    EXPECT_EQ(v.rooms[2].name, "贵宾房");
    EXPECT_EQ(v.rooms[0].port, "/dev/ttyUSB0");
    EXPECT_EQ(v.rooms[0].preset, dir / "presets" / "small.cfg");
    ASSERT_TRUE(v.rooms[0].presetImage);
    EXPECT_EQ((*v.rooms[0].presetImage)[10], 9);
    EXPECT_TRUE(v.rooms[1].preset.empty());
    // A room without a preset still loads; it has an empty path and no image.
    EXPECT_FALSE(v.rooms[1].presetImage);

    std::vector<const VenueRoom*> chosen;
    std::string error;
    // The request names 贵宾房 first, yet chosen[0] is Z09: the selection follows the file's order,
    // not the order asked for.
    ASSERT_TRUE(selectRooms(v, "贵宾房,Z09", chosen, error)) << error;
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0]->name, "Z09");
    // One unknown name fails the whole selection, even though Z09 exists.
    EXPECT_FALSE(selectRooms(v, "Z09,B02", chosen, error));
    EXPECT_NE(error.find("no room 'B02'"), std::string::npos) << error;
    // An empty list selects every room. The count is 3 although the vector was used before, so a
    // selection replaces earlier contents instead of adding to them.
    ASSERT_TRUE(selectRooms(v, "", chosen, error));
    EXPECT_EQ(chosen.size(), 3u);
}

TEST_F(VenueFileTest, RefusesTheWholeFileWithTheLineAndTheReason) {
    // One byte over the limit of 255; the load at the end of this test shows that 255 itself is
    // accepted.
    const std::string longName(256, 'A');
    const struct {
        std::string text;
        int line;
        // An empty reason is found in any string, so the unclosed header row checks the line
        // number alone.
        const char* reason;
    } cases[] = {
        {"name = \"x\"\n[rooms.A01\nport = \"p\"\n", 2, ""},
        {"[rooms.A01]\npreset = \"presets/small.cfg\"\n", 1, "room 'A01' has no port"},
        {"[rooms.A01]\nport = 3\n", 2, "'port' must be a text"},
        {"[rooms.A01]\nport = \"\"\n", 2, "empty port"},
        {"[rooms.A01]\nport = \"p1\"\npreset = \"presets/none.cfg\"\n", 3, "cannot be read"},
        {"[rooms.A01]\nport = \"p1\"\npreset = \"presets/broken.cfg\"\n", 3, "is not a preset"},
        {"[rooms.A01]\nport = \"p1\"\n\n[rooms.A02]\nport = \"p1\"\n", 4,
         "'A01' and 'A02' are both on port p1"},
        {"[rooms.\"a/1\"]\nport = \"p1\"\n[rooms.\"A:1\"]\nport = \"p2\"\n", 3,
         "share one history folder"},
        // Letter case beyond ASCII does not count either.
        {"[rooms.\"Ä1\"]\nport = \"p1\"\n[rooms.\"ä1\"]\nport = \"p2\"\n", 3,
         "'Ä1' and 'ä1' would share one history folder"},
        {"[rooms.\"ДЖ\"]\nport = \"p1\"\n[rooms.\"дж\"]\nport = \"p2\"\n", 3,
         "share one history folder"},
        {"[rooms.\"" + longName + "\"]\nport = \"p1\"\n", 1,
         "too long for its history folder (256 bytes, at most 255)"},
        // A control character in a name is shown escaped.
        {"[rooms.\"\\u001b[2J\"]\npreset = \"presets/small.cfg\"\n", 1,
         "room '\\x1b[2J' has no port"},
        {"[rooms.A01]\nport = \"p1\"\nprest = \"x\"\n", 3, "unknown key 'prest'"},
        {"romos = 1\n", 1, "unknown key 'romos'"},
        {"name = \"x\"\n", 1, "no rooms"},
        {"rooms = 3\n", 1, "no rooms"},
        {"[rooms]\nA01 = \"p\"\n", 2, "must be a table"},
        {"history = \"\"\n[rooms.A01]\nport = \"p\"\n", 1, "names no folder"},
        // Inputs on which the TOML library's own checks fail (an abort, or undefined behaviour
        // in a release build, unless they are refusals).
        {"name = \"x\"\n[%rooms.A]\nport = \"p\"\n", 2, "not valid TOML"},
        {"name = \"x\"\n\n[rooms.\"\u00c41\"\u00c41]\nport = \"p\"\n", 3, "expected ']'"},
        {"[rooms.A]\nport = \"p\" \u00e9\n", 2, "expected a comment or whitespace"},
    };
    for (const auto& c : cases) {
        const VenueLoaded loaded = parse(c.text);
        EXPECT_FALSE(loaded.venue) << c.text;
        // The colon and space after the number make the match exact: ":2: " is not found in ":21:
        // ".
        const std::string where = "venue.toml:" + std::to_string(c.line) + ": ";
        EXPECT_NE(loaded.error.find(where), std::string::npos) << c.text << " -> " << loaded.error;
        EXPECT_NE(loaded.error.find(c.reason), std::string::npos)
            << c.text << " -> " << loaded.error;
    }
    // Names that differ beyond their case, and a name as long as a folder's may be, load.
    EXPECT_TRUE(parse("[rooms.\"Ä1\"]\nport = \"p1\"\n[rooms.\"Ö1\"]\nport = \"p2\"\n[rooms.\"" +
                      std::string(255, 'A') + "\"]\nport = \"p3\"\n")
                    .venue);
}

// Covers both effects of loading TLS keys: the paths are stored in the room, and tlsFilesFor then
// returns them for that room's port.
TEST_F(VenueFileTest, ATlsRoomsFilesAreBesideTheFileAndBecomeItsPortsOwn) {
    fs::create_directories(dir / "tls");
    for (const char* name : {"ca.pem", "console.crt", "console.key"}) {
        // The content is no real certificate or key, yet the load below must succeed: loading
        // needs the files to exist and does not judge what is in them.
        std::ofstream(dir / "tls" / name) << "pem";
    }
    const VenueLoaded loaded = parse(R"([rooms.A01]
port = "tls://room1-bridge:3001"
ca = "tls/ca.pem"

[rooms.A02]
port = "rfc2217+tls://room2-bridge:3002"
ca = "tls/ca.pem"
cert = "tls/console.crt"
key = "tls/console.key"

[rooms.A03]
port = "tls://room3-bridge:3001"
)");
    ASSERT_TRUE(loaded.venue) << loaded.error;
    const auto& rooms = loaded.venue->rooms;
    const std::string ca = (dir / "tls" / "ca.pem").string();
    // A ca may stand alone; cert and key are needed only as a pair, as the refusals below show.
    EXPECT_EQ(rooms[0].tls, (TlsFiles{ca, "", ""}));
    EXPECT_EQ(rooms[1].tls, (TlsFiles{ca, (dir / "tls" / "console.crt").string(),
                                      (dir / "tls" / "console.key").string()}));
    EXPECT_EQ(rooms[2].tls, TlsFiles{});
    // What each port is opened with from now on; the room without any has the defaults.
    setDefaultTlsFiles({"default-ca.pem", "", ""});
    // The defaults were set after the load, and the room's own files still win for its port. A03
    // named no files, so its port falls back to default-ca.pem.
    EXPECT_EQ(tlsFilesFor("rfc2217+tls://room2-bridge:3002"), rooms[1].tls);
    EXPECT_EQ(tlsFilesFor("tls://room3-bridge:3001").ca, "default-ca.pem");
    // The defaults outlive this test within the process, so they are emptied again for whatever
    // runs next.
    setDefaultTlsFiles({});

    const struct {
        std::string room;
        int line;
        const char* reason;
    } cases[] = {
        {"port = \"tls://b:1\"\nca = \"tls/none.pem\"\n", 3, "'ca' "},
        {"port = \"tls://b:1\"\nca = \"tls\"\n", 3, "is not a file"},
        {"port = \"tls://b:1\"\nca = \"\"\n", 3, "'ca' names no file"},
        {"port = \"tls://b:1\"\ncert = \"tls/console.crt\"\n", 3,
         "a client certificate needs its key"},
        {"port = \"tls://b:1\"\nkey = \"tls/console.key\"\n", 3,
         "a key needs its client certificate"},
        {"port = \"tcp://b:1\"\nca = \"tls/ca.pem\"\n", 3,
         "ca, cert and key are for a tls:// or rfc2217+tls:// port, not tcp://b:1"},
        {"port = \"/dev/ttyUSB0\"\nca = \"tls/ca.pem\"\n", 3, "not /dev/ttyUSB0"},
        {"port = \"tls://b:1\"\ncafile = \"tls/ca.pem\"\n", 3, "unknown key 'cafile'"},
    };
    for (const auto& c : cases) {
        const VenueLoaded refused = parse("[rooms.A01]\n" + c.room);
        EXPECT_FALSE(refused.venue) << c.room;
        const std::string where = "venue.toml:" + std::to_string(c.line) + ": room 'A01': ";
        EXPECT_NE(refused.error.find(where), std::string::npos)
            << c.room << " -> " << refused.error;
        EXPECT_NE(refused.error.find(c.reason), std::string::npos)
            << c.room << " -> " << refused.error;
    }
}

// First pins the defaults of a file with no [server] table, then a table that sets every key, and
// last a check interval of zero.
TEST_F(VenueFileTest, ReadsTheServerAndRolesTablesWithPathsBesideTheFile) {
    const VenueLoaded plain = parse("[rooms.A01]\nport = \"p1\"\n");
    ASSERT_TRUE(plain.venue) << plain.error;
    EXPECT_EQ(plain.venue->server.listenHost, "127.0.0.1");
    EXPECT_EQ(plain.venue->server.listenPort, 8480);
    EXPECT_EQ(plain.venue->server.checkEvery, std::chrono::minutes(15));
    EXPECT_TRUE(plain.venue->server.certificate.empty());

    const VenueLoaded loaded =
        parse("[server]\nlisten = \"[::]:8443\"\ncertificate = \"tls/cert.pem\"\n"
              "key = \"tls/key.pem\"\nusers = \"users.toml\"\ncheck_every = \"30s\"\n"
              "metrics_token_file = \"metrics.token\"\n"
              "[roles.staff]\nfields = { micMainLevel = [0, 40], fxMode = [0, 2] }\n"
              "[rooms.A01]\nport = \"p1\"\n");
    ASSERT_TRUE(loaded.venue) << loaded.error;
    const VenueServer& server = loaded.venue->server;
    // The brackets only separate an IPv6 address from its port: "[::]:8443" is stored as host "::"
    // and port 8443.
    EXPECT_EQ(server.listenHost, "::");
    EXPECT_EQ(server.listenPort, 8443);
    EXPECT_EQ(server.certificate, dir / "tls/cert.pem");
    EXPECT_EQ(server.key, dir / "tls/key.pem");
    EXPECT_EQ(server.users, dir / "users.toml");
    EXPECT_EQ(server.metricsTokenFile, dir / "metrics.token");
    EXPECT_EQ(server.checkEvery, std::chrono::seconds(30));
    // A role maps field names to an inclusive-looking pair written as [MIN, MAX]; [0, 40] gives
    // min 0 and max 40.
    const auto& staff = loaded.venue->roles.at("staff").fields;
    ASSERT_EQ(staff.size(), 2u);
    EXPECT_EQ(staff.at("micMainLevel").max, 40);
    EXPECT_EQ(staff.at("fxMode").min, 0);
    // A bare 0 is accepted without a unit, whereas the next test has -1 and "15 min" refused.
    EXPECT_EQ(
        parse("[server]\ncheck_every = 0\n[rooms.A01]\nport = \"p1\"\n").venue->server.checkEvery,
        std::chrono::seconds(0));
}

TEST_F(VenueFileTest, RefusesAServerOrRolesTableWithAnError) {
    const struct {
        const char* text;
        int line;
        const char* reason;
    } cases[] = {
        {"[server]\nlisten = \"8480\"\n", 2, "'listen' is HOST:PORT"},
        {"[server]\nlisten = \"0.0.0.0:70000\"\n", 2, "'listen' is HOST:PORT"},
        {"[server]\nlisten = \":::80\"\n", 2, "'listen' is HOST:PORT"},
        {"[server]\ncertificate = \"c.pem\"\n", 1, "a certificate and its key go together"},
        {"[server]\ncheck_every = \"15 min\"\n", 2, "'check_every' is"},
        {"[server]\ncheck_every = -1\n", 2, "'check_every' is"},
        {"[server]\nusers = \"\"\n", 2, "'users' names no file"},
        {"[server]\nport = 80\n", 2, "[server]: unknown key 'port'"},
        {"[roles.viewer]\nfields = { micMainLevel = [0, 4] }\n", 1, "only staff and manager"},
        {"[roles.staff]\nfields = { micMainLevl = [0, 4] }\n", 2,
         "no field 'micMainLevl' (did you mean micMainLevel"},
        {"[roles.staff]\nfields = { micMainLevel = [5, 4] }\n", 2, "[MIN, MAX] within"},
        {"[roles.staff]\nfields = { micMainLevel = [0, 400] }\n", 2, "[MIN, MAX] within"},
        {"[roles.staff]\nfields = { micMainLevel = 4 }\n", 2, "[MIN, MAX] within"},
        {"[roles.staff]\nfield = { micMainLevel = [0, 4] }\n", 1, "holds fields = {"},
    };
    for (const auto& c : cases) {
        // A valid room is added to each text so that the lack of rooms cannot be the reason for
        // the refusal. It goes at the end, which leaves the row's line numbers unchanged.
        const VenueLoaded loaded = parse(std::string(c.text) + "[rooms.A01]\nport = \"p1\"\n");
        EXPECT_FALSE(loaded.venue) << c.text;
        const std::string where = "venue.toml:" + std::to_string(c.line) + ": ";
        EXPECT_NE(loaded.error.find(where), std::string::npos) << c.text << " -> " << loaded.error;
        EXPECT_NE(loaded.error.find(c.reason), std::string::npos)
            << c.text << " -> " << loaded.error;
    }
}

// The TOML library's whitespace table has holes among the non-ASCII letters.
TEST_F(VenueFileTest, ANonAsciiLetterAfterALineEndingBackslashIsText) {
    // In a multi-line TOML string, a backslash at the end of a line swallows the newline and the
    // blanks after it. The two spaces must go, but the É that follows must stay.
    const VenueLoaded loaded = parse("name = \"\"\"Salle \\\n  \u00c9t\u00e9\"\"\"\n"
                                     "[rooms.A]\nport = \"p\"\n");
    ASSERT_TRUE(loaded.venue) << loaded.error;
    EXPECT_EQ(loaded.venue->name, "Salle \u00c9t\u00e9");
}

TEST_F(VenueFileTest, TwoRoomsOnOnePortSpelledTwoWaysAreRefused) {
    // Addresses go to the system's resolver; names are made up, and the rest resolve to nothing.
    const HostResolver resolve = [](std::string_view host) -> std::vector<std::string> {
        if (host == "Bridge" || host == "bridge") {
            return {"10.0.0.5", "fd00::5"};
        }
        // Text made only of digits, dots, colons and a to f is taken as a numeric address. The
        // system's resolver brings spellings such as 127.1 and fd00:0::5 to one form.
        if (host == "localhost" ||
            host.find_first_not_of("0123456789.:abcdef") == std::string_view::npos) {
            return resolveHost(host);
        }
        // With no addresses to compare, Unknown-Host and unknown-host can be matched only by their
        // names, regardless of case.
        return {};
    };
    const std::string devices = (dir / "dev").string();
    fs::create_directories(dir / "dev");
    // Ordinary files take the place of serial devices here, as the rows concern only how paths are
    // compared.
    std::ofstream(dir / "dev" / "ttyS9") << "";
    std::ofstream(dir / "dev" / "ttyS8") << "";
    std::error_code linked;
    // The error code overload does not throw where links cannot be created. The printer row then
    // expects no clash, through !linked, because the path leads nowhere.
    fs::create_symlink(dir / "dev" / "ttyS9", dir / "dev" / "printer", linked);

    const struct {
        std::string first;
        std::string second;
        // Whether the two spellings mean the same port. tcp and rfc2217 to one address clash, but
        // port numbers 4001 and 4002 on one host do not.
        bool shared;
    } cases[] = {
        {"tcp://10.0.0.21:4001", "TCP://10.0.0.21:4001", true},
        {"tcp://127.1:4001", "tcp://127.0.0.1:4001", true},
        {"tcp://localhost:4001", "TCP://127.0.0.1:4001", true},
        {"tcp://bridge:4001", "rfc2217://10.0.0.5:4001", true},
        {"tcp://Bridge:4001", "tcp://[fd00:0::5]:4001", true},
        {"tcp://Unknown-Host:4001", "tcp://unknown-host:4001", true},
        {"tcp://10.0.0.5:4001", "tcp://10.0.0.5:4002", false},
        {"tcp://bridge:4001", "tcp://10.0.0.6:4001", false},
#ifndef _WIN32
        {devices + "/ttyS9", devices + "//ttyS9", true},
        {devices + "/ttyS9", devices + "/../dev/ttyS9", true},
        {devices + "/ttyS9", devices + "/printer", !linked},
        {devices + "/ttyS9", devices + "/ttyS8", false},
#else
        {"COM3", "\\\\.\\com3", true},
        {"COM3", "COM13", false},
#endif
    };
    for (const auto& c : cases) {
        // Single quotes make TOML literal strings, so the backslashes of a Windows device path
        // reach the loader unchanged.
        const VenueLoaded loaded =
            parse("[rooms.A01]\nport = '" + c.first + "'\n[rooms.A02]\nport = '" + c.second + "'\n",
                  resolve);
        if (!c.shared) {
            EXPECT_TRUE(loaded.venue) << c.first << " " << c.second << ": " << loaded.error;
            continue;
        }
        EXPECT_FALSE(loaded.venue) << c.first << " " << c.second;
        EXPECT_NE(loaded.error.find("venue.toml:3: rooms 'A01' and 'A02' are both on port " +
                                    c.first + " (also written " + c.second + ")"),
                  std::string::npos)
            << loaded.error;
    }
}

TEST_F(VenueFileTest, AMissingFileIsNamed) {
    // Calls loadVenue directly, because parse would create the file first.
    const VenueLoaded loaded = loadVenue(dir / "absent.toml");
    EXPECT_FALSE(loaded.venue);
    EXPECT_NE(loaded.error.find("absent.toml"), std::string::npos) << loaded.error;
}

} // namespace
} // namespace mivo
