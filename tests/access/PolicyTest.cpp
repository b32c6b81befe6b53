/*
 * Exercises who may do what in which room, how repeated failed logins lock a name, and how login
 * tokens begin and end. The policy tests share one small staff table and run users of different
 * roles against it, reading a refusal as a filled optional and permission as an empty one. The
 * login and token tests build a fresh object each and pass the time into the calls that depend on
 * it, so hours and lockouts go by without waiting. Their calls are ordered in time, because what a
 * later call answers depends on the failures or tokens recorded before it.
 */
#include "access/AccessPolicy.h"
#include "access/LoginGuard.h"
#include "access/TokenStore.h"
#include "model/FieldTable.h"

#include <gtest/gtest.h>

#include <set>

namespace mivo {
namespace {

using namespace std::chrono_literals;

// Only staff gets a table here, with two fields and inclusive ranges. The other roles show what
// the policy does for a role that has no table.
AccessPolicy venuePolicy() {
    RoleFields staff;
    staff.fields["micMainLevel"] = {0, 40};
    staff.fields["fxMode"] = {0, 2};
    return AccessPolicy({{Role::Staff, staff}});
}

// The users differ in role and room list. Staff is tied to A01, so A02 is refused to it as a room
// that does not exist, while the manager's empty list admits A02.
TEST(AccessPolicy, EachRoleMaySetOnlyItsFieldsWithinTheirRangesInItsRooms) {
    const AccessPolicy policy = venuePolicy();
    const UserEntry viewer{"v", Role::Viewer, {}, {}};
    const UserEntry staff{"s", Role::Staff, {"A01"}, {}};
    const UserEntry manager{"m", Role::Manager, {}, {}};
    const UserEntry installer{"i", Role::Installer, {}, {}};
    const FieldInfo& level = *findField("micMainLevel");
    const FieldInfo& music = *findField("musMainLevel");
    struct Case {
        const UserEntry* user;
        const char* room;
        const FieldInfo* field;
        // Kept as an int for readable rows and narrowed to a byte at the call, so a row must stay
        // within 0 to 255.
        int code;
        std::optional<AccessRefusal::Kind> refusal;
        const char* detail;
    };
    const Case cases[] = {
        {&staff, "A01", &level, 40, std::nullopt, ""},
        {&staff, "A01", &level, 41, AccessRefusal::Kind::NotAllowed, "from 0 to 40"},
        {&staff, "A01", &music, 10, AccessRefusal::Kind::NotAllowed, "may not change musMainLevel"},
        {&staff, "A02", &level, 10, AccessRefusal::Kind::NoSuchRoom, "no room 'A02'"},
        {&viewer, "A01", &level, 10, AccessRefusal::Kind::NotAllowed, "viewer may not change"},
        // A manager without a table of its own has staff's.
        {&manager, "A02", &level, 40, std::nullopt, ""},
        {&manager, "A02", &music, 10, AccessRefusal::Kind::NotAllowed, "musMainLevel"},
        {&installer, "A02", &music, 10, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto r = policy.maySet(*c.user, c.room, *c.field, static_cast<std::uint8_t>(c.code));
        const std::string what = c.user->name + " " + c.room + " " + c.field->name;
        // Stops the test when one side refuses and the other does not, so the dereference of the
        // expected refusal below always has a value.
        ASSERT_EQ(r.has_value(), c.refusal.has_value()) << what;
        if (r) {
            EXPECT_EQ(r->kind, *c.refusal) << what;
            EXPECT_NE(r->detail.find(c.detail), std::string::npos) << what << ": " << r->detail;
        }
    }
}

TEST(AccessPolicy, ActionsNeedTheirRole) {
    const AccessPolicy policy = venuePolicy();
    // The order carries meaning: a role's count is a prefix of this list. Staff's 2 means View and
    // Set pass and Check is the first refusal.
    const RoomAction actions[] = {RoomAction::View,        RoomAction::Set,     RoomAction::Check,
                                  RoomAction::WritePreset, RoomAction::History, RoomAction::Restore,
                                  RoomAction::Relay};
    // How many of the actions above, in their order, each role may take.
    const std::pair<Role, int> allowed[] = {
        {Role::Viewer, 1}, {Role::Staff, 2}, {Role::Manager, 6}, {Role::Installer, 7}};
    for (const auto& [role, count] : allowed) {
        // The room list is empty, yet staff is expected to act in A01, so an empty list does not
        // confine the user.
        const UserEntry user{"u", role, {}, {}};
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(!policy.mayAct(user, "A01", actions[i]).has_value(), i < count)
                << roleName(role) << " action " << i;
        }
    }
}

// A viewer gets an empty map, staff the table's two entries with their narrowed maximum, and an
// installer the field's own full maximum.
TEST(AccessPolicy, SettableFieldsFollowTheRole) {
    const AccessPolicy policy = venuePolicy();
    EXPECT_TRUE(policy.settable({"v", Role::Viewer, {}, {}}).empty());
    const auto staff = policy.settable({"s", Role::Staff, {}, {}});
    EXPECT_EQ(staff.size(), 2u);
    EXPECT_EQ(staff.at("micMainLevel").max, 40);
    const auto installer = policy.settable({"i", Role::Installer, {}, {}});
    EXPECT_EQ(installer.at("micMainLevel").max, findField("micMainLevel")->max);
}

// Four failures at 0, 10, 20 and 30 seconds leave the name open. The fifth at 60 seconds locks it
// until 360 seconds, counted from that last failure.
TEST(LoginGuard, FiveFailuresWithinFiveMinutesLockTheUserForFiveMinutes) {
    LoginGuard guard;
    const auto t0 = LoginGuard::Clock::time_point{} + 1h;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(guard.failed("anna", t0 + i * 10s));
    }
    EXPECT_EQ(guard.lockedFor("anna", t0 + 50s), 0s);
    EXPECT_TRUE(guard.failed("anna", t0 + 60s));
    EXPECT_EQ(guard.lockedFor("anna", t0 + 60s), 300s);
    // Half a second is left and is reported as 1s, rounded up, so a name that is still locked
    // never reads as 0s.
    EXPECT_EQ(guard.lockedFor("anna", t0 + 60s + 299500ms), 1s);
    EXPECT_EQ(guard.lockedFor("ben", t0 + 60s), 0s);
    EXPECT_EQ(guard.lockedFor("anna", t0 + 360s), 0s);
}

// Without ageing, the failure at 301 seconds would be anna's fifth and return true.
TEST(LoginGuard, FailuresOlderThanTheWindowDoNotCountAndASuccessClears) {
    LoginGuard guard;
    const auto t0 = LoginGuard::Clock::time_point{} + 1h;
    for (int i = 0; i < 4; ++i) {
        guard.failed("anna", t0 + i * 1s);
    }
    // Two of the four have aged out: three in the window.
    EXPECT_FALSE(guard.failed("anna", t0 + 5min + 1s));
    for (int i = 0; i < 3; ++i) {
        guard.failed("ben", t0 + i * 1s);
    }
    guard.succeeded("ben");
    // Three earlier failures and these two would make five, so the second false shows that the
    // success cleared the count.
    EXPECT_FALSE(guard.failed("ben", t0 + 4s));
    EXPECT_FALSE(guard.failed("ben", t0 + 5s));
}

TEST(LoginGuard, NamesWhoseFailuresAgedOutAreForgotten) {
    LoginGuard guard;
    const auto t0 = LoginGuard::Clock::time_point{} + 1h;
    for (int i = 0; i < 1000; ++i) {
        guard.failed("guess" + std::to_string(i), t0 + i * 1ms);
    }
    EXPECT_EQ(guard.tracked(), 1000u);
    // One failure by another name is enough to drop the thousand old entries, which were all made
    // within the first second and are older than five minutes now.
    guard.failed("anna", t0 + 6min);
    EXPECT_EQ(guard.tracked(), 1u);
}

TEST(TokenStore, TokensAreRandomExpireAndEndOnLogout) {
    TokenStore tokens;
    const auto t0 = TokenStore::Clock::time_point{} + 1h;
    const std::string a = tokens.issue("anna", t0);
    const std::string b = tokens.issue("anna", t0);
    EXPECT_EQ(a.size(), 64u);
    EXPECT_NE(a, b);
    EXPECT_EQ(tokens.userOf(a, t0 + 11h), "anna");
    // The lifetime ends at exactly twelve hours: the token is good at 11h and no longer at 12h.
    EXPECT_EQ(tokens.userOf(a, t0 + 12h), std::nullopt);
    EXPECT_EQ(tokens.userOf("not a token", t0), std::nullopt);

    const std::string c = tokens.issue("ben", t0);
    EXPECT_TRUE(tokens.revoke(c));
    // The second revoke finds nothing to end and says so with false.
    EXPECT_FALSE(tokens.revoke(c));
    EXPECT_EQ(tokens.userOf(c, t0), std::nullopt);

    const std::string d = tokens.issue("zoe", t0);
    // Ends the user's token by name, without the caller having to know the token itself.
    tokens.revokeUser("zoe");
    EXPECT_EQ(tokens.userOf(d, t0), std::nullopt);
}

} // namespace
} // namespace mivo
