/*
 * Turns a connection's byte stream into whole requests, one at a time. Bytes gather in one buffer
 * until a blank line ends the headers; that block is checked line by line, and then the body is
 * waited for by its declared length. The caller feeds bytes, takes a request once the state is
 * Complete and then looks at the state again, since taking one already parses what follows it. A
 * refusal is final: later bytes are ignored.
 */
#include "server/HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace mivo {
namespace {

bool isTokenChar(char c) {
    // The character functions are undefined for negative values, which a plain char above 0x7f can
    // be.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0) {
        return true;
    }
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) {
    // all_of is true for an empty range, so emptiness is ruled out separately; this refuses a
    // header line that starts with a colon.
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Visible ASCII, spaces and tabs, and bytes of UTF-8: no control characters.
bool isFieldValue(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7f;
    });
}

// The result is a view into the caller's text, valid only as long as that is. Text made of blanks
// alone ends up empty.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

// An absent header and one with an empty value both give an empty string. The name must already be
// in lower case, as the map's keys are.
std::string HttpRequest::header(const std::string& lowerName) const {
    const auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

// Without a Connection header, HTTP/1.1 stays open and HTTP/1.0 closes. The whole value is
// compared, ignoring case.
bool HttpRequest::keepAlive() const {
    const std::string connection = lower(header("connection"));
    if (http10) {
        return connection == "keep-alive";
    }
    return connection != "close";
}

// Decodes in one pass, so %2541 gives %41 and not A. On failure, out keeps what was decoded before
// the bad escape.
bool percentDecode(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must exist: in %4 the index 0 + 2 reaches the size 2 and fails, while %41
        // has size 3 and gives 4 * 16 + 1 = 65, the letter A.
        if (i + 2 >= text.size()) {
            return false;
        }
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

HttpRequestParser::State HttpRequestParser::refuse(int status, std::string detail) {
    state_ = State::Refused;
    refusalStatus_ = status;
    refusalDetail_ = std::move(detail);
    // What came after the refused bytes is dropped too, as no request boundary can be relied on
    // any more.
    buffer_.clear();
    return state_;
}

HttpRequestParser::State HttpRequestParser::parseHeaders(std::string_view block) {
    const std::size_t lineEnd = block.find("\r\n");
    const std::string_view requestLine = block.substr(0, lineEnd);
    const std::size_t firstSpace = requestLine.find(' ');
    const std::size_t lastSpace = requestLine.rfind(' ');
    // Fewer than two spaces are caught here. With more, as in GET /a b HTTP/1.1, the target
    // becomes "/a b" and its space is refused below.
    if (firstSpace == std::string_view::npos || firstSpace == lastSpace) {
        return refuse(400, "the request line is not METHOD TARGET VERSION");
    }
    const std::string_view method = requestLine.substr(0, firstSpace);
    const std::string_view target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const std::string_view version = requestLine.substr(lastSpace + 1);
    if (!isToken(method)) {
        return refuse(400, "the method is not a token");
    }
    if (target.empty() || target.front() != '/' ||
        std::any_of(target.begin(), target.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u <= 0x20 || u >= 0x7f;
        })) {
        return refuse(400, "the target is not a path");
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        return refuse(400, "only HTTP/1.1 and HTTP/1.0 are served");
    }
    current_ = HttpRequest{};
    current_.method = std::string(method);
    current_.target = std::string(target);
    current_.http10 = version == "HTTP/1.0";

    // The block comes without its closing blank line, so the last line has no line end and npos
    // marks it. A request line alone leaves no headers to read.
    std::string_view rest =
        lineEnd == std::string_view::npos ? std::string_view() : block.substr(lineEnd + 2);
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        const std::size_t colon = line.find(':');
        // A line folded onto the one before, or a space before the colon, is read differently
        // by different readers: refused.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) {
            return refuse(400, "a header line is not NAME: VALUE");
        }
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (!isFieldValue(value)) {
            return refuse(400, "a header holds a control character");
        }
        const std::string name = lower(line.substr(0, colon));
        // Repeated headers are joined in order, so values a and b become "a, b". The three named
        // here must have a single value, so a second one is refused even if it is equal.
        if (current_.headers.count(name) != 0) {
            if (name == "content-length" || name == "host" || name == "authorization") {
                return refuse(400, "the header " + name + " is given twice");
            }
            current_.headers[name] += ", " + std::string(value);
        } else {
            current_.headers[name] = std::string(value);
        }
    }
    if (!current_.http10 && current_.headers.count("host") == 0) {
        return refuse(400, "an HTTP/1.1 request needs a Host header");
    }
    if (current_.headers.count("transfer-encoding") != 0) {
        return refuse(400, "bodies are taken with a Content-Length only");
    }
    // The parser is reused along the connection, so the previous request's length must not carry
    // over.
    bodyLength_ = 0;
    if (const auto it = current_.headers.find("content-length"); it != current_.headers.end()) {
        const std::string& text = it->second;
        // Twelve digits at most always fit an unsigned long long, so the conversion below cannot
        // overflow or throw. Signs and blanks within the value fail the digit check.
        if (text.empty() || text.size() > 12 ||
            !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return refuse(400, "the Content-Length is not a number");
        }
        const unsigned long long length = std::stoull(text);
        if (length > kMaxBodyBytes) {
            return refuse(413, "a body may hold at most " + std::to_string(kMaxBodyBytes / 1024) +
                                   " KiB");
        }
        bodyLength_ = static_cast<std::size_t>(length);
    }
    headersDone_ = true;
    // Here NeedMore only means not refused; advance goes straight on to the body.
    return State::NeedMore;
}

