/*
 * Runs the eq commands of mivo-cli end to end and checks what they leave in preset files, on
 * simulated processors, in histories and in a plot. Each test starts from the same two inputs
 * written by SetUp, a default preset and a room file, and passes them to run(), whose exit status,
 * out and err are then compared. Expected images come from a second route where there is one: an
 * import into a file predicts what a port or a room should hold, and tuning::oracle recomputes the
 * error that the import reports. Exit status 1 stands for refused content and 2 for a wrong
 * command line.
 */
#include "../tuning/TuningOracle.h"
#include "CliSimulatorFixture.h"

#include "presets/PresetFile.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace mivo::cli {
namespace {

namespace fs = std::filesystem;
using tuning::oracle::Filter;

// Off the grid on purpose, seven filters of every type the bands take.
const char* const kRoomFile = "Preamp: -5.5 dB\r\n"
                              "Filter 1: ON PK Fc 47 Hz Gain -7.3 dB Q 5.2\r\n"
                              "Filter 2: ON PK Fc 98 Hz Gain 3.4 dB Q 2.2\r\n"
                              "Filter 3: ON LS Fc 70 Hz Gain 2.5 dB\r\n"
                              "Filter 4: ON PK Fc 410 Hz Gain -2.2 dB BW Oct 1.2\r\n"
                              "Filter 5: ON NO Fc 3100 Hz Q 5\r\n"
                              "Filter 6: OFF PK Fc 900 Hz Gain 2 dB Q 1\r\n"
                              "Filter 7: ON HSC Fc 9000 Hz Gain -3 dB Q 0.9\r\n";
// The same filters as numbers for the oracle: type, frequency, gain, Q, then bandwidth in octaves,
// so Filter 4 has Q 0 and 1.2 at the end. There are six entries for seven lines because Filter 6
// is OFF. Keep this list in step with kRoomFile, or the reported error is compared with the wrong
// target.
const std::vector<Filter> kRoomFilters = {{"PK", 47, -7.3, 5.2}, {"PK", 98, 3.4, 2.2},
                                          {"LS", 70, 2.5},       {"PK", 410, -2.2, 0, 1.2},
                                          {"NO", 3100, 0, 5},    {"HSC", 9000, -3, 0.9}};

// Takes the first place where the key occurs, at whatever depth of the JSON. The 4 skips the two
// quotes, the colon and the space: for "max" the number starts 7 characters after the match. A
// missing key gives -1.0, which a caller can't tell from a real -1.
double jsonNumber(const std::string& json, const std::string& key) {
    const auto at = json.find("\"" + key + "\": ");
    return at == std::string::npos ? -1.0 : std::stod(json.substr(at + key.size() + 4));
}

class CliEqTest : public CliSimulatorFixture {
protected:
    void SetUp() override {
        CliSimulatorFixture::SetUp();
        defaults.ResetToDefaults();
        // The preset file and the defaults member hold the same image, so tests can use defaults
        // as the expected value of the bytes an import must leave alone.
        ASSERT_TRUE(savePreset(dir / "in.cfg", defaults).ok());
        write("room.txt", kRoomFile);
    }
    // Binary mode keeps the line ends as given, CRLF in kRoomFile and plain LF elsewhere. The
    // temporary stream closes at the end of its statement, so the file is complete before its path
    // is handed to a command. Writing a name again replaces the file.
    std::string write(const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return path(name);
    }
    ParameterImage load(const char* name) {
        ParameterImage image;
        // A failed load marks the test as failed but still returns the image, since ASSERT can't
        // be used in a function that returns a value.
        EXPECT_TRUE(loadPreset(dir / name, image).ok());
        return image;
    }
    // The section's bytes: four per band.
    static std::vector<std::uint8_t> bandBytes(const ParameterImage& image, std::size_t first,
                                               std::size_t count) {
        std::vector<std::uint8_t> out;
        // first is a byte offset into the image while count is in bands: with four bytes per band,
        // count 1 reads first to first + 3.
        for (std::size_t i = first; i < first + layout::kBandSize * count; ++i) {
            out.push_back(image[i]);
        }
        return out;
    }

