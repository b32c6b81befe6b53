/*
 * Tests the roles, the hashing of secrets and the users file. Roles and hashes are checked on
 * values in memory, while the users file tests save and load real files in a temporary folder of
 * their own. Hashes made by hashSecret() serve as the valid part of those files.
 */
#include "access/Roles.h"
#include "access/Secrets.h"
#include "access/UsersFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace mivo {
namespace {

TEST(Roles, SecretRules) {
    struct Case {
        Role role;
        const char* secret;
        bool ok;
    };
    // Pairs of neighbours mark the limits: four digits pass for staff and three do not, ten
    // characters pass for an installer and nine do not. A letter among the digits is refused for
    // staff.
    const Case cases[] = {
        {Role::Staff, "1234", true},
        {Role::Staff, "123", false},
        {Role::Staff, "12a4", false},
        {Role::Manager, "987654", true},
        {Role::Viewer, "", false},
        {Role::Installer, "123456789", false},
        {Role::Installer, "0123456789", true},
        // Ten characters, more bytes: counted as characters.
        {Role::Installer, "包厢包厢包厢包厢包厢", true},
    };
    for (const Case& c : cases) {
        // The rule check answers with a text describing the problem, and an empty text means the
        // secret is accepted.
        EXPECT_EQ(secretRuleProblem(c.role, c.secret).empty(), c.ok)
            << roleName(c.role) << " " << c.secret;
    }
}

TEST(Roles, NamesRoundTrip) {
    for (Role r : {Role::Viewer, Role::Staff, Role::Manager, Role::Installer}) {
        EXPECT_EQ(parseRole(roleName(r)), r);
    }
    // An unknown name gives no role rather than a default one.
    EXPECT_EQ(parseRole("admin"), std::nullopt);
}

TEST(Secrets, AHashMatchesItsSecretOnlyAndNeverHoldsIt) {
    const auto hash = hashSecret("4711");
    // Stops the test here if hashing failed, since the lines below dereference the result.
    ASSERT_TRUE(hash.has_value());
    EXPECT_TRUE(looksLikeSecretHash(*hash));
    EXPECT_EQ(hash->find("4711"), std::string::npos);
    EXPECT_TRUE(secretMatches(*hash, "4711"));
    EXPECT_FALSE(secretMatches(*hash, "4712"));
    EXPECT_FALSE(secretMatches(*hash, ""));
    // Salted: the same PIN twice gives two hashes.
    EXPECT_NE(*hashSecret("4711"), *hash);
    // A damaged hash matches nothing, and neither does a plain secret stored where a hash belongs,
    // even when the same secret is entered.
    EXPECT_FALSE(secretMatches("$argon2id$garbage", "4711"));
    EXPECT_FALSE(secretMatches("4711", "4711"));
}

class UsersFileTest : public ::testing::Test {
protected:
    // The process id and the test name keep parallel runs apart, and the folder is emptied first
    // in case an earlier run left it behind.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("mivo-users-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        file = dir / "users.toml";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the text is complete on disk
    // before the loader reads it.
    void write(const std::string& text) { std::ofstream(file) << text; }

    std::filesystem::path dir;
    std::filesystem::path file;
};

TEST_F(UsersFileTest, SavesAndLoadsInOrderReadableByTheOwnerAlone) {
    UsersFile users;
    // The quotes in the name and the non-ASCII room test the escaping, and zoe before anna shows
    // that the order is kept and not made alphabetical.
    users.users.push_back({"zoe \"z\"", Role::Staff, {"包厢 1", "A02"}, *hashSecret("1234")});
    users.users.push_back({"anna", Role::Installer, {}, *hashSecret("0123456789")});
    std::string error;
    ASSERT_TRUE(saveUsersFile(file, users, error)) << error;
    const auto perms = std::filesystem::status(file).permissions();
    // The mask keeps the group and other bits only; all of them must be clear.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);

    const auto loaded = loadUsersFile(file, error);
    ASSERT_TRUE(loaded.has_value()) << error;
    ASSERT_EQ(loaded->users.size(), 2u);
    EXPECT_EQ(loaded->users[0].name, "zoe \"z\"");
    EXPECT_EQ(loaded->users[0].rooms, (std::vector<std::string>{"包厢 1", "A02"}));
    EXPECT_TRUE(loaded->users[0].mayReach("A02"));
    EXPECT_FALSE(loaded->users[0].mayReach("A03"));
    EXPECT_EQ(loaded->users[1].name, "anna");
    EXPECT_EQ(loaded->users[1].role, Role::Installer);
    // An installer with no rooms listed reaches A03, while zoe is held to her two rooms.
    EXPECT_TRUE(loaded->users[1].mayReach("A03"));
    EXPECT_TRUE(secretMatches(loaded->users[1].hash, "0123456789"));

    // Reads the raw file, since the loaded users would not show a plain secret left in the text.
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    EXPECT_EQ(text.str().find("0123456789"), std::string::npos);
}

TEST_F(UsersFileTest, RefusesAMalformedFileWithTheLineAndTheReason) {
    // A valid hash, so that the cases using it fail for their one intended defect.
    const std::string hash = *hashSecret("1234");
    struct Case {
        std::string text;
        const char* where;
        const char* reason;
    };
    // The line is that of the faulty key: a bad role in the second line gives ":2: ". A missing
    // hash has no line of its own and is reported at the table's header, ":1: ".
    const Case cases[] = {
        {"[users.a]\nrole = \"boss\"\nhash = \"" + hash + "\"\n", ":2: ", "'role' must be"},
        {"[users.a]\nrole = \"staff\"\nhash = \"1234\"\n", ":3: ", "Argon2id"},
        {"[users.a]\nrole = \"staff\"\npin = \"1234\"\n", ":3: ", "unknown key 'pin'"},
        {"[users.a]\nrole = \"staff\"\n", ":1: ", "needs a role and a hash"},
        {"[users.a]\nrole = \"staff\"\nrooms = [1]\nhash = \"" + hash + "\"\n",
         ":3: ", "'rooms' must be"},
        {"[people.a]\n", ":1: ", "unknown key 'people'"},
        {"[users.a\n", ":1: ", ""},
    };
    for (const Case& c : cases) {
        write(c.text);
        std::string error;
        EXPECT_FALSE(loadUsersFile(file, error).has_value()) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(UsersFileTest, AMissingFileIsEmptyOnlyWhenAsked) {
    std::string error;
    // By default a missing file is an error that names the file; the third argument turns it into
    // an empty list, as for a first start.
    EXPECT_FALSE(loadUsersFile(file, error).has_value());
    EXPECT_NE(error.find("users.toml"), std::string::npos);
    const auto empty = loadUsersFile(file, error, /*missingIsEmpty=*/true);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->users.empty());
}

} // namespace
} // namespace mivo
