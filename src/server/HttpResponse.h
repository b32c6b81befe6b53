#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mivo {

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers; // beside the ones every answer has
};

// The bytes of `response`. Every answer says Cache-Control: no-store, since most carry
// tokens, rights or a room's state, and names no Access-Control-Allow-Origin: only pages of the
// server's own origin may read it.
std::string serialiseResponse(const HttpResponse& response, bool keepAlive);

// {"error": ERROR, "detail": DETAIL}
HttpResponse jsonError(int status, const std::string& error, const std::string& detail);

} // namespace mivo
