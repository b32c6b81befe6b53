#pragma once

#include <QString>

#include <filesystem>

namespace mivo {

// Between a dialog's file name and the path the preset and history code opens. Windows names are
// UTF-16: a narrow string would go through the ANSI code page and lose every character outside
// it; elsewhere the names are the locale's bytes.
std::filesystem::path filePath(const QString& name);
QString fileName(const std::filesystem::path& path);

} // namespace mivo
