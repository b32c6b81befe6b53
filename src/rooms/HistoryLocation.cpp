/*
 * Finds the history folder by lending the application object the console's names for one Qt path
 * lookup, so executables with different names reach the same folder.
 */
#include "rooms/HistoryLocation.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace mivo {

std::filesystem::path defaultHistoryFolder() {
    // The folder follows the running executable's names; mivo-cli borrows the window's.
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QString::fromUtf8(appidentity::kOrganisation));
    QCoreApplication::setApplicationName(QString::fromUtf8(appidentity::kApplicationName));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The names are process-wide, so the caller's go back before returning; left changed, later
    // path lookups would follow them.
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);
    return std::filesystem::path(data.toStdU16String()) / "history";
}

} // namespace mivo
