// Where the console keeps its settings and history, and the one move from where earlier versions
// kept them.
#include "rooms/HistoryLocation.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace mivo {
namespace {

namespace fs = std::filesystem;

#ifdef Q_OS_LINUX
fs::path dataHome() {
    return fs::path(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString());
}
QSettings settingsOf(const char* organisation) {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromUtf8(organisation),
                     "Mivo");
}

TEST(SettingsPlace, OldSettingsAndHistoryMoveOnceIntoTheApplicationsOwnFolders) {
    QStandardPaths::setTestModeEnabled(true);
    const fs::path oldHistory =
        dataHome() / "Local AppWizard-Generated Applications" / "Mivo" / "history";
    const fs::path newHistory = dataHome() / "Mivo" / "history";
    fs::remove_all(dataHome() / "Local AppWizard-Generated Applications");
    fs::remove_all(dataHome() / "Mivo");
    QFile::remove(settingsOf("Mivo").fileName());
    {
        QSettings old = settingsOf("Local AppWizard-Generated Applications");
        old.setValue("lastVenue", "/srv/ktv/venue.toml");
        old.setValue("recentPresets", QStringList{"/srv/a.cfg", "/srv/b.cfg"});
    }
    fs::create_directories(oldHistory / "_dev_ttyUSB0");
    std::ofstream(oldHistory / "_dev_ttyUSB0" / "2026-12-16_13-52-20.123_read.cfg") << "kept";

    std::string error;
    ASSERT_TRUE(moveOldSettingsAndHistory(&error)) << error;
    const QSettings now = settingsOf("Mivo");
    EXPECT_TRUE(now.fileName().endsWith("/Mivo/Mivo.conf")) << now.fileName().toStdString();
    EXPECT_EQ(now.value("lastVenue").toString(), "/srv/ktv/venue.toml");
    EXPECT_EQ(now.value("recentPresets").toStringList(), QStringList({"/srv/a.cfg", "/srv/b.cfg"}));
    EXPECT_FALSE(QFile::exists(settingsOf("Local AppWizard-Generated Applications").fileName()));
    const fs::path moved = newHistory / "_dev_ttyUSB0" / "2026-12-16_13-52-20.123_read.cfg";
    ASSERT_TRUE(fs::exists(moved));
    std::ifstream in(moved);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    EXPECT_FALSE(fs::exists(oldHistory)) << "moved, not copied";
    EXPECT_EQ(defaultHistoryFolder(), newHistory);

    // Once: settings written to the old place later do not replace the ones in use.
    settingsOf("Local AppWizard-Generated Applications").setValue("lastVenue", "/old.toml");
    ASSERT_TRUE(moveOldSettingsAndHistory(&error)) << error;
    EXPECT_EQ(settingsOf("Mivo").value("lastVenue").toString(), "/srv/ktv/venue.toml");
}

// Snapshots left in the old place after the move (an older mivo-cli run since) join the new
// history where their device has no folder yet; a device folder in both places is left alone.
TEST(SettingsPlace, LateSnapshotsInTheOldPlaceJoinWithoutMixingFolders) {
    QStandardPaths::setTestModeEnabled(true);
    const fs::path oldHistory =
        dataHome() / "Local AppWizard-Generated Applications" / "Mivo" / "history";
    const fs::path newHistory = dataHome() / "Mivo" / "history";
    fs::remove_all(oldHistory);
    fs::remove_all(newHistory);
    fs::create_directories(newHistory / "A01");
    fs::create_directories(oldHistory / "A01");
    fs::create_directories(oldHistory / "B02");
    std::ofstream(newHistory / "A01" / "new.cfg") << "new";
    std::ofstream(oldHistory / "A01" / "old.cfg") << "old";
    std::ofstream(oldHistory / "B02" / "old.cfg") << "old";

    EXPECT_EQ(defaultHistoryFolder(), newHistory);
    EXPECT_TRUE(fs::exists(newHistory / "B02" / "old.cfg"));
    EXPECT_FALSE(fs::exists(newHistory / "A01" / "old.cfg"));
    EXPECT_TRUE(fs::exists(oldHistory / "A01" / "old.cfg")) << "nothing lost";
}
#endif

} // namespace
} // namespace mivo
