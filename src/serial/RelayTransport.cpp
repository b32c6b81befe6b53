/*
 * Carries a line's bytes inside a WebSocket over another transport, and keeps the login tokens
 * that the upgrade request needs. Once the stream stands, transportOpened sends the HTTP request
 * and readAnswer judges the reply, so phase_ goes from Connecting through Upgrading to Open, or
 * ends at Closed. From then on write wraps bytes with sendFrame, while takeInput adds what the
 * stream gives to frames_, from which unframe cuts whole frames. phase_ also decides which of the
 * stream's reports reach the listener, and broken_ marks a line that ended inside the WebSocket
 * while the stream may still stand.
 */
#include "serial/RelayTransport.h"

#include "link/NetworkPortName.h"
#include "serial/TcpTransport.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <map>
#include <mutex>

namespace mivo {
namespace {

// The server ends its own link of the room (a goodbye) and opens the raw line before it
// answers the upgrade.
constexpr int kUpgradeLimitMs = 10000;
// Bounds on what a server may send before and inside the line.
constexpr std::size_t kAnswerBytes = 64 * 1024;
constexpr std::uint64_t kFrameBytes = 1024 * 1024;
constexpr const char* kWebSocketGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// The low four bits of a frame's first byte. Values from 0x8 up are control frames, which carry no
// line bytes.
enum Opcode : unsigned char {
    kContinuation = 0x0,
    kText = 0x1,
    kBinary = 0x2,
    kClose = 0x8,
    kPing = 0x9,
    kPong = 0xA,
};

// Guards both the token map and the token source; hold it for as long as a reference from tokens()
// or tokenSource() is in use.
std::mutex tokensMutex;
std::map<std::string, std::string>& tokens() {
    static std::map<std::string, std::string> byServer;
    return byServer;
}
std::function<std::string(const std::string&)>& tokenSource() {
    static std::function<std::string(const std::string&)> source;
    return source;
}

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The value of one header of an HTTP answer's head, or empty.
std::string headerOf(const std::string& head, const std::string& name) {
    // Lowering the case keeps the length, so a position found in the copy also fits the original.
    // The value is cut from the original because its case matters, as in a base64 accept key.
    const std::string lower = lowerAscii(head);
    // The leading line break ties the match to the start of a line, so a name that is the tail of
    // a longer one does not match.
    const std::string wanted = "\r\n" + lowerAscii(name) + ":";
    const auto at = lower.find(wanted);
    if (at == std::string::npos) {
        return {};
    }
    const auto start = at + wanted.size();
    const auto end = head.find("\r\n", start);
    std::string value = head.substr(start, end - start);
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of(" \t") + 1);
    return value;
}

// "409 paused: ..." from the server's JSON error, or the status line alone.
std::string refusalText(int status, const std::string& body) {
    // A body that is not a JSON object gives an empty object here, which leaves just the status
    // number as the text.
    const QJsonObject error = QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
    std::string text = std::to_string(status);
    if (const QString word = error.value("error").toString(); !word.isEmpty()) {
        text += " " + word.toStdString();
    }
    if (const QString detail = error.value("detail").toString(); !detail.isEmpty()) {
        text += ": " + detail.toStdString();
    }
    return text;
}

} // namespace

void setRelayToken(const std::string& server, const std::string& token) {
    const std::lock_guard lock(tokensMutex);
    if (token.empty()) {
        tokens().erase(server);
    } else {
        tokens()[server] = token;
    }
}

std::string relayTokenFor(const std::string& server) {
    std::function<std::string(const std::string&)> source;
    {
        const std::lock_guard lock(tokensMutex);
        const auto found = tokens().find(server);
        if (found != tokens().end()) {
            return found->second;
        }
        // The source is copied under the lock but called after it is released, so it may itself
        // call setRelayToken without a deadlock. Its result is not stored: it is asked again each
        // time until a token is set.
        source = tokenSource();
    }
    return source ? source(server) : std::string{};
}

void setRelayTokenSource(std::function<std::string(const std::string& server)> source) {
    const std::lock_guard lock(tokensMutex);
    tokenSource() = std::move(source);
}

RelayTransport::RelayTransport(std::string device, std::unique_ptr<PortTransport> stream)
    : PortTransport(std::move(device)), stream_(std::move(stream)) {
    stream_->setListener(this);
    limit_.setSingleShot(true);
    QObject::connect(&limit_, &QTimer::timeout, this, [this] {
        failOpen("no answer from the server within " + std::to_string(kUpgradeLimitMs / 1000) +
                 " s");
    });
}

RelayTransport::~RelayTransport() {
    limit_.stop();
    // The stream goes first, while the members that its listener calls would touch still exist.
    // Left to member order it would go after the strings and the timer, being declared before
    // them.
    stream_.reset();
}

