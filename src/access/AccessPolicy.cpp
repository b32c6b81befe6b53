/*
 * Decides whether a user may act on a room and which codes they may give its fields. mayAct
 * compares the user's role with the lowest one the action needs; maySet runs it first and then
 * looks the field up in the role's table. Both return an empty optional for permission and a
 * refusal with its reason otherwise. settable draws on the same tables to list fields and ranges
 * up front.
 */
#include "access/AccessPolicy.h"

#include "model/FieldTable.h"

namespace mivo {
namespace {

// mayAct compares roles with <, so this relies on Role's enumerators running from the fewest
// rights to the most.
Role lowestRoleFor(RoomAction action) {
    switch (action) {
    case RoomAction::View:
        return Role::Viewer;
    case RoomAction::Set:
        return Role::Staff;
    case RoomAction::Check:
    case RoomAction::WritePreset:
    case RoomAction::History:
    case RoomAction::Restore:
        return Role::Manager;
    case RoomAction::Relay:
        return Role::Installer;
    }
    // Reached only by a value outside the enum, which then needs the highest role.
    return Role::Installer;
}

std::string_view actionText(RoomAction action) {
    switch (action) {
    case RoomAction::View:
        return "see this room";
    case RoomAction::Set:
        return "change fields";
    case RoomAction::Check:
        return "check a room against its preset";
    case RoomAction::WritePreset:
        return "write a room's preset";
    case RoomAction::History:
        return "see a room's history";
    case RoomAction::Restore:
        return "restore a snapshot";
    case RoomAction::Relay:
        return "take over a room's line";
    }
    return {};
}

} // namespace

// A manager's own table replaces the staff one and is not merged with it. The fallback goes one
// step at most, since staff has none. The pointer leads into roles_.
const RoleFields* AccessPolicy::tableOf(Role role) const {
    if (const auto it = roles_.find(role); it != roles_.end()) {
        return &it->second;
    }
    if (role == Role::Manager) {
        return tableOf(Role::Staff);
    }
    return nullptr;
}

std::optional<AccessRefusal> AccessPolicy::mayAct(const UserEntry& user, const std::string& room,
                                                  RoomAction action) const {
    // Reach comes before role, so an unreachable room gives the same answer whatever the action.
    if (!user.mayReach(room)) {
        return AccessRefusal{AccessRefusal::Kind::NoSuchRoom, "no room '" + room + "'"};
    }
    if (user.role < lowestRoleFor(action)) {
        return AccessRefusal{AccessRefusal::Kind::NotAllowed,
                             "a " + std::string(roleName(user.role)) + " may not " +
                                 std::string(actionText(action))};
    }
    return std::nullopt;
}

std::optional<AccessRefusal> AccessPolicy::maySet(const UserEntry& user, const std::string& room,
                                                  const FieldInfo& field, std::uint8_t code) const {
    if (auto refusal = mayAct(user, room, RoomAction::Set)) {
        return refusal;
    }
    // An installer leaves before the lookup, which would refuse a field that no table lists.
    if (user.role == Role::Installer) {
        return std::nullopt;
    }
    const std::string who = "a " + std::string(roleName(user.role));
    const RoleFields* table = tableOf(user.role);
    if (table == nullptr || table->fields.count(field.name) == 0) {
        return AccessRefusal{AccessRefusal::Kind::NotAllowed,
                             who + " may not change " + field.name};
    }
    const RoleFields::Range range = table->fields.at(field.name);
    // Both ends are allowed: with a range of 0 to 40, code 40 passes and 41 is refused.
    if (code < range.min || code > range.max) {
        return AccessRefusal{AccessRefusal::Kind::NotAllowed,
                             who + " may set " + field.name + " from " + std::to_string(range.min) +
                                 " to " + std::to_string(range.max)};
    }
    return std::nullopt;
}

std::map<std::string, RoleFields::Range> AccessPolicy::settable(const UserEntry& user) const {
    std::map<std::string, RoleFields::Range> result;
    if (user.role == Role::Installer) {
        for (const FieldInfo& f : FieldTable()) {
            result.emplace(f.name, RoleFields::Range{f.min, f.max});
        }
    } else if (user.role != Role::Viewer) {
        // Without a table the result stays empty, just as maySet then refuses the field.
        if (const RoleFields* table = tableOf(user.role)) {
            result = table->fields;
        }
    }
    return result;
}

} // namespace mivo
