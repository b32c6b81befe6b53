/*
 * Tests the audit trail on real files: entries are appended, the file is reopened, and the result
 * is read back both as text and through verifyAuditChain(). Each test has its own folder, and each
 * trail must be opened before it can append. A fixed time is passed in, so the expected text can
 * be written out in full.
 */
#include "access/AuditTrail.h"
#include "access/AuditChain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace mivo {
namespace {

namespace fs = std::filesystem;

class AuditTrailTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("mivo-audit-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "audit.jsonl";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Binary mode here and in verify() gives the bytes exactly as they are on disk, line ends
    // included.
    std::string text() const {
        std::ostringstream all;
        all << std::ifstream(file, std::ios::binary).rdbuf();
        return all.str();
    }
    AuditVerdict verify() const {
        std::ifstream in(file, std::ios::binary);
        return verifyAuditChain(in);
    }
    // Builds a change of one field, with each value given both as a number and as the text shown
    // for it.
    static AuditEntry change(const std::string& user, int from, int to) {
        AuditEntry e;
        e.user = user;
        e.client = "127.0.0.1";
        e.room = "包厢 1";
        e.action = "set";
        e.fields.push_back({"micMainLevel", from, std::to_string(from), to, std::to_string(to)});
        return e;
    }

    fs::path dir;
    fs::path file;
    // The start of 2027 in UTC plus 42 milliseconds, which must come out padded as ".042Z".
    const std::chrono::system_clock::time_point when =
        std::chrono::system_clock::from_time_t(1798761600) + std::chrono::milliseconds(42);
};

TEST_F(AuditTrailTest, EntriesChainAcrossReopeningAndHoldEveryMember) {
    {
        // The inner block destroys the first trail, so the second one has only the file to learn
        // the last hash from.
        AuditTrail trail;
        std::string error;
        ASSERT_TRUE(trail.open(file, error)) << error;
        ASSERT_TRUE(trail.append(change("anna", 20, 30), when, error)) << error;
        ASSERT_TRUE(trail.append(change("ben", 30, 10), when, error)) << error;
    }
    AuditTrail again;
    std::string error;
    ASSERT_TRUE(again.open(file, error)) << error;
    // Leaves client, room and fields unset; such an entry must join the chain like a full one.
    AuditEntry login;
    login.user = "zoe \"z\"";
    login.action = "login failed";
    ASSERT_TRUE(again.append(login, when, error)) << error;

    const AuditVerdict v = verify();
    EXPECT_EQ(v.kind, AuditVerdict::Kind::Holds) << v.reason;
    EXPECT_EQ(v.entries, 3u);
    const std::string all = text();
    // Compares from the time onwards and leaves out the hash in front of it, which the chain check
    // above covers.
    EXPECT_NE(all.find("\"time\": \"2027-01-01T00:00:00.042Z\", \"user\": \"anna\", \"client\": "
                       "\"127.0.0.1\", \"room\": \"包厢 1\", \"action\": \"set\", \"fields\": "
                       "[{\"field\": \"micMainLevel\", \"old\": 20, \"oldText\": \"20\", \"new\": "
                       "30, \"newText\": \"30\"}]"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("\"user\": \"zoe \\\"z\\\"\""), std::string::npos);
    const auto perms = fs::status(file).permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(AuditTrailTest, ACutLastLineIsKeptAsideAndTheChainGoesOnFromTheLastWholeEntry) {
    std::string error;
    {
        AuditTrail trail;
        ASSERT_TRUE(trail.open(file, error)) << error;
        ASSERT_TRUE(trail.append(change("anna", 20, 30), when, error)) << error;
    }
    // Imitates a write that broke off: the start of an entry without a line end, added after the
    // first trail was closed.
    std::ofstream(file, std::ios::binary | std::ios::app) << "{\"prev\": \"12";
    AuditTrail trail;
    ASSERT_TRUE(trail.open(file, error)) << error;
    ASSERT_TRUE(trail.append(change("ben", 30, 10), when, error)) << error;
    // Ben's entry must follow anna's directly. Had the fragment stayed in the file, his line would
    // have been joined to it and the chain would not show two whole entries.
    const AuditVerdict v = verify();
    EXPECT_EQ(v.kind, AuditVerdict::Kind::Holds) << v.reason;
    EXPECT_EQ(v.entries, 2u);
    std::ostringstream cut;
    // The fragment is kept byte for byte in a file beside the trail.
    cut << std::ifstream(dir / "audit.jsonl.cut-1", std::ios::binary).rdbuf();
    EXPECT_EQ(cut.str(), "{\"prev\": \"12");
}

TEST_F(AuditTrailTest, AnUnwritableFolderIsNamed) {
    AuditTrail trail;
    std::string error;
    // The parent folder does not exist and open() does not create it; the error names the file.
    EXPECT_FALSE(trail.open(dir / "missing" / "audit.jsonl", error));
    EXPECT_NE(error.find("audit.jsonl"), std::string::npos) << error;
    // After a failed open, append() reports failure too, so an entry is not lost silently.
    EXPECT_FALSE(trail.append(change("anna", 1, 2), when, error));
}

} // namespace
} // namespace mivo