PortTransport::Opening RelayTransport::open(const PortSettings& settings,
                                            std::optional<OpenProblem>& problem) {
    const auto name = parseRelayPortName(device());
    if (!name) {
        problem = OpenProblem{};
        problem->kind = OpenProblem::Kind::Unreachable;
        problem->device = device();
        problem->reason = std::string("not a room through its server: ") + kRelayPortForms;
        return Opening::Failed;
    }
    room_ = percentEncodeRoom(name->room);
    // An IPv6 address needs brackets to keep its colons apart from the port's: "::1" with port
    // 8443 becomes "[::1]:8443".
    const std::string host =
        name->host.find(':') != std::string::npos ? "[" + name->host + "]" : name->host;
    hostHeader_ = host + ":" + std::to_string(name->port);
    // Set before the stream opens, since transportOpened and transportFailed ignore a call in any
    // other phase.
    phase_ = Phase::Connecting;
    switch (stream_->open(settings, problem)) {
    case Opening::Failed:
        phase_ = Phase::Closed;
        return Opening::Failed;
    case Opening::Opened:
        // A stream that opens at once makes no listener call of its own, so the upgrade is started
        // by hand. The result is still Pending, because the server has yet to answer.
        transportOpened();
        break;
    case Opening::Pending:
        break;
    }
    return phase_ == Phase::Closed ? Opening::Failed : Opening::Pending;
}

void RelayTransport::transportOpened() {
    if (phase_ != Phase::Connecting) {
        return;
    }
    const auto name = parseRelayPortName(device());
    const std::string server = relayServerName(*name);
    const std::string token = relayTokenFor(server);
    // Has to come before the token check: failOpen does nothing outside this phase.
    phase_ = Phase::Upgrading;
    if (token.empty()) {
        failOpen("not logged in to " + server + " (mivo-cli login " + server + " --user NAME)");
        return;
    }
    // Sixteen random bytes, 24 characters in base64. key_ is kept because readAnswer derives the
    // expected accept value from it.
    QByteArray nonce(16, '\0');
    QRandomGenerator::system()->generate(nonce.begin(), nonce.end());
    key_ = nonce.toBase64().toStdString();
    stream_->write("GET /api/rooms/" + room_ +
                   "/line HTTP/1.1\r\n"
                   "Host: " +
                   hostHeader_ +
                   "\r\n"
                   "Upgrade: websocket\r\n"
                   "Connection: Upgrade\r\n"
                   "Sec-WebSocket-Version: 13\r\n"
                   "Sec-WebSocket-Key: " +
                   key_ + "\r\nAuthorization: Bearer " + token + "\r\n\r\n");
    // The same limit is kept twice: limit_ fires only from the event loop, while waitForOpen
    // blocks without one and reads deadline_ instead.
    deadline_ = QDeadlineTimer(kUpgradeLimitMs);
    limit_.start(kUpgradeLimitMs);
    readAnswer();
}

// Can be called repeatedly as pieces arrive: answer_ collects them, and an incomplete answer just
// returns to wait for the next call.
void RelayTransport::readAnswer() {
    while (phase_ == Phase::Upgrading && stream_->hasInput()) {
        answer_ += stream_->takeInput();
        if (answer_.size() > kAnswerBytes) {
            failOpen("the server's answer is too long");
            return;
        }
    }
    if (phase_ != Phase::Upgrading) {
        return;
    }
    const auto headEnd = answer_.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
        if (!stream_->usable()) {
            failOpen("the server ended the connection without an answer");
        }
        return;
    }
    // Keeps the line break after the last header, so that headerOf finds an end for that one too.
    const std::string head = answer_.substr(0, headEnd + 2);
    const auto space = head.find(' ');
    // For "HTTP/1.1 101 Switching Protocols" the first space is at 8 and atoi reads 101, stopping
    // at the next space. No space or no number gives 0, reported below as not HTTP.
    const int status = space == std::string::npos ? 0 : std::atoi(head.c_str() + space + 1);
    if (status == 101) {
        // The server proves that it understood the upgrade by returning the base64 SHA-1 of the
        // key joined to the protocol's fixed GUID.
        const QByteArray accept =
            QCryptographicHash::hash(QByteArray::fromStdString(key_ + kWebSocketGuid),
                                     QCryptographicHash::Sha1)
                .toBase64();
        if (headerOf(head, "Sec-WebSocket-Accept") != accept.toStdString()) {
            failOpen("the server's WebSocket answer does not match the request");
            return;
        }
        limit_.stop();
        // Whatever followed the blank line already belongs to the WebSocket and would be lost if
        // it went with the answer.
        frames_ = answer_.substr(headEnd + 4);
        answer_.clear();
        phase_ = Phase::Open;
        listener().transportOpened();
        if (!frames_.empty()) {
            // These bytes have left the stream, which may not signal again for them. The call is
            // queued so that it comes from the event loop after transportOpened has returned, and
            // it is dropped if this object is gone by then.
            QMetaObject::invokeMethod(
                this, [this] { listener().transportReadable(); }, Qt::QueuedConnection);
        }
        return;
    }
    const std::string body = answer_.substr(headEnd + 4);
    // Without a Content-Length this is 0: nothing more is waited for and the reason holds the
    // status alone.
    const std::size_t length =
        static_cast<std::size_t>(std::atoll(headerOf(head, "Content-Length").c_str()));
    if (body.size() < length && stream_->usable()) {
        return; // the rest of the reason is on its way
    }
    std::string reason = status == 0 ? std::string("the server did not answer in HTTP")
                                     : refusalText(status, body.substr(0, length));
    if (status == 401) {
        const auto name = parseRelayPortName(device());
        reason += " (log in again: mivo-cli login " + relayServerName(*name) + " --user NAME)";
    }
    failOpen(reason);
}

