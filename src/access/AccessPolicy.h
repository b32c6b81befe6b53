#pragma once

#include "access/Roles.h"
#include "access/UsersFile.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace mivo {

struct FieldInfo;

// What a user asks the venue server to do with a room.
enum class RoomAction { View, Set, Check, WritePreset, History, Restore, Relay };

// The fields a role may set and the codes it may set them to: a venue file's
// [roles.NAME] fields = { micMainLevel = [0, 40], ... }.
struct RoleFields {
    struct Range {
        std::uint8_t min = 0;
        std::uint8_t max = 0;
    };
    std::map<std::string, Range> fields; // by field name
};

struct AccessRefusal {
    enum class Kind {
        NotAllowed, // the role may not do this here: nothing is sent (403)
        NoSuchRoom, // the user may not reach the room, which is not told apart from none (404)
    };
    Kind kind = Kind::NotAllowed;
    std::string detail;
};

// The one place that decides what a user may do. Every request is asked here before anything
// is built or sent.
class AccessPolicy {
public:
    AccessPolicy() = default;
    explicit AccessPolicy(std::map<Role, RoleFields> roles) : roles_(std::move(roles)) {}

    std::optional<AccessRefusal> mayAct(const UserEntry& user, const std::string& room,
                                        RoomAction action) const;
    // Whether `user` may set `field` of `room` to `code`.
    std::optional<AccessRefusal> maySet(const UserEntry& user, const std::string& room,
                                        const FieldInfo& field, std::uint8_t code) const;

    // The fields `user` may set and the codes they may take: a staff or manager's role table
    // (a manager without a table of its own has staff's), every field in its range for an
    // installer, none for a viewer.
    std::map<std::string, RoleFields::Range> settable(const UserEntry& user) const;

private:
    const RoleFields* tableOf(Role role) const;

    std::map<Role, RoleFields> roles_;
};

} // namespace mivo
