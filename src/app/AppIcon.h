#pragma once

#include <QIcon>

namespace mivo {

// The application's icon in every size drawn for the desktop (packaging/icons), so that the
// window shows what the menu shows.
QIcon appIcon();

} // namespace mivo
