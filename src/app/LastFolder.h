#pragma once

#include <QString>

namespace mivo {

// The folder of the preset file chosen last in a file dialog, kept in the settings so that the
// next dialog, also in a later session, starts there. Empty when none was kept or the folder is
// gone: the dialog then starts where Qt starts it.
QString lastFolder();
void rememberFolderOf(const QString& file);

} // namespace mivo
