// Where mivo-server keeps its history and audit trail when the venue file names no folder: in
// the state directory systemd gives its service, otherwise in the console's own data folder.
#include "ServerFixture.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <fstream>

namespace mivo::test {
namespace {

// Runs the server on a venue without a history folder, logs in once and stops it.
void serveOneLogin(const std::filesystem::path& venue, const QProcessEnvironment& environment) {
    QProcess server;
    server.setProcessEnvironment(environment);
    server.start(MIVO_SERVER_PATH,
                 {QString::fromStdString(venue.string()), "--listen", "127.0.0.1:0"});
    ASSERT_TRUE(server.waitForReadyRead(30000)) << server.readAllStandardError().toStdString();
    const std::string line = server.readLine().trimmed().toStdString();
    const std::string prefix = "mivo-server: listening on http://127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0U) << line;
    const auto port = static_cast<quint16>(std::stoi(line.substr(prefix.size())));
    const Reply login =
        roundTrip(port, requestText("POST", "/api/login", R"({"user": "vic", "pin": "1234"})"));
    EXPECT_EQ(login.status, 200) << login.raw;
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(10000));
}

TEST(ServerStateDirectory, WithoutAHistoryFolderTheServiceKeepsItsTrailInItsStateDirectory) {
    TempFolder folder;
    std::string error;
    ASSERT_TRUE(saveUsersFile(folder.path / "users.toml", testUsers(), error)) << error;
    const std::filesystem::path venue = folder.path / "venue.toml";
    std::ofstream(venue) << "name = \"Test\"\n\n[server]\nusers = \"users.toml\"\n\n"
                         << "[rooms.A01]\nport = \"/dev/ttyS70\"\n";
    const std::filesystem::path data = folder.path / "data";
    const std::filesystem::path state = folder.path / "state";
    std::filesystem::create_directories(state);

    const struct {
        const char* stateDirectory; // the variable's value; none when empty
        std::filesystem::path trail;
    } cases[] = {
        // systemd names several, separated by colons, when the unit asks for several
        {"state", state / "history" / "audit.jsonl"},
        {"state:elsewhere", state / "history" / "audit.jsonl"},
        {"", data / "Mivo" / "history" / "audit.jsonl"},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", QString::fromStdString(data.string()));
        environment.remove("STATE_DIRECTORY");
        if (*c.stateDirectory != '\0') {
            std::string value = c.stateDirectory;
            value.replace(0, 5, state.string());
            environment.insert("STATE_DIRECTORY", QString::fromStdString(value));
        }
        std::error_code ignored;
        std::filesystem::remove_all(state / "history", ignored);
        std::filesystem::remove_all(data, ignored);
        serveOneLogin(venue, environment);
        EXPECT_TRUE(std::filesystem::is_regular_file(c.trail))
            << c.stateDirectory << ": " << c.trail;
    }
}

} // namespace
} // namespace mivo::test
