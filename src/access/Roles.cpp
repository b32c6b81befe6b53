/*
 * Translates roles to and from their names through one table, and checks a secret against the rule
 * for its role.
 */
#include "access/Roles.h"

#include <algorithm>
#include <array>
#include <utility>

namespace mivo {
namespace {

constexpr std::array<std::pair<Role, std::string_view>, 4> kRoleNames = {{
    {Role::Viewer, "viewer"},
    {Role::Staff, "staff"},
    {Role::Manager, "manager"},
    {Role::Installer, "installer"},
}};

constexpr std::size_t kMinPinDigits = 4;
constexpr std::size_t kMinPasswordCharacters = 10;

// Characters, not bytes: a password may be typed in any script.
std::size_t utf8Characters(std::string_view text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: é is C3 A9, and only C3 is
    // counted.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

std::string_view roleName(Role role) {
    for (const auto& [r, name] : kRoleNames) {
        if (r == role) {
            return name;
        }
    }
    return {};
}

// The match is exact, so "Staff" with a capital gives nullopt.
std::optional<Role> parseRole(std::string_view name) {
    for (const auto& [r, n] : kRoleNames) {
        if (n == name) {
            return r;
        }
    }
    return std::nullopt;
}

std::string_view secretWord(Role role) {
    return role == Role::Installer ? "password" : "PIN";
}

std::string secretRuleProblem(Role role, std::string_view secret) {
    if (role == Role::Installer) {
        if (utf8Characters(secret) < kMinPasswordCharacters) {
            return "an installer's password needs at least " +
                   std::to_string(kMinPasswordCharacters) + " characters";
        }
        return {};
    }
    // all_of is true for an empty secret, so the length check is what refuses it. Counting bytes
    // is enough for a PIN, because everything but 0 to 9 is turned away.
    const bool digits =
        std::all_of(secret.begin(), secret.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || secret.size() < kMinPinDigits) {
        return "a PIN is at least " + std::to_string(kMinPinDigits) + " digits and nothing else";
    }
    return {};
}

} // namespace mivo
