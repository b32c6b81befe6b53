// mivo-cli over tls:// and rfc2217+tls:// through the real ser2net with its ssl accepter in
// front of the simulator's pseudo-terminal: the bridge's certificate checked, a client
// certificate for a bridge that requires one.
#include "CliSimulatorFixture.h"
#include "Ser2netBridge.h"
#include "TestCertificates.h"
#include "cli/LinkSupport.h"
#include "link/TlsFiles.h"
#include "presets/PresetFile.h"
#include "serial/CSerialPort.h"

#include <QCoreApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace mivo::cli {
namespace {

namespace fs = std::filesystem;
using test::Ser2netBridge;
using test::Ser2netTls;
using Accepter = Ser2netBridge::Accepter;
using ::testing::HasSubstr;

// Puts ser2net between the simulator and the commands under test, with fresh certificates in the
// test's folder. A test calls startBridge, takes the address from bridge->url and wraps its
// command words in withCa and, where needed, withClient.
class CliTlsNetworkTest : public CliSimulatorFixture {
protected:
    // The base goes first because it creates dir, where the certificates are made. A skip here
    // keeps the test body from running, though TearDown still runs.
    void SetUp() override {
        CliSimulatorFixture::SetUp();
        if (!Ser2netBridge::available()) {
            GTEST_SKIP() << "ser2net is not installed (scripts/deps installs it)";
        }
        ASSERT_TRUE(certificates.make(dir / "tls")) << "openssl req failed";
        // Edited away from the defaults, so that a read which merely returned a default image
        // would not match: field 59 is 39 by default and 21 here.
        device.ResetToDefaults();
        device.set(59, 21);  // micMainLevel
        device.set(201, 99); // micTone[3].freq, in the extension block
    }
    void TearDown() override {
        setDefaultTlsFiles({}); // runCli keeps the last command's files for the process
        CliSimulatorFixture::TearDown();
    }
    // The simulator has to be up first, as the bridge is given its device path. An empty authDir
    // means that no client certificate is asked for.
    void startBridge(Accepter accepter, bool clientCertificate = false) {
        startSimulator({}, device);
        Ser2netTls tls{certificates.bridgeCertificate, certificates.bridgeKey,
                       clientCertificate ? certificates.authDir : fs::path()};
        bridge = std::make_unique<Ser2netBridge>();
        ASSERT_TRUE(bridge->start(dir, sim->devicePath(), accepter, 38400, tls));
    }
    // Works on its own copy of the words, so it can be nested with withClient and the caller's
    // list stays as it was.
    std::vector<std::string> withCa(std::vector<std::string> words) const {
        words.insert(words.end(), {"--ca", certificates.ca.string()});
        return words;
    }
    std::vector<std::string> withClient(std::vector<std::string> words) const {
        words.insert(words.end(), {"--cert", certificates.clientCertificate.string(), "--key",
                                   certificates.clientKey.string()});
        return words;
    }

