/*
 * Checks which TLS files a port uses when both its own entry and the command line's defaults may
 * name them, and that a certificate and key come as a pair. The settings outlive a test, so the
 * fixture resets them.
 */
#include "link/TlsFiles.h"

#include <gtest/gtest.h>

#include <ostream>

namespace mivo {

// Found by GoogleTest through argument-dependent lookup, so it must stay in the namespace of
// TlsFiles, outside the unnamed one.
void PrintTo(const TlsFiles& files, std::ostream* out) {
    *out << "{ca \"" << files.ca << "\", cert \"" << files.cert << "\", key \"" << files.key
         << "\"}";
}

namespace {

class TlsFilesTest : public ::testing::Test {
protected:
    // Clears just these two port names; a test that sets another must clear it as well.
    void TearDown() override {
        setDefaultTlsFiles({});
        setPortTlsFiles("tls://a:1", {});
        setPortTlsFiles("tls://b:1", {});
    }
};

TEST_F(TlsFilesTest, APortsOwnFilesComeBeforeTheCommandLinesFieldByField) {
    setDefaultTlsFiles({"cli-ca.pem", "cli.crt", "cli.key"});
    setPortTlsFiles("tls://a:1", {"room-ca.pem", "", ""});
    setPortTlsFiles("tls://b:1", {"", "room.crt", "room.key"});
    EXPECT_EQ(tlsFilesFor("tls://a:1"), (TlsFiles{"room-ca.pem", "cli.crt", "cli.key"}));
    EXPECT_EQ(tlsFilesFor("tls://b:1"), (TlsFiles{"cli-ca.pem", "room.crt", "room.key"}));
    // The name as written: another spelling is another entry.
    EXPECT_EQ(tlsFilesFor("TLS://a:1"), (TlsFiles{"cli-ca.pem", "cli.crt", "cli.key"}));

    setPortTlsFiles("tls://a:1", {});
    EXPECT_EQ(tlsFilesFor("tls://a:1"), (TlsFiles{"cli-ca.pem", "cli.crt", "cli.key"}));
}

TEST_F(TlsFilesTest, ACertificateAndItsKeyGoTogether) {
    EXPECT_EQ(tlsFilesProblem({"ca.pem", "", ""}), "");
    EXPECT_EQ(tlsFilesProblem({"", "c.crt", "c.key"}), "");
    EXPECT_EQ(tlsFilesProblem({"", "c.crt", ""}), "a client certificate needs its key");
    EXPECT_EQ(tlsFilesProblem({"", "", "c.key"}), "a key needs its client certificate");
}

} // namespace
} // namespace mivo