    ParameterImage defaults;
};

// The import's own error figures are not trusted: the saved preset goes through the response
// command, and the oracle compares that printed curve with the filters asked for.
TEST_F(CliEqTest, ReportedErrorIsTheFiltersAgainstTheCurveThatResponsePrints) {
    ASSERT_EQ(run({"eq", "import", path("room.txt"), "--section", "outRoomEq", "--preset",
                   path("in.cfg"), "-o", path("out.cfg"), "--json"}),
              0)
        << err.str();
    // Copied because out is used again by the response command below.
    const std::string json = out.str();
    EXPECT_NE(json.find("\"section\": \"outRoomEq\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"asked\": \"Filter 7: ON HSC Fc 9000 Hz Gain -3 dB Q 0.9\""),
              std::string::npos)
        << json;
    EXPECT_DOUBLE_EQ(jsonNumber(json, "preamp_db"), -5.5);

    ASSERT_EQ(run({"response", path("out.cfg"), "--curve", "room"}), 0) << err.str();
    // One value per row of the printed curve, placed by the index in the row's first column, which
    // must be below 122. A row that is not printed leaves 0 dB there and so shows up in the
    // comparison.
    std::vector<double> curve(122, 0.0);
    std::istringstream csv(out.str());
    std::string line;
    std::getline(csv, line);
    while (std::getline(csv, line)) {
        const int j = std::stoi(line);
        // The value wanted is in the last column, whatever number of columns stands before it.
        curve[static_cast<std::size_t>(j)] = std::stod(line.substr(line.rfind(',') + 1));
    }
    const auto truth = tuning::oracle::compare(curve, kRoomFilters);
    EXPECT_NEAR(jsonNumber(json, "max"), truth.max, 0.05);
    EXPECT_NEAR(jsonNumber(json, "rms"), truth.rms, 0.05);
    EXPECT_NEAR(jsonNumber(json, "at_hz"), truth.atHz, 0.01);
    // Everything outside the section is the preset's.
    const ParameterImage result = load("out.cfg");
    for (std::size_t at = 0; at < layout::kImageSize; ++at) {
        // Seven bands from kOutRoomEq may differ; a byte changed on either side of them means that
        // the import wrote beyond its section.
        if (at < layout::kOutRoomEq || at >= layout::kOutRoomEq + 7 * layout::kBandSize) {
            EXPECT_EQ(result[at], defaults[at]) << at;
        }
    }
}

TEST_F(CliEqTest, TextReportNamesEachBandWithWhatWasAskedAndWhatItHolds) {
    ASSERT_EQ(run({"eq", "import", path("room.txt"), "--section", "outRoomEq", "--dry-run"}), 0)
        << err.str();
    std::istringstream lines(out.str());
    std::string first;
    std::getline(lines, first);
    // rfind with position 0 can match at the start alone, so this is a "starts with" test: 0 means
    // that the first line begins with band 0 and the filter it was given.
    EXPECT_EQ(first.rfind("outRoomEq[0]\tFilter 1: ON PK Fc 47 Hz Gain -7.3 dB Q 5.2\tPeaking ", 0),
              0U)
        << out.str();
    // Six enabled filters go into seven bands, so the last band is reported with "-" in place of a
    // filter text.
    EXPECT_NE(out.str().find("outRoomEq[6]\t-\tPeaking "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\nerror\tmax "), std::string::npos);
    // The preamp line of the file is passed on to the user as information, with the note that the
    // import did not set it.
    EXPECT_NE(out.str().find("\npreamp\t-5.5 dB\tnot applied\n"), std::string::npos);
}

TEST_F(CliEqTest, ExportedTextImportsBackToTheSameFile) {
    ASSERT_EQ(run({"eq", "import", path("room.txt"), "--section", "outRoomEq", "--preset",
                   path("in.cfg"), "-o", path("a.cfg")}),
              0)
        << err.str();
    ASSERT_EQ(run({"eq", "export", path("a.cfg"), "--section", "outRoomEq", "-o", path("a.txt")}),
              0)
        << err.str();
    // Imports into in.cfg again, not into a.cfg: a band lost in the exported text would otherwise
    // keep its value from the first import and the two images would still agree.
    ASSERT_EQ(run({"eq", "import", path("a.txt"), "--section", "outRoomEq", "--preset",
                   path("in.cfg"), "-o", path("b.cfg")}),
              0)
        << err.str();
    EXPECT_EQ(load("a.cfg"), load("b.cfg"));
    // Without -o the export goes to standard output. This section was not imported to, so the text
    // comes from the bands of the default preset.
    ASSERT_EQ(run({"eq", "export", path("a.cfg"), "--section", "outBassEq"}), 0);
    EXPECT_NE(out.str().find("Filter 2: ON "), std::string::npos) << out.str();
}

TEST_F(CliEqTest, AnyEffectRecordOfAPresetTakesFiltersAndThePresetKeepsItsMode) {
    const std::string file = write("fx.txt", "Filter 1: ON PK Fc 800 Hz Gain 4 dB Q 0.32\n");
    ASSERT_EQ(run({"eq", "import", file, "--section", "fxRecord[2].eq", "--preset", path("in.cfg"),
                   "-o", path("fx.cfg")}),
              0)
        << err.str();
    const ParameterImage result = load("fx.cfg");
    // Offset of the first band of record 2: the start of the records, two whole records, then the
    // place of the bands inside a record.
    const std::size_t band = layout::kFxRecordBase + 2 * layout::kFxRecordSize + layout::fx::kEq;
    EXPECT_EQ(bandBytes(result, band, 1), (std::vector<std::uint8_t>{1, 65, 32, 1}));
    // Filling a record must not select it as the current effect.
    EXPECT_EQ(result[layout::kFxMode], defaults[layout::kFxMode]);
}

// The three cases fail at different stages: a line that can't be read, a filter type the section
// doesn't take, and one filter more than the section has bands. None may leave an output file, not
// even with the filters that were good.
TEST_F(CliEqTest, ARefusedFileWritesNothing) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1\nEQ: on\n", "line 2: \"EQ: on\""},
        {"Filter 1: ON LP Fc 100 Hz Q 0.7\n", "Filter 1 (LP)"},
        {"Filter 1: ON PK Fc 40 Hz Gain 1 dB Q 1\nFilter 2: ON PK Fc 50 Hz Gain 1 dB Q 1\n"
         "Filter 3: ON PK Fc 60 Hz Gain 1 dB Q 1\n",
         "Filter 3 does not fit"},
    };
    for (const auto& c : cases) {
        const std::string file = write("bad.txt", c.text);
        EXPECT_EQ(run({"eq", "import", file, "--section", "outBassEq", "--preset", path("in.cfg"),
                       "-o", path("never.cfg")}),
                  1);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_FALSE(fs::exists(dir / "never.cfg"));
    }
}

