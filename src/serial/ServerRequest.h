#pragma once

#include "link/NetworkPortName.h"
#include "link/TlsFiles.h"

#include <string>

namespace mivo {

// What a venue server answered to one request; `problem` says why there is no answer (the
// server not reached, its certificate refused naming the host and the reason).
struct ServerAnswer {
    int status = 0;
    std::string body;
    std::string problem;
};

// POSTs a JSON body to the server of `server` ("mivos://" over TLS checked against `files.ca`
// or the system's CAs; "mivo://" on loopback in the clear), with the bearer token when one is
// given, and waits for the whole answer within a bound.
ServerAnswer postToServer(const RelayPortName& server, const std::string& path,
                          const std::string& body, const std::string& token, const TlsFiles& files);

// "401 no token: ..." from a JSON error answer, or the status alone.
std::string serverRefusal(const ServerAnswer& answer);

} // namespace mivo
