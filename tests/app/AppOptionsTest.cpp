/*
 * Feeds argument lists to the command line parser and checks the outcome, the options it fills in
 * and the message it leaves. Most tests are tables whose rows hold the arguments and what should
 * come of them, with a fresh options object and message for each row. The message is the parser's
 * only explanation of an error, so the tests look for the words that tell the user what to change.
 * The last test takes options set by hand and asks whether a display can be used, given three
 * values that may be null.
 */
#include "app/AppOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mivo {
namespace {

// Qt's options have to be stepped over together with their values. If "-style" were skipped alone,
// "fusion" would be left behind as a stray argument. Of Qt's options only the platform is kept, as
// it also decides about the display.
TEST(AppOptions, ConsoleOptionsBesideQtsOwn) {
    using Args = std::vector<std::string>;
    const struct {
        Args args;
        ParseOutcome outcome;
        // Ports keep the order in which they were given. They are also compared for Help, so a
        // port named before "--help" is still recorded.
        Args ports;
        bool simulate;
        std::string platform;
    } cases[] = {
        {{}, ParseOutcome::Run, {}, false, ""},
        {{"--port", "/dev/ttyUSB0", "--port", "/dev/ttyS1", "--simulate"},
         ParseOutcome::Run,
         {"/dev/ttyUSB0", "/dev/ttyS1"},
         true,
         ""},
        // Session restore starts the program with Qt's options around its own.
        {{"-session", "1234_5", "--port", "/dev/ttyS0", "-reverse"},
         ParseOutcome::Run,
         {"/dev/ttyS0"},
         false,
         ""},
        {{"-platform", "offscreen", "-style", "fusion"}, ParseOutcome::Run, {}, false, "offscreen"},
        {{"--platform", "xcb", "-style=fusion", "-qwindowtitle", "Mivo"},
         ParseOutcome::Run,
         {},
         false,
         "xcb"},
        {{"--port", "COM3", "--help"}, ParseOutcome::Help, {"COM3"}, false, ""},
        {{"--version"}, ParseOutcome::Version, {}, false, ""},
        {{"--frobnicate"}, ParseOutcome::Error, {}, false, ""},
        {{"-platform"}, ParseOutcome::Error, {}, false, ""}, // Qt's option without its value
        {{"--port"}, ParseOutcome::Error, {}, false, ""},
        {{"--lang", "fr"}, ParseOutcome::Error, {}, false, ""},
    };
    for (const auto& c : cases) {
        AppOptions options;
        std::string message;
        // The first argument labels the row in a failure, and the empty list needs a name of its
        // own because front() has nothing to return there.
        const std::string row = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(parseAppOptions(c.args, options, message), c.outcome) << row;
        // A message is left exactly when parsing fails. Run, Help and Version must leave it empty.
        EXPECT_EQ(message.empty(), c.outcome != ParseOutcome::Error) << row << ": " << message;
        // After an error the options may be half filled, so they are not compared.
        if (c.outcome != ParseOutcome::Error) {
            EXPECT_EQ(options.ports, c.ports) << row;
            EXPECT_EQ(options.simulate, c.simulate) << row;
            EXPECT_EQ(options.qtPlatform, c.platform) << row;
        }
    }
}

// The three files arrive together in one struct. A certificate and its key only work as a pair, so
// either one alone is refused, with or without a CA file.
TEST(AppOptions, TlsFilesForTheBridges) {
    using Args = std::vector<std::string>;
    AppOptions options;
    std::string message;
    ASSERT_EQ(parseAppOptions({"--port", "rfc2217+tls://bridge:3002", "--ca", "ca.pem", "--cert",
                               "console.crt", "--key", "console.key"},
                              options, message),
              ParseOutcome::Run)
        << message;
    EXPECT_EQ(options.ports, Args{"rfc2217+tls://bridge:3002"});
    EXPECT_EQ(options.tls, (TlsFiles{"ca.pem", "console.crt", "console.key"}));

    // An empty value and an absent value are different errors: "--ca" followed by an empty string
    // names no file, while "--ca" at the end needs a value.
    const struct {
        Args args;
        const char* message;
    } refused[] = {
        {{"--cert", "console.crt"}, "a client certificate needs its key"},
        {{"--key", "console.key", "--ca", "ca.pem"}, "a key needs its client certificate"},
        {{"--ca", ""}, "--ca names no file"},
        {{"--ca"}, "--ca needs a value"},
        {{"--port", "tls://bridge"}, "tls://HOST:PORT or rfc2217+tls://HOST:PORT"},
    };
    for (const auto& c : refused) {
        AppOptions o;
        std::string m;
        EXPECT_EQ(parseAppOptions(c.args, o, m), ParseOutcome::Error) << c.args.front();
        // Looks for a part of the message, so the wording around it may change.
        EXPECT_NE(m.find(c.message), std::string::npos) << m;
    }
}

// A plain argument is taken as the preset file, wherever it stands among the options and even with
// a space in its path. There can be only one.
TEST(AppOptions, OnePresetFileToOpenAtStart) {
    using Args = std::vector<std::string>;
    const struct {
        Args args;
        ParseOutcome outcome;
        std::string preset;
    } cases[] = {
        {{"live.cfg"}, ParseOutcome::Run, "live.cfg"},
        // Qt's option values are no preset file.
        {{"-style", "fusion", "--port", "/dev/ttyS0", "/home/a/b c.cfg", "-reverse"},
         ParseOutcome::Run,
         "/home/a/b c.cfg"},
        {{"a.cfg", "b.cfg"}, ParseOutcome::Error, ""},
    };
    for (const auto& c : cases) {
        AppOptions options;
        std::string message;
        EXPECT_EQ(parseAppOptions(c.args, options, message), c.outcome) << c.args.front();
        if (c.outcome == ParseOutcome::Run) {
            EXPECT_EQ(options.presetFile, c.preset);
        } else {
            // The message names the second file, the one that was too many.
            EXPECT_NE(message.find("b.cfg"), std::string::npos) << message;
        }
    }
}

TEST(AppOptions, VenueFileToOpenAtStart) {
    AppOptions options;
    std::string message;
    EXPECT_EQ(parseAppOptions({"--venue", "ktv.toml", "--port", "COM3"}, options, message),
              ParseOutcome::Run);
    EXPECT_EQ(options.venue, "ktv.toml");
    EXPECT_EQ(options.ports, std::vector<std::string>{"COM3"});
    // The options still hold the values of the first parse, so only the outcome and the new
    // message are checked here.
    EXPECT_EQ(parseAppOptions({"--venue"}, options, message), ParseOutcome::Error);
    EXPECT_EQ(message, "--venue needs a value");
}

TEST(AppOptions, APlatformOnTheCommandLineCountsAsADisplay) {
    AppOptions none;
    AppOptions offscreen;
    offscreen.qtPlatform = "offscreen";
    // Null and the empty string count alike: neither stands for a display. Any one value that is
    // filled is enough, and so is a platform from the options with all three null.
    EXPECT_FALSE(displayAvailable(none, nullptr, nullptr, nullptr));
    EXPECT_FALSE(displayAvailable(none, "", "", ""));
    EXPECT_TRUE(displayAvailable(offscreen, nullptr, nullptr, nullptr));
    EXPECT_TRUE(displayAvailable(none, "offscreen", nullptr, nullptr));
    EXPECT_TRUE(displayAvailable(none, nullptr, ":0", nullptr));
    EXPECT_TRUE(displayAvailable(none, nullptr, nullptr, "wayland-0"));
}

} // namespace
} // namespace mivo
