/*
 * Checks when mivo-server may listen without TLS and what it speaks once it has a certificate. A
 * VenueFolder writes a venue and its users into a temporary folder, with the [server] lines a test
 * hands it. planServer is then asked directly about a table of addresses, and the built executable
 * is run for its exit code and message. The last test needs openssl and curl: it makes a
 * certificate, reads the port from the server's first line and sends requests there.
 */
#include "ServerFixture.h"

#include "server/ServerSetup.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <fstream>

namespace mivo::test {
namespace {

struct Finished {
    // A program ended by a signal keeps -1, so a crash never passes for the 0 or 1 a test expects.
    int exitCode = -1;
    std::string out;
};

Finished run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Error messages go to stderr; merged, they land in out, where the tests search for them.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll().toStdString()};
}

// A venue folder with a users file, and a certificate for 127.0.0.1 when asked.
struct VenueFolder {
    TempFolder folder;
    // Built from folder, so it must stay declared after it.
    std::filesystem::path venue = folder.path / "venue.toml";

    // The text lands inside the [server] table just before the users line, so it must be empty or
    // whole lines ending in a newline.
    explicit VenueFolder(const std::string& server) {
        std::string error;
        EXPECT_TRUE(saveUsersFile(folder.path / "users.toml", testUsers(), error)) << error;
        // The temporary stream closes at the end of the statement, so the file is complete when a
        // test loads it.
        std::ofstream(venue) << "name = \"Test\"\nhistory = \"history\"\n\n[server]\n"
                             << server
                             << "users = \"users.toml\"\n\n[rooms.A01]\nport = \"/dev/ttyS70\"\n";
    }

    // The files lie beside venue.toml, where the names cert.pem and key.pem in the venue find
    // them. The address is also given as subjectAltName because curl checks an IP address against
    // that, and -nodes leaves the key without a passphrase.
    void makeCertificate() const {
        const Finished made =
            run("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                            "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                            "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                            QString::fromStdString((folder.path / "key.pem").string()), "-out",
                            QString::fromStdString((folder.path / "cert.pem").string())});
        ASSERT_EQ(made.exitCode, 0) << made.out;
    }
};

TEST(ServerPlan, AnAddressBeyondLoopbackNeedsACertificate) {
    VenueFolder venueFolder("");
    const VenueLoaded loaded = loadVenue(venueFolder.venue);
    ASSERT_TRUE(loaded.venue) << loaded.error;
    const struct {
        const char* listen;
        const char* refusal; // empty: the plan is made
    } cases[] = {
        {"", ""},
        {"127.0.0.1:0", ""},
        {"localhost:8480", ""},
        {"[::1]:0", ""},
        {"0.0.0.0:8480", "needs TLS"},
        {"192.168.1.20:8480", "needs TLS"},
        {"[::]:8480", "needs TLS"},
        {"venue-pc:8480", "not an IP address"},
        {"127.0.0.1", "HOST:PORT"},
        {"::1:80", "HOST:PORT"},
        {"127.0.0.1:65536", "HOST:PORT"},
    };
    // The venue names no address either, so the empty case shows that the default stays on
    // loopback. An IPv6 address needs its brackets: [::1]:0 is taken, ::1:80 is not. 65536 is one
    // above the highest port.
    for (const auto& c : cases) {
        std::string error;
        const std::optional<ServerPlan> plan =
            planServer(*loaded.venue, c.listen, "/unused", error);
        if (*c.refusal == '\0') {
            ASSERT_TRUE(plan) << c.listen << ": " << error;
            EXPECT_TRUE(plan->loopbackOnly) << c.listen;
            EXPECT_FALSE(plan->tls);
            EXPECT_EQ(plan->users.users.size(), 4U);
            // The venue's own history folder, taken relative to the venue file, wins over the
            // folder passed in.
            EXPECT_EQ(plan->auditFile, venueFolder.folder.path / "history" / "audit.jsonl");
        } else {
            EXPECT_FALSE(plan) << c.listen;
            EXPECT_NE(error.find(c.refusal), std::string::npos) << c.listen << ": " << error;
        }
    }
}

TEST(ServerPlan, TheExecutableRefusesToStartAndSaysWhy) {
    VenueFolder venueFolder("listen = \"0.0.0.0:8480\"\n");
    const Finished refused =
        run(MIVO_SERVER_PATH, {QString::fromStdString(venueFolder.venue.string())});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.out.find("listening on 0.0.0.0 needs TLS"), std::string::npos) << refused.out;

    VenueFolder noUsers("");
    std::filesystem::remove(noUsers.folder.path / "users.toml");
    // Loopback needs no certificate, so only the absent users file can stop this start.
    const Finished missing = run(MIVO_SERVER_PATH, {QString::fromStdString(noUsers.venue.string()),
                                                    "--listen", "127.0.0.1:0"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("users.toml"), std::string::npos) << missing.out;
}

TEST(ServerTls, WithACertificateOnlyTlsIsSpoken) {
    VenueFolder venueFolder("certificate = \"cert.pem\"\nkey = \"key.pem\"\n");
    venueFolder.makeCertificate();
    QProcess server;
    server.start(MIVO_SERVER_PATH,
                 {QString::fromStdString(venueFolder.venue.string()), "--listen", "127.0.0.1:0"});
    ASSERT_TRUE(server.waitForReadyRead(30000)) << server.readAllStandardError().toStdString();
    const std::string line = server.readLine().trimmed().toStdString();
    const std::string prefix = "mivo-server: listening on https://127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0U) << line;
    const std::string base = "https://127.0.0.1:" + line.substr(prefix.size());
    const QString certificate =
        QString::fromStdString((venueFolder.folder.path / "cert.pem").string());

    // With -d curl sends a POST, and --cacert makes it accept the self-signed certificate.
    const Finished login =
        run("curl", {"-s", "--cacert", certificate, "-d", R"({"user": "anna", "pin": "1234"})",
                     QString::fromStdString(base + "/api/login")});
    EXPECT_EQ(login.exitCode, 0);
    EXPECT_NE(login.out.find("\"token\""), std::string::npos) << login.out;

    // No token is sent, so 401 is the expected answer; it also proves that the handshake held to
    // TLS 1.2 succeeded.
    const Finished tls12 =
        run("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", "--cacert", certificate,
                     "--tlsv1.2", "--tls-max", "1.2", QString::fromStdString(base + "/api/rooms")});
    EXPECT_EQ(tls12.out, "401");

    const Finished plain =
        run("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "10",
                     QString::fromStdString("http" + base.substr(5) + "/api/rooms")});
    EXPECT_NE(plain.exitCode, 0);
    EXPECT_EQ(plain.out, "000");

    server.terminate();
    EXPECT_TRUE(server.waitForFinished(10000));
    EXPECT_EQ(server.exitCode(), 0) << server.readAllStandardError().toStdString();
}

} // namespace
} // namespace mivo::test
