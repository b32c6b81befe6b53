#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace mivo {

// One HTTP/1.1 request as the venue server takes it: a Content-Length body or none.
struct HttpRequest {
    std::string method;
    std::string target;                         // as sent: path and query, still percent-encoded
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    bool http10 = false;
    std::string raw; // the request's bytes as they came, to hand it on whole

    std::string header(const std::string& lowerName) const;
    bool keepAlive() const;
};

// Reads requests from a connection's bytes, strictly: anything a well-behaved client never
// sends is refused rather than guessed at, so that no proxy in front can read one request where
// the server reads another.
class HttpRequestParser {
public:
    static constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
    static constexpr std::size_t kMaxBodyBytes = 64 * 1024;

    enum class State { NeedMore, Complete, Refused };

    // Takes more bytes of the connection. A body that would exceed kMaxBodyBytes is refused as
    // soon as its length is known, before any of it is read.
    State feed(std::string_view bytes);
    State state() const { return state_; }
    // With Complete: the request, after which the parser reads the next one from what is left.
    HttpRequest take();
    // With Refused: the status to answer and why; the connection is then closed.
    int refusalStatus() const { return refusalStatus_; }
    const std::string& refusalDetail() const { return refusalDetail_; }
    // Bytes after the last request taken, not yet part of one.
    const std::string& pending() const { return buffer_; }
    // Whether any byte of a request not yet taken has arrived.
    bool midRequest() const { return !buffer_.empty() || headersDone_; }

private:
    State refuse(int status, std::string detail);
    State parseHeaders(std::string_view block);
    State advance();

    std::string buffer_;
    bool headersDone_ = false;
    std::size_t bodyLength_ = 0;
    HttpRequest current_;
    State state_ = State::NeedMore;
    int refusalStatus_ = 0;
    std::string refusalDetail_;
};

// Percent-decoding of one path segment or query value; false for a malformed escape.
bool percentDecode(std::string_view text, std::string& out);

} // namespace mivo
