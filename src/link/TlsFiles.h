#pragma once

#include <string>

namespace mivo {

// What the console needs to reach a bridge over TLS: the CA certificates that vouch for the
// bridge (PEM; empty: the system's), and for a bridge that asks for one a certificate of the
// console's own with its private key (PEM, both or neither).
struct TlsFiles {
    std::string ca;
    std::string cert;
    std::string key;

    bool operator==(const TlsFiles&) const = default;
};

// The files a TLS port is opened with. A port is named by its text alone wherever it is opened
// (a read, a room's job, the window's scan), so they are kept here, for the whole process: a
// port's own (a venue's room) where it has them, field by field, otherwise those given on the
// command line. Safe to call from any thread.
void setDefaultTlsFiles(const TlsFiles& files);
void setPortTlsFiles(const std::string& port, const TlsFiles& files);
TlsFiles tlsFilesFor(const std::string& port);

// Why the files cannot be used together, or empty: a certificate without its key or a key
// without its certificate.
std::string tlsFilesProblem(const TlsFiles& files);

} // namespace mivo
