#pragma once

#include <filesystem>

namespace mivo {

// The console's names, which decide where its settings and its history live: the window and
// mivo-cli keep one history.
namespace appidentity {
inline constexpr const char* kOrganisation = "Local AppWizard-Generated Applications";
// Also the window class (X11 WM_CLASS) that the desktop entry names as StartupWMClass.
inline constexpr const char* kApplicationName = "Mivo";
} // namespace appidentity

// The user's application data folder of the console, with "history" in it. Needs a
// QCoreApplication; the same whichever executable asks.
std::filesystem::path defaultHistoryFolder();

} // namespace mivo
