#pragma once

#include "access/Roles.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mivo {

// One user of the venue server. The secret is kept only as its hash.
struct UserEntry {
    std::string name;
    Role role = Role::Viewer;
    std::vector<std::string> rooms; // empty: every room of the venue
    std::string hash;

    bool mayReach(const std::string& room) const;
};

// The users file, a TOML file of [users."NAME"] tables with `role`, `rooms` and `hash`.
struct UsersFile {
    std::vector<UserEntry> users; // in the file's order

    UserEntry* find(const std::string& name);
    const UserEntry* find(const std::string& name) const;
};

// Loads a users file; a missing file is an empty one when `missingIsEmpty`. On failure
// returns nothing and sets `error` to "FILE:LINE: reason".
std::optional<UsersFile> loadUsersFile(const std::filesystem::path& path, std::string& error,
                                       bool missingIsEmpty = false);

// Writes the file in one step (a new file moved over the old), readable by its owner alone.
bool saveUsersFile(const std::filesystem::path& path, const UsersFile& file, std::string& error);

// A user name the file can hold and a log can show: 1 to 64 characters, no control characters.
std::string userNameProblem(const std::string& name);

} // namespace mivo
