/*
 * Tests the SHA-256 digests and the audit chain in which each line carries the hash of the line
 * before. chainOfThree() builds a valid chain, joined() turns it into the text of a trail, and
 * verify() reads that text through a stream. The tampering tests change the list of lines between
 * the first two steps.
 */
#include "access/AuditChain.h"
#include "access/Sha256.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace mivo {
namespace {

TEST(Sha256, KnownDigests) {
    // FIPS 180-2's examples.
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Three entries as the server appends them, each line followed by its line end.
std::vector<std::string> chainOfThree() {
    std::vector<std::string> lines;
    // Empty for the first entry, which has no line before it; auditLine() then writes
    // kAuditGenesis as its hash.
    std::string previous;
    for (const char* members : {R"("user": "anna", "action": "login")",
                                R"("user": "anna", "action": "set", "room": "A01")",
                                R"("user": "ben", "action": "login failed")"}) {
        lines.push_back(auditLine(previous, members));
        previous = lines.back();
    }
    return lines;
}

// With endLast false the last line lacks its line end, as after an interrupted write.
std::string joined(const std::vector<std::string>& lines, bool endLast = true) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || endLast) {
            text += '\n';
        }
    }
    return text;
}

AuditVerdict verify(const std::string& text) {
    std::istringstream in(text);
    return verifyAuditChain(in);
}

TEST(AuditChain, EachLineNamesTheHashOfTheOneBefore) {
    const auto lines = chainOfThree();
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(lines[0].rfind("{\"prev\": \"" + std::string(kAuditGenesis) + "\", \"user", 0), 0u);
    // The hash covers the line without its line end, as auditLine() received it.
    EXPECT_NE(lines[1].find(sha256Hex(lines[0])), std::string::npos);
    const AuditVerdict v = verify(joined(lines));
    EXPECT_EQ(v.kind, AuditVerdict::Kind::Holds);
    EXPECT_EQ(v.entries, 3u);
    EXPECT_FALSE(v.lastLineCut);
}

TEST(AuditChain, AnEmptyTrailHolds) {
    const AuditVerdict v = verify("");
    EXPECT_EQ(v.kind, AuditVerdict::Kind::Holds);
    EXPECT_EQ(v.entries, 0u);
}

TEST(AuditChain, TamperingBreaksTheChainAtTheLineAfterIt) {
    struct Case {
        const char* what;
        std::vector<std::string> (*tamper)(std::vector<std::string>);
        std::size_t brokenLine;
    };
    const Case cases[] = {
        {"one byte of an old line changed",
         [](std::vector<std::string> l) {
             l[0][l[0].find("anna")] = 'A';
             return l;
         },
         2},
        {"a line removed",
         [](std::vector<std::string> l) {
             l.erase(l.begin() + 1);
             return l;
         },
         2},
        {"the first line removed",
         [](std::vector<std::string> l) {
             l.erase(l.begin());
             return l;
         },
         1},
        {"two lines swapped",
         [](std::vector<std::string> l) {
             std::swap(l[1], l[2]);
             return l;
         },
         2},
        {"a line that is no entry inserted",
         [](std::vector<std::string> l) {
             l.insert(l.begin() + 2, "{\"user\": \"mallory\"}");
             return l;
         },
         3},
    };
    for (const Case& c : cases) {
        // Each case works on a fresh chain, so one change cannot affect the next case.
        const AuditVerdict v = verify(joined(c.tamper(chainOfThree())));
        EXPECT_EQ(v.kind, AuditVerdict::Kind::Broken) << c.what;
        EXPECT_EQ(v.line, c.brokenLine) << c.what;
        EXPECT_FALSE(v.reason.empty()) << c.what;
    }
}

TEST(AuditChain, ALastLineCutShortIsReportedAsCutNotAsTampering) {
    auto lines = chainOfThree();
    // Half of the third line and no line end: the two whole entries count and the rest only sets
    // the flag.
    lines[2].resize(lines[2].size() / 2);
    const AuditVerdict v = verify(joined(lines, /*endLast=*/false));
    EXPECT_EQ(v.kind, AuditVerdict::Kind::Holds);
    EXPECT_EQ(v.entries, 2u);
    EXPECT_TRUE(v.lastLineCut);
}

} // namespace
} // namespace mivo
