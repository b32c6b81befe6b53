#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mivo {

// Who a user of the venue server is. Each role holds the rights of the ones before it.
enum class Role {
    Viewer,    // sees rooms and values
    Staff,     // also sets the fields its role table lists, within their ranges
    Manager,   // also checks, writes a room's preset, sees its history and restores
    Installer, // every field
};

std::string_view roleName(Role role);
std::optional<Role> parseRole(std::string_view name);

// What a user's secret must be for `role`: a PIN of at least four digits, or for an installer
// a password of at least ten characters. Empty when `secret` meets it, else the reason.
std::string secretRuleProblem(Role role, std::string_view secret);
// The word for the secret of `role`: "PIN" or "password".
std::string_view secretWord(Role role);

} // namespace mivo