    test::TestCertificates certificates;
    ParameterImage device;
    // Declared in the derived class, so it is destroyed before the base's simulator, whose device
    // it uses.
    std::unique_ptr<Ser2netBridge> bridge;
};

TEST_F(CliTlsNetworkTest, ReadWriteAndSetOverBothTlsForms) {
    for (const Accepter accepter : {Accepter::Tcp, Accepter::Rfc2217}) {
        SCOPED_TRACE(accepter == Accepter::Tcp ? "tls" : "rfc2217+tls");
        startBridge(accepter);
        const std::string port = bridge->url(accepter);
        ASSERT_EQ(run(withCa({"read", "--port", port, "-o", path("r.cfg")})), 0) << err.str();
        ParameterImage read;
        ASSERT_TRUE(loadPreset(path("r.cfg"), read).ok());
        EXPECT_EQ(read, device);

        // Tracks what the processor should hold from here on. Each step updates it and compares
        // the whole image, so a command that also disturbed some other field would show up.
        ParameterImage edited = device;
        edited.set(101, 7);  // musMainLevel
        edited.set(190, 30); // micTone[0].gain
        ASSERT_TRUE(savePreset(path("w.cfg"), edited).ok());
        ASSERT_EQ(run(withCa({"write", path("w.cfg"), "--port", port})), 0) << err.str();
        EXPECT_EQ(sim->image(), edited);

        ASSERT_EQ(run(withCa({"set", "--port", port, "outBassPhase", "1"})), 0) << err.str();
        // The row has the same columns as a line of show: index, name, code and text.
        EXPECT_EQ(out.str(), "178\toutBassPhase\t1\tReverse\n");
        edited.set(178, 1);
        EXPECT_EQ(sim->image(), edited);

        // A live frame with no read-back, and a connection straight after it: the TLS
        // connection's end must not take the frame with it.
        ASSERT_EQ(
            run(withCa({"set", "--port", port, "--no-verify", "--no-backup", "micMainLevel", "5"})),
            0)
            << err.str();
        ASSERT_EQ(run(withCa({"read", "--port", port, "-o", path("r.cfg")})), 0) << err.str();
        // If the frame had been lost, field 59 would still read 21 here instead of 5.
        ASSERT_TRUE(loadPreset(path("r.cfg"), read).ok());
        edited.set(59, 5);
        EXPECT_EQ(read, edited);
        // The next round's startBridge replaces the simulator before it makes a new bridge, so the
        // old bridge has to go while its device still exists.
        bridge.reset();
    }
}

TEST_F(CliTlsNetworkTest, ABridgeCertificateThatDoesNotCheckOutIsAClearFailure) {
    startBridge(Accepter::Tcp);
    const std::string byAddress = bridge->url(Accepter::Tcp);
    // The certificate names 127.0.0.1 alone.
    const std::string byName = bridge->url(Accepter::Tcp, "localhost");
    // Each case spoils one thing and leaves the bridge as it is. An empty ca list passes no --ca
    // at all, and a missing CA file has to be named in the message.
    const struct {
        const char* name;
        std::string port;
        std::vector<std::string> ca;
        const char* reason;
    } cases[] = {
        {"the system's CAs do not know the test CA", byAddress, {}, "not trusted"},
        {"another CA", byAddress, {"--ca", certificates.otherCa.string()}, "not trusted"},
        {"another host name", byName, {"--ca", certificates.ca.string()}, "localhost"},
        {"a CA file that is not there", byAddress, {"--ca", path("none.pem")}, "none.pem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> words = {"read", "--port", c.port, "-o", path("r.cfg")};
        words.insert(words.end(), c.ca.begin(), c.ca.end());
        EXPECT_EQ(run(words), 1);
        EXPECT_THAT(err.str(), HasSubstr(c.port + ": "));
        EXPECT_THAT(err.str(), HasSubstr(c.reason));
        // A failed read must leave no file that could later be taken for a preset.
        EXPECT_FALSE(fs::exists(path("r.cfg")));
        EXPECT_EQ(out.str(), "");
    }
    // Nothing reached the processor either: a set refused before a frame went out.
    const ParameterImage before = sim->image();
    EXPECT_EQ(run({"set", "--port", byName, "--ca", certificates.ca.string(), "micMainLevel", "5"}),
              1);
    EXPECT_EQ(sim->image(), before);
}

TEST_F(CliTlsNetworkTest, ABridgeThatRequiresAClientCertificateTakesOnlyAConsoleWithOne) {
    for (const Accepter accepter : {Accepter::Tcp, Accepter::Rfc2217}) {
        SCOPED_TRACE(accepter == Accepter::Tcp ? "tls" : "rfc2217+tls");
        startBridge(accepter, true);
        const std::string port = bridge->url(accepter);
        // The CA is the right one, so the bridge's own certificate passes and the missing client
        // certificate is what fails the command.
        EXPECT_EQ(run(withCa({"read", "--port", port, "-o", path("r.cfg")})), 1);
        EXPECT_THAT(err.str(), HasSubstr(port + ": "));
        EXPECT_THAT(err.str(), HasSubstr("client certificate"));
        EXPECT_FALSE(fs::exists(path("r.cfg")));

        ASSERT_EQ(run(withClient(withCa({"read", "--port", port, "-o", path("r.cfg")}))), 0)
            << err.str();
        ParameterImage read;
        ASSERT_TRUE(loadPreset(path("r.cfg"), read).ok());
        EXPECT_EQ(read, device);
        // Removed so that the next round's check for an absent file does not find this round's.
        fs::remove(path("r.cfg"));
        bridge.reset();
    }
}

// A venue's room brings its own CA and client certificate, so a venue command needs none.
TEST_F(CliTlsNetworkTest, AVenueRoomsOwnFilesReachItsBridge) {
    startBridge(Accepter::Rfc2217, true);
    ASSERT_TRUE(savePreset(path("room.cfg"), device).ok());
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before venue reads it. Its relative paths lead to files beside venue.toml, and run() does
    // not change the working directory.
    std::ofstream(path("venue.toml")) << "[rooms.A01]\nport = \"" << bridge->url(Accepter::Rfc2217)
                                      << "\"\npreset = \"room.cfg\"\nca = \"tls/ca.crt\"\n"
                                      << "cert = \"tls/console.crt\"\nkey = \"tls/console.key\"\n";
    EXPECT_EQ(run({"venue", "check", path("venue.toml")}), 0) << err.str();
    // The room's preset was saved from the same image the simulator holds.
    EXPECT_THAT(out.str(), HasSubstr("matches"));
}

// A driver asked to monitor straight after opening waits for the handshake without the loop.
TEST_F(CliTlsNetworkTest, AMonitorStartedAtOnceWaitsForTheSecuredLine) {
    startBridge(Accepter::Rfc2217);
    // The port is driven directly here, not through runCli, so the test provides the Qt
    // application and sets the TLS files itself.
    const auto app = ensureCoreApplication();
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "trusted" : "another CA");
        setDefaultTlsFiles({(trusted ? certificates.ca : certificates.otherCa).string(), "", ""});
        CSerialPort port;
        // Opening succeeds even with the wrong CA, since the handshake's outcome is not known yet.
        // StartMonitor is where it shows, and a refused line must then be closed.
        ASSERT_EQ(port.OpenDevice(bridge->url(Accepter::Rfc2217), 1, PortSettings{}), true);
        EXPECT_EQ(port.StartMonitor(), trusted);
        EXPECT_EQ(port.isOpen(), trusted);
    }
}

TEST_F(CliTlsNetworkTest, ACertificateWithoutItsKeyIsAUsageError) {
    // No bridge is started and v.toml is never written, so exit code 2 with these messages shows
    // that the options are judged before a connection or the venue file matters.
    EXPECT_EQ(run({"read", "--port", "tls://127.0.0.1:1", "-o", path("r.cfg"), "--cert",
                   certificates.clientCertificate.string()}),
              2);
    EXPECT_THAT(err.str(), HasSubstr("a client certificate needs its key"));
    EXPECT_EQ(run({"venue", "status", path("v.toml"), "--key", "k.pem"}), 2);
    EXPECT_THAT(err.str(), HasSubstr("a key needs its client certificate"));
}

} // namespace
} // namespace mivo::cli
