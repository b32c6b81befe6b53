#include "rooms/HistoryLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <system_error>

namespace mivo {
namespace {

namespace fs = std::filesystem;

fs::path fromQt(const QString& path) {
    return fs::path(path.toStdU16String());
}

// The history folder earlier versions used: the application data folder under the old names.
fs::path oldHistoryFolder() {
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QString::fromUtf8(appidentity::kOldOrganisation));
    QCoreApplication::setApplicationName(QString::fromUtf8(appidentity::kApplicationName));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);
    return fromQt(data) / "history";
}

fs::path newHistoryFolder() {
    return fromQt(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) /
           appidentity::kApplicationName / "history";
}

// Moves `from` to `to`, which does not exist yet; across file systems by copying first.
bool moveTree(const fs::path& from, const fs::path& to, std::string* error) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    fs::rename(from, to, ec);
    if (!ec) {
        return true;
    }
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (!ec) {
        fs::remove_all(from, ec);
        return true;
    }
    if (error != nullptr) {
        *error = "cannot move " + from.string() + " to " + to.string() + ": " + ec.message();
    }
    return false;
}

// Removes `folder` and then each empty folder above it, up to `stop`.
void removeEmptyUpTo(fs::path folder, const fs::path& stop) {
    std::error_code ec;
    while (!folder.empty() && folder != stop && fs::is_directory(folder, ec) &&
           fs::is_empty(folder, ec)) {
        fs::remove(folder, ec);
        folder = folder.parent_path();
    }
}

bool moveHistory(std::string* error) {
    const fs::path from = oldHistoryFolder();
    const fs::path to = newHistoryFolder();
    std::error_code ec;
    if (from == to || !fs::is_directory(from, ec)) {
        return true;
    }
    if (!fs::exists(to, ec)) {
        if (!moveTree(from, to, error)) {
            return false;
        }
    } else {
        // Both hold snapshots: each device folder the new place lacks moves over; the rest stay
        // where they are, untouched, rather than mixed into folders of the same name.
        for (const fs::directory_entry& device : fs::directory_iterator(from, ec)) {
            const fs::path target = to / device.path().filename();
            if (!fs::exists(target, ec) && !moveTree(device.path(), target, error)) {
                return false;
            }
        }
    }
    removeEmptyUpTo(from,
                    fromQt(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    return true;
}

bool moveSettings() {
#ifdef _WIN32
    return true; // the registry key stays what it always was
#else
    QSettings old(QSettings::NativeFormat, QSettings::UserScope,
                  QString::fromUtf8(appidentity::kOldOrganisation),
                  QString::fromUtf8(appidentity::kApplicationName));
    QSettings now(QSettings::NativeFormat, QSettings::UserScope,
                  QString::fromUtf8(appidentity::kOrganisation),
                  QString::fromUtf8(appidentity::kApplicationName));
    if (old.fileName() == now.fileName() || !QFileInfo::exists(old.fileName()) ||
        QFileInfo::exists(now.fileName())) {
        return true;
    }
    for (const QString& key : old.allKeys()) {
        now.setValue(key, old.value(key));
    }
    now.sync();
    if (now.status() != QSettings::NoError) {
        return false;
    }
    const QString oldFile = old.fileName();
    old.clear();
    old.sync();
    QFile::remove(oldFile);
    QDir().rmdir(QFileInfo(oldFile).absolutePath()); // only when empty
    return true;
#endif
}

} // namespace

std::filesystem::path defaultHistoryFolder() {
    moveHistory(nullptr);
    return newHistoryFolder();
}

bool moveOldSettingsAndHistory(std::string* error) {
    const bool settings = moveSettings();
    if (!settings && error != nullptr) {
        *error = "cannot move the settings to their new place";
    }
    return moveHistory(error) && settings;
}

} // namespace mivo
