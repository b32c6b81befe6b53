#pragma once

#include <filesystem>
#include <string>

namespace mivo {

// The console's names, which decide where its settings and its history live: the window and
// mivo-cli keep one history.
namespace appidentity {
// The settings' organisation: on Windows the registry key the console has always used
// (HKEY_CURRENT_USER\Software\Local AppWizard-Generated Applications\Mivo); elsewhere the
// application's own folder (~/.config/Mivo/Mivo.conf on Linux).
#ifdef _WIN32
inline constexpr const char* kOrganisation = "Local AppWizard-Generated Applications";
#else
inline constexpr const char* kOrganisation = "Mivo";
#endif
// Where earlier versions kept the settings (outside Windows) and the history (everywhere).
inline constexpr const char* kOldOrganisation = "Local AppWizard-Generated Applications";
// Also the window class (X11 WM_CLASS) that the desktop entry names as StartupWMClass.
inline constexpr const char* kApplicationName = "Mivo";
} // namespace appidentity

// The console's own data folder with "history" in it: ~/.local/share/Mivo/history on Linux,
// ~/Library/Application Support/Mivo/history on macOS, %LOCALAPPDATA%\Mivo\history on Windows.
// The same whichever executable asks; history found where earlier versions kept it is moved
// here first.
std::filesystem::path defaultHistoryFolder();

// Moves settings and history left where earlier versions kept them into the console's own
// places, once: only where the new place has none yet, and the old place is emptied, so that a
// second start finds nothing to move. Needs a QCoreApplication with the console's names. False,
// with the reason, when something could not be moved (what could stays moved).
bool moveOldSettingsAndHistory(std::string* error = nullptr);

} // namespace mivo