void RelayTransport::failOpen(const std::string& reason) {
    // Lets just the first end of an upgrade count, so callers may call this after readAnswer
    // without checking whether it has already settled the matter.
    if (phase_ != Phase::Upgrading) {
        return;
    }
    limit_.stop();
    stream_->abort();
    phase_ = Phase::Closed;
    OpenProblem problem;
    problem.kind = OpenProblem::Kind::Unreachable;
    problem.device = device();
    problem.reason = reason;
    listener().transportFailed(problem);
}

bool RelayTransport::waitForOpen() {
    if (phase_ == Phase::Connecting && !stream_->waitForOpen()) {
        return false;
    }
    while (phase_ == Phase::Upgrading) {
        const auto left = static_cast<int>(deadline_.remainingTime());
        if (left <= 0) {
            // Moves phase_ to Closed, which ends the loop.
            failOpen("no answer from the server within " + std::to_string(kUpgradeLimitMs / 1000) +
                     " s");
        } else if (stream_->waitForInput(left) || !stream_->usable()) {
            // Also reached when the stream is no longer usable, so that readAnswer can take what
            // is left and then fail the open.
            readAnswer();
        }
    }
    return phase_ == Phase::Open;
}

void RelayTransport::transportFailed(const std::optional<OpenProblem>& problem) {
    if (phase_ != Phase::Connecting) {
        return;
    }
    phase_ = Phase::Closed;
    listener().transportFailed(problem);
}

void RelayTransport::transportReadable() {
    if (phase_ == Phase::Upgrading) {
        readAnswer();
    } else if (phase_ == Phase::Open) {
        listener().transportReadable();
    }
}

void RelayTransport::transportWritten() {
    if (phase_ == Phase::Open) {
        listener().transportWritten();
    }
}

void RelayTransport::transportLost(const char* operation, const std::string& text) {
    if (phase_ == Phase::Upgrading) {
        failOpen(text);
    } else if (phase_ == Phase::Open) {
        listener().transportLost(operation, text);
    }
}

void RelayTransport::transportDropped(const std::string& text) {
    if (phase_ == Phase::Upgrading) {
        // The refusal may have arrived just ahead of the disconnect, so it is read first; failOpen
        // then acts only if the answer left the upgrade undecided.
        readAnswer();
        failOpen("the server ended the connection without an answer");
    } else if (phase_ == Phase::Open && !broken_) {
        listener().transportDropped(text);
    }
}

void RelayTransport::transportError(const char* operation, const std::string& text) {
    listener().transportError(operation, text);
}

void RelayTransport::transportNote(const std::string& text) {
    listener().transportNote(text);
}

void RelayTransport::transportClosed() {
    listener().transportClosed();
}

void RelayTransport::sendFrame(unsigned char opcode, std::string_view payload) {
    std::string frame;
    // The high bit marks a final frame: each message goes out whole, in one frame.
    frame += static_cast<char>(0x80 | opcode);
    const std::uint64_t size = payload.size();
    // The length takes the shortest form, high byte first, and the high bit of the second byte
    // announces the mask. 5 bytes give 0x85; 300 bytes give 0xFE 0x01 0x2C; above 65535 eight
    // length bytes follow 0xFF.
    if (size < 126) {
        frame += static_cast<char>(0x80 | size);
    } else if (size <= 0xffff) {
        frame += static_cast<char>(0x80 | 126);
        frame += static_cast<char>(size >> 8);
        frame += static_cast<char>(size & 0xff);
    } else {
        frame += static_cast<char>(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8) {
            frame += static_cast<char>((size >> shift) & 0xff);
        }
    }
    // A client masks every frame it sends.
    const quint32 mask = QRandomGenerator::system()->generate();
    const char key[4] = {static_cast<char>(mask >> 24), static_cast<char>(mask >> 16),
                         static_cast<char>(mask >> 8), static_cast<char>(mask)};
    frame.append(key, 4);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        frame += static_cast<char>(payload[i] ^ key[i % 4]);
    }
    stream_->write(frame);
}

