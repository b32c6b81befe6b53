/*
 * Builds answers in two steps: an error is put into a response as JSON, and any response is then
 * flattened into the bytes for the socket. Whether the connection stays open is passed in by the
 * caller, as the response does not hold it.
 */
#include "server/HttpResponse.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace mivo {
namespace {

const char* reasonPhrase(int status) {
    switch (status) {
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Content Too Large";
    case 415:
        return "Unsupported Media Type";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    // A status without an entry is still sent with its number, only with this phrase.
    default:
        return "Unknown";
    }
}

} // namespace

std::string serialiseResponse(const HttpResponse& response, bool keepAlive) {
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
                      reasonPhrase(response.status) + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    // The length counts bytes, not characters, and tells the client where the body ends on a
    // connection kept open: a body of {} gives 2.
    out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n";
    out += "X-Content-Type-Options: nosniff\r\n";
    for (const auto& [name, value] : response.headers) {
        out += name + ": " + value + "\r\n";
    }
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    // This empty line separates the headers from the body, so every header must be added before
    // it.
    out += "\r\n";
    out += response.body;
    return out;
}

// Quotes and line breaks in either text are escaped by the JSON writer. The content type stays at
// the response's default, application/json.
HttpResponse jsonError(int status, const std::string& error, const std::string& detail) {
    const QJsonObject object{{"error", QString::fromStdString(error)},
                             {"detail", QString::fromStdString(detail)}};
    HttpResponse response;
    response.status = status;
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    return response;
}

} // namespace mivo