// Wrong command lines end with 2, before the filters are judged: room.txt has too many filters for
// musEq, yet the cases naming musEq must complain about the destination options.
TEST_F(CliEqTest, UsageErrors) {
    const struct {
        std::vector<std::string> words;
        const char* message;
    } cases[] = {
        {{"eq", "import", path("room.txt"), "--dry-run"}, "--section NAME is needed"},
        {{"eq", "import", path("room.txt"), "--section", "roomEq", "--dry-run"},
         "unknown section 'roomEq'"},
        {{"eq", "import", path("room.txt"), "--section", "musEq"}, "say where"},
        {{"eq", "import", path("room.txt"), "--section", "musEq", "--preset", path("in.cfg"),
          "--port", "/dev/null"},
         "one at a time"},
        {{"eq", "import", path("room.txt"), "--section", "musEq", "--preset", path("in.cfg")},
         "needs -o"},
        {{"eq", "tune", path("room.txt")}, "unknown eq command"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.words), 2) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

TEST_F(CliEqTest, PortGetsTheBandsLiveReadBackWithTheSettingBeforeKept) {
    startSimulator({}, defaults);
    const std::string port = sim->devicePath();
    // The same import into a file gives the expected image. This works because in.cfg and the
    // simulator both start from the defaults.
    ASSERT_EQ(run({"eq", "import", path("room.txt"), "--section", "outRoomEq", "--preset",
                   path("in.cfg"), "-o", path("expected.cfg")}),
              0)
        << err.str();
    ASSERT_EQ(run({"eq", "import", path("room.txt"), "--section", "outRoomEq", "--port", port}), 0)
        << err.str();
    EXPECT_EQ(sim->image(), load("expected.cfg"));
    // The final image alone would not show how the bands got there, so at least one frame with
    // this prefix must have arrived.
    bool bandFrame = false;
    for (const std::string& frame : sim->recentFrames()) {
        bandFrame = bandFrame || frame.rfind("(01$", 0) == 0;
    }
    EXPECT_TRUE(bandFrame);
    // The write to the port must have left two kinds of entry: the setting from before it and the
    // setting written.
    ASSERT_EQ(run({"history", "--port", port}), 0) << err.str();
    EXPECT_NE(out.str().find("\tbefore-write\t"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\twrite\t"), std::string::npos) << out.str();
}

TEST_F(CliEqTest, PortSendsNothingForARefusedFileOrADryRun) {
    startSimulator({}, defaults);
    const std::string port = sim->devicePath();
    const std::string bad = write("bad.txt", "Filter 1: ON BP Fc 100 Hz Q 2\n");
    EXPECT_EQ(run({"eq", "import", bad, "--section", "outRoomEq", "--port", port}), 1);
    // BP is refused from the file alone, so not a single frame may have gone out.
    EXPECT_TRUE(sim->recentFrames().empty());
    // Refused by what the processor holds: the effect record is not the current mode's.
    const std::string effect = write("fx.txt", "Filter 1: ON PK Fc 800 Hz Gain 4 dB Q 1\n");
    EXPECT_EQ(run({"eq", "import", effect, "--section", "fxRecord[1].eq", "--port", port}), 1);
    EXPECT_NE(err.str().find("fxMode"), std::string::npos) << err.str();
    EXPECT_EQ(run({"eq", "import", path("room.txt"), "--section", "outRoomEq", "--port", port,
                   "--dry-run", "--json"}),
              0)
        << err.str();
    EXPECT_NE(out.str().find("\"error_db\""), std::string::npos);
    EXPECT_EQ(sim->image(), defaults);
    // The two later commands may talk to the processor, so frames are allowed here, but none with
    // the prefix that carries bands.
    for (const std::string& frame : sim->recentFrames()) {
        EXPECT_NE(frame.rfind("(01$", 0), 0U) << frame;
    }
}

TEST_F(CliEqTest, VenueRoomsGetTheBandsWithTheirHistory) {
    PtySimulator::Options options;
    options.image = defaults;
    PtySimulator a(options);
    PtySimulator b(options);
    PtySimulator c(options);
    std::string error;
    // The simulators must run before the venue file is written, since it names their device paths.
    // The && stops at the first failure, so error describes that one.
    ASSERT_TRUE(a.start(&error) && b.start(&error) && c.start(&error)) << error;
    const fs::path venue = dir / "venue.toml";
    std::ofstream(venue) << "name = \"Test KTV\"\nhistory = \"history\"\n"
                         << "[rooms.A01]\nport = \"" << a.devicePath() << "\"\n"
                         << "[rooms.A02]\nport = \"" << b.devicePath() << "\"\n"
                         << "[rooms.A03]\nport = \"" << c.devicePath() << "\"\n";
    ASSERT_EQ(run({"eq", "import", path("room.txt"), "--section", "musEq", "--preset",
                   path("in.cfg"), "-o", path("expected.cfg"), "--dry-run"}),
              1); // a file of seven filters for a section of five: refused before any link
    const std::string five = write("five.txt", "Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4.09\n"
                                               "Filter 2: ON PK Fc 330 Hz Gain 2.5 dB Q 1\n");
    ASSERT_EQ(run({"eq", "import", five, "--section", "musEq", "--preset", path("in.cfg"), "-o",
                   path("expected.cfg")}),
              0)
        << err.str();
    ASSERT_EQ(run({"eq", "import", five, "--section", "musEq", "--venue", venue.string(), "--rooms",
                   "A01,A03", "--json"}),
              0)
        << err.str();
    EXPECT_EQ(a.image(), load("expected.cfg"));
    EXPECT_EQ(c.image(), load("expected.cfg"));
    // A02 is in the venue file but not in --rooms, so its processor must stay at the defaults.
    EXPECT_EQ(b.image(), defaults);
    EXPECT_NE(out.str().find("{\"room\": \"A03\", \"section\": \"musEq\""), std::string::npos)
        << out.str();
    for (const char* room : {"A01", "A03"}) {
        std::size_t kept = 0;
        for (const auto& entry : fs::directory_iterator(dir / "history" / room)) {
            // The comparison adds 1 for each file name that matches; exactly one earlier setting
            // must be kept for each room written.
            kept += entry.path().filename().string().find("before-write") != std::string::npos;
        }
        EXPECT_EQ(kept, 1U) << room;
    }
    EXPECT_FALSE(fs::exists(dir / "history" / "A02"));
}

// Tells the measurement's colour from the rest by wide ranges, so that blended edge pixels can
// count too. White (255, 255, 255) fails on green, which must be below 160, while (230, 100, 170)
// passes.
bool pink(QRgb c) {
    return qRed(c) > 190 && qGreen(c) > 50 && qGreen(c) < 160 && qBlue(c) > 120;
}

TEST_F(CliEqTest, PlotDrawsTheMeasurementAndTheDashedPrediction) {
    // A low Q makes the boost broad, so the prediction stays above the 0 dB row over many columns
    // and its dashes can be counted.
    const std::string boost = write("boost.txt", "Filter 1: ON PK Fc 1000 Hz Gain 12 dB Q 0.31\n");
    ASSERT_EQ(run({"eq", "import", boost, "--section", "outRoomEq", "--preset", path("in.cfg"),
                   "-o", path("boost.cfg")}),
              0)
        << err.str();
    const std::string flat = write("flat.txt", "* Measurement data measured by REW\n"
                                               "* Freq(Hz), SPL(dB), Phase(degrees)\n"
                                               "15.0, 84.0, 0.0\n"
                                               "22000.0, 84.0, 0.0\n");
    ASSERT_EQ(run({"plot", path("boost.cfg"), "--page", "output", "--measurement", flat, "-o",
                   path("m.png")}),
              0)
        << err.str();
    const QImage image(QString::fromStdString(path("m.png")));
    ASSERT_FALSE(image.isNull());
    // The flat measurement is one solid row at 0 dB: the row with the most pink.
    int zeroRow = 0;
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x) {
            n += pink(image.pixel(x, y)) ? 1 : 0;
        }
        // The strict comparison keeps the topmost row when several have the same count.
        if (n > most) {
            most = n;
            zeroRow = y;
        }
    }
    EXPECT_GT(most, image.width() / 2);
    // Above it the prediction (+12 dB at 1 kHz) in dashes: columns with pink and gaps between.
    const int legendBottom = 50;
    int first = -1;
    int last = -1;
    std::vector<bool> drawn(static_cast<std::size_t>(image.width()), false);
    for (int x = image.width() / 3; x < image.width(); ++x) {
        // Stops 6 rows above the solid line so that its thickness isn't taken for dashes, and
        // starts below the legend, which may show the same colour.
        for (int y = legendBottom; y < zeroRow - 6; ++y) {
            if (pink(image.pixel(x, y))) {
                drawn[static_cast<std::size_t>(x)] = true;
                first = first < 0 ? x : first;
                last = x;
            }
        }
    }
    // Must stop the test here: with no pink found, first is -1 and the count below would start
    // before the vector.
    ASSERT_GT(last - first, 100);
    // Share of drawn columns in the span. For a span of 400, more than 100 must be drawn and fewer
    // than 390, so both a few stray pixels and a solid line fail.
    const auto on = std::count(drawn.begin() + first, drawn.begin() + last, true);
    EXPECT_GT(on, (last - first) / 4);
    EXPECT_LT(on, last - first - 10) << "no gaps: the prediction is not dashed";

    const std::string bad = write("bad.txt", "* REW\n100, 80\nFilter 1: ON PK\n");
    EXPECT_EQ(run({"plot", path("boost.cfg"), "--page", "output", "--measurement", bad, "-o",
                   path("n.png")}),
              1);
    EXPECT_NE(err.str().find("line 3: \"Filter 1: ON PK\""), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(dir / "n.png"));
}

} // namespace
} // namespace mivo::cli
