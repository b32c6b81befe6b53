/*
 * Both functions use a default QSettings, so the application's organisation and name must be set
 * before either is called, or the folder is not kept.
 */
#include "app/LastFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace mivo {
namespace {
constexpr const char* kKey = "dialogs/lastFolder";
} // namespace

QString lastFolder() {
    const QString folder = QSettings().value(kKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void rememberFolderOf(const QString& file) {
    QSettings().setValue(kKey, QFileInfo(file).absolutePath());
}

} // namespace mivo
