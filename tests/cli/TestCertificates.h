#pragma once

// Certificates made by a test with openssl req: a CA and a bridge certificate it signed for
// 127.0.0.1 (by address only), a second CA that signed nothing of the bridge's, and a console's
// self-signed client certificate with a ser2net authentication folder that allows it.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace mivo::test {

struct TestCertificates {
    std::filesystem::path ca;
    std::filesystem::path otherCa;
    std::filesystem::path bridgeCertificate;
    std::filesystem::path bridgeKey;
    std::filesystem::path clientCertificate;
    std::filesystem::path clientKey;
    std::filesystem::path authDir; // AUTHDIR/mivo-console/allowed_certs holds the client's

    static constexpr const char* kClientName = "mivo-console";

    // False when openssl is missing or fails.
    bool make(const std::filesystem::path& dir) {
        namespace fs = std::filesystem;
        fs::create_directories(dir);
        ca = dir / "ca.crt";
        otherCa = dir / "other-ca.crt";
        bridgeCertificate = dir / "bridge.crt";
        bridgeKey = dir / "bridge.key";
        clientCertificate = dir / "console.crt";
        clientKey = dir / "console.key";
        authDir = dir / "auth";
        const fs::path allowed = authDir / kClientName / "allowed_certs";
        fs::create_directories(allowed);
        const std::string d = "'" + dir.string() + "'/";
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        const std::string quiet = " 2>/dev/null";
        const std::string commands[] = {
            "openssl req -x509" + ec + " -days 2 -subj /CN=mivo-test-ca -keyout " + d +
                "ca.key -out " + d + "ca.crt" + quiet,
            "openssl req -x509" + ec + " -days 2 -subj /CN=mivo-other-ca -keyout " + d +
                "other-ca.key -out " + d + "other-ca.crt" + quiet,
            "openssl req" + ec + " -subj /CN=room-bridge -keyout " + d + "bridge.key -out " + d +
                "bridge.csr" + quiet,
            "printf 'subjectAltName=IP:127.0.0.1\\n' > " + d + "san.ext",
            "openssl x509 -req -in " + d + "bridge.csr -CA " + d + "ca.crt -CAkey " + d +
                "ca.key -CAcreateserial -days 2 -extfile " + d + "san.ext -out " + d +
                "bridge.crt" + quiet,
            "openssl req -x509" + ec + " -days 2 -subj /CN=" + kClientName + " -keyout " + d +
                "console.key -out " + d + "console.crt" + quiet,
            "cp " + d + "console.crt '" + allowed.string() + "'/ && openssl rehash '" +
                allowed.string() + "'" + quiet,
        };
        for (const std::string& command : commands) {
            if (std::system(command.c_str()) != 0) {
                return false;
            }
        }
        return true;
    }
};

} // namespace mivo::test