void RelayTransport::write(std::string_view bytes) {
    if (phase_ == Phase::Open && !broken_ && !bytes.empty()) {
        sendFrame(kBinary, bytes);
    }
}

bool RelayTransport::waitForInput(int timeoutMs) {
    return !frames_.empty() || stream_->waitForInput(timeoutMs);
}

// Nothing leaves frames_ until a frame is there in full, so each early return keeps the partial
// frame for the next call. The bytes 82 03 61 62 63 give "abc" and remove five bytes.
std::string RelayTransport::unframe() {
    std::string data;
    for (;;) {
        if (frames_.size() < 2) {
            return data;
        }
        const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(frames_[i]); };
        const unsigned char opcode = byte(0) & 0x0f;
        const bool masked = (byte(1) & 0x80) != 0;
        std::uint64_t size = byte(1) & 0x7f;
        std::size_t at = 2;
        // 126 and 127 are not lengths but markers for a length in the next 2 or 8 bytes.
        if (size >= 126) {
            const std::size_t width = size == 126 ? 2 : 8;
            if (frames_.size() < at + width) {
                return data;
            }
            size = 0;
            for (std::size_t i = 0; i < width; ++i) {
                size = (size << 8) | byte(at + i);
            }
            at += width;
        }
        // Tested before waiting for the payload, so an oversized length is refused from the header
        // alone. Exactly 1 MiB still passes.
        if (size > kFrameBytes) {
            broken_ = true;
            listener().transportLost("read()", device() + ": the server sent a frame too long");
            return data;
        }
        const std::size_t maskAt = at;
        at += masked ? 4 : 0;
        if (frames_.size() < at + size) {
            return data;
        }
        std::string payload = frames_.substr(at, size);
        if (masked) {
            for (std::size_t i = 0; i < payload.size(); ++i) {
                payload[i] = static_cast<char>(payload[i] ^ frames_[maskAt + i % 4]);
            }
        }
        frames_.erase(0, at + size);
        switch (opcode) {
        case kBinary:
        // The line is a stream of bytes, so the pieces of a fragmented binary message are handed
        // on as they come, without joining them first.
        case kContinuation:
            data += payload;
            break;
        case kPing:
            sendFrame(kPong, payload);
            break;
        case kClose:
            // A close payload starts with a two-byte status code, and any text after it is the
            // reason.
            ended_ = payload.size() > 2 ? payload.substr(2) : std::string("the relay ended");
            if (!broken_) {
                // Set before the listener is told, so usable() is already false by then and the
                // stream's own disconnect is not reported a second time.
                broken_ = true;
                sendFrame(kClose, payload.substr(0, 2));
                listener().transportDropped(device() + ": the server ended the line (" + ended_ +
                                            ")");
            }
            return data;
        case kText:
        case kPong:
        default:
            break; // no line bytes
        }
    }
}

std::string RelayTransport::takeInput() {
    // Until the line is open the stream's bytes belong to the upgrade answer, which readAnswer
    // collects.
    if (phase_ != Phase::Open) {
        return {};
    }
    frames_ += stream_->takeInput();
    return unframe();
}

void RelayTransport::purgeInput() {
    // A partial frame in frames_ keeps hasInput true though nothing can be taken, so the count is
    // what ends the loop then.
    for (int taken = 0; hasInput() && !broken_ && taken < 16; ++taken) {
        takeInput();
    }
}

bool RelayTransport::usable() {
    return phase_ == Phase::Open && !broken_ && stream_->usable();
}

bool RelayTransport::close() {
    limit_.stop();
    if (phase_ == Phase::Open && !broken_ && stream_->usable()) {
        // 0x03E8 is 1000, the WebSocket code for a normal closure, high byte first.
        sendFrame(kClose, std::string("\x03\xe8", 2)); // a normal end
    }
    // Closed before the stream is, so later data or a disconnect is not passed on; transportClosed
    // has no phase check and still gets through.
    phase_ = Phase::Closed;
    return stream_->close();
}

void RelayTransport::abort() {
    limit_.stop();
    phase_ = Phase::Closed;
    stream_->abort();
}

std::string RelayTransport::whyEnded() const {
    // The reason from the server's close frame wins over the stream's account, which knows just
    // how the connection ended.
    return !ended_.empty() ? ended_ : stream_->whyEnded();
}

} // namespace mivo
