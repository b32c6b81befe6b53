#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace mivo::cli {

// The logins mivo-cli keeps, one file per server, in the user's config folder
// ($XDG_CONFIG_HOME/mivo/logins, else ~/.config/mivo/logins): the token a server gave and
// when it expires. Folder and files are the user's alone; one that others could read is
// refused, never used.
struct SavedLogin {
    std::string server; // "mivos://HOST:PORT"
    std::string user;
    std::string token;
    std::chrono::system_clock::time_point expires;
};

std::filesystem::path loginsFolder();

// Keeps the login, replacing the server's one before; false with the reason.
bool saveLogin(const SavedLogin& login, std::string& problem);
// The server's login when there is one that has not expired. Nothing with `problem` empty
// when there is none; with `problem` set when one cannot be used (expired, readable by
// others, damaged).
std::optional<SavedLogin>
loadLogin(const std::string& server, std::string& problem,
          std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
// Forgets the server's login; true when there was one.
bool forgetLogin(const std::string& server);

} // namespace mivo::cli
