/*
 * Converts names between Qt strings and filesystem paths, wide on Windows and as encoded bytes
 * elsewhere; both directions must keep to the same encoding.
 */
#include "app/FilePaths.h"

#include <QFile>

namespace mivo {

std::filesystem::path filePath(const QString& name) {
#ifdef Q_OS_WIN
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

QString fileName(const std::filesystem::path& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

} // namespace mivo
