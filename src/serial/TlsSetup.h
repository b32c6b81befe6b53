#pragma once

#include "link/TlsFiles.h"

#include <QList>
#include <QSslConfiguration>
#include <QSslError>

#include <optional>
#include <string>

namespace mivo {

// The TLS side of a connection to a bridge: TLS 1.2 or newer, the bridge's certificate checked
// against the CA file (or the system's CAs without one) and its host name, and the console's
// own certificate and key when given. None, with the reason, when a file cannot be used: a
// port that cannot be checked is never opened unchecked.
std::optional<QSslConfiguration> tlsConfiguration(const TlsFiles& files, std::string& problem);

// Why the handshake refused the bridge, in words: "the bridge's certificate is not trusted
// (signed by no CA of FILE)", "the bridge's certificate is for room-bridge, 10.0.0.7, not for
// HOST", ...
std::string describeCertificateErrors(const QList<QSslError>& errors, const std::string& host,
                                      const TlsFiles& files);

// Why a connection that was secured ended before the bridge sent a byte: a bridge that
// requires a client certificate ends it so when it does not like the console's (TLS 1.3 says
// nothing more to the client).
std::string endedAfterHandshake(const TlsFiles& files);

} // namespace mivo