HttpRequestParser::State HttpRequestParser::advance() {
    if (!headersDone_) {
        // Blank lines before a request are allowed and skipped.
        while (buffer_.rfind("\r\n", 0) == 0) {
            buffer_.erase(0, 2);
        }
        const std::size_t end = buffer_.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (buffer_.size() > kMaxHeaderBytes) {
                return refuse(431, "the headers may hold at most " +
                                       std::to_string(kMaxHeaderBytes / 1024) + " KiB");
            }
            return State::NeedMore;
        }
        // The limit is checked again because the end of oversized headers can arrive in the same
        // feed as their start.
        if (end > kMaxHeaderBytes) {
            return refuse(431, "the headers may hold at most " +
                                   std::to_string(kMaxHeaderBytes / 1024) + " KiB");
        }
        // A copy, because parseHeaders works on views while the buffer is erased here and cleared
        // by a refusal.
        const std::string block = buffer_.substr(0, end);
        std::string raw = buffer_.substr(0, end + 4);
        buffer_.erase(0, end + 4);
        if (parseHeaders(block) == State::Refused) {
            return state_;
        }
        // Set only after parsing, which replaces current_ with a fresh request.
        current_.raw = std::move(raw);
    }
    // A partial body stays in the buffer, and the next feed resumes here without parsing the
    // headers again. A length of 0 passes at once.
    if (buffer_.size() < bodyLength_) {
        return State::NeedMore;
    }
    current_.body = buffer_.substr(0, bodyLength_);
    current_.raw += current_.body;
    buffer_.erase(0, bodyLength_);
    headersDone_ = false;
    state_ = State::Complete;
    return state_;
}

HttpRequestParser::State HttpRequestParser::feed(std::string_view bytes) {
    if (state_ == State::Refused) {
        return state_;
    }
    buffer_.append(bytes);
    if (state_ == State::Complete) {
        return state_; // the request before is still to be taken
    }
    return advance();
}

// Call only when the state is Complete. The request is moved out before advance, which may
// overwrite current_ with the next one already buffered.
HttpRequest HttpRequestParser::take() {
    HttpRequest request = std::move(current_);
    current_ = HttpRequest{};
    // advance leaves state_ alone when it needs more bytes, so it must be reset first or the taken
    // request would still seem Complete.
    state_ = State::NeedMore;
    advance();
    return request;
}

} // namespace mivo
