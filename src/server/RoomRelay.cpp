/*
 * Carries bytes both ways between a room's port and an installer's WebSocket. open() opens the
 * port and reports once through its callback; attach() then joins the WebSocket, and port bytes
 * that came earlier wait in early_. Bytes passing either way restart the idle timer. A lost port,
 * a closed WebSocket or the timeout leads to end(), where over_ lets only the first of them
 * through.
 */
#include "server/RoomRelay.h"

#include <QWebSocket>

namespace mivo {
namespace {

// What is kept of the processor's bytes until the installer's WebSocket is there.
constexpr std::size_t kEarlyBytes = 64 * 1024;

} // namespace

RoomRelay::RoomRelay(std::unique_ptr<PortTransport> port, std::chrono::milliseconds idleLimit)
    : port_(std::move(port)) {
    port_->setListener(this);
    idle_.setSingleShot(true);
    idle_.setInterval(idleLimit);
    QObject::connect(&idle_, &QTimer::timeout, this, [this] {
        end("no byte passed for " + std::to_string(idle_.interval() / 1000) + " s");
    });
}

// The listener is removed before abort(), so the port cannot call back into an object being
// destroyed. The ended callback is not called from here.
RoomRelay::~RoomRelay() {
    if (webSocket_) {
        webSocket_->disconnect(this);
    }
    port_->setListener(nullptr);
    if (!over_) {
        port_->abort();
    }
}

void RoomRelay::open(Opened done) {
    openDone_ = std::move(done);
    std::optional<OpenProblem> problem;
    switch (port_->open(PortSettings{}, problem)) {
    // An outcome known at once is still queued, so `done` does not run inside open(). A pending
    // one comes through transportOpened() or transportFailed().
    case PortTransport::Opening::Opened:
        QMetaObject::invokeMethod(
            this, [this] { opened(true, {}); }, Qt::QueuedConnection);
        break;
    case PortTransport::Opening::Pending:
        break;
    case PortTransport::Opening::Failed:
        over_ = true;
        const std::string reason = problem ? problem->reason : std::string("the port did not open");
        QMetaObject::invokeMethod(
            this, [this, reason] { opened(false, reason); }, Qt::QueuedConnection);
        break;
    }
}

void RoomRelay::opened(bool ok, const std::string& reason) {
    if (ok) {
        idle_.start();
    }
    // Moved out of the member before the call, so the outcome is reported once only.
    if (openDone_) {
        auto done = std::move(openDone_);
        openDone_ = {};
        done(ok, reason);
    }
}

void RoomRelay::transportOpened() {
    opened(true, {});
}

void RoomRelay::transportFailed(const std::optional<OpenProblem>& problem) {
    // With over_ set, end() does nothing, so the failure is told through the open callback alone
    // and the destructor does not abort the port.
    over_ = true;
    opened(false, problem ? problem->reason : std::string("the port did not open"));
}

void RoomRelay::attach(QWebSocket* webSocket) {
    webSocket_ = webSocket;
    QObject::connect(webSocket, &QWebSocket::binaryMessageReceived, this,
                     [this](const QByteArray& message) {
                         if (!over_ && !message.isEmpty()) {
                             idle_.start();
                             port_->write(std::string_view(
                                 message.constData(), static_cast<std::size_t>(message.size())));
                         }
                     });
    QObject::connect(webSocket, &QWebSocket::disconnected, this,
                     [this] { end("the installer's link ended"); });
    // The early bytes go out before what the port still holds, which keeps the processor's bytes
    // in order.
    if (!early_.empty()) {
        forward(std::exchange(early_, {}));
    }
    transportReadable();
}

void RoomRelay::transportReadable() {
    while (!over_ && port_->hasInput()) {
        forward(port_->takeInput());
    }
}

void RoomRelay::forward(const std::string& bytes) {
    if (bytes.empty()) {
        return;
    }
    idle_.start();
    if (!webSocket_) {
        // The limit counts what is held plus the new bytes: with 65,000 held, 536 more fit and 537
        // do not.
        if (early_.size() + bytes.size() <= kEarlyBytes) {
            early_ += bytes;
        }
        return;
    }
    webSocket_->sendBinaryMessage(QByteArray::fromStdString(bytes));
    webSocket_->flush();
}

void RoomRelay::transportLost(const char* /*operation*/, const std::string& text) {
    end(text);
}

void RoomRelay::transportDropped(const std::string& text) {
    end(text);
}

void RoomRelay::end(const std::string& reason) {
    if (over_) {
        return;
    }
    over_ = true;
    idle_.stop();
    if (webSocket_) {
        // Disconnected before close(), so that the closing does not come back as the installer's
        // link ending.
        webSocket_->disconnect(this);
        if (webSocket_->state() == QAbstractSocket::ConnectedState) {
            webSocket_->close(QWebSocketProtocol::CloseCodeNormal, QString::fromStdString(reason));
        }
    }
    // What the installer sent last still reaches the processor.
    if (port_->close()) {
        port_->finishClose();
    }
    // Queued, because end() may be running inside a call from the port, the WebSocket or the
    // timer, and the owner's callback may lead to this relay being destroyed. If the relay goes
    // first, the call is dropped.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (ended_) {
                ended_();
            }
        },
        Qt::QueuedConnection);
}

} // namespace mivo
