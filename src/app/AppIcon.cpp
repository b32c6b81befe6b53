/*
 * Gathers the image files directly inside the :/icons resource folder into one icon.
 */
#include "app/AppIcon.h"

#include <QDir>
#include <QFileInfo>

namespace mivo {

QIcon appIcon() {
    QIcon icon;
    for (const QFileInfo& file : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files)) {
        icon.addFile(file.filePath());
    }
    return icon;
}

} // namespace mivo
