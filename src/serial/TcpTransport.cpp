#include "serial/TcpTransport.h"

#include <QTcpSocket>

#include <algorithm>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace mivo {
namespace {

// How long a closing network port waits for the far end to take the last frame and close.
constexpr int kCloseLimitMs = 500;
// What a network port holds of received bytes: a peer that sends faster than they are handled
// is held back by the connection itself rather than by the console's memory.
constexpr qint64 kReadBufferBytes = 64 * 1024;
constexpr qint64 kReadChunkBytes = 4096;

std::string connectFailure(const QTcpSocket& socket) {
    switch (socket.error()) {
    case QAbstractSocket::HostNotFoundError:
        return "name not resolved";
    case QAbstractSocket::ConnectionRefusedError:
        return "connection refused";
    case QAbstractSocket::SocketTimeoutError:
        return noAnswerWithin(std::chrono::milliseconds(kConnectLimitMs));
    default:
        return socket.errorString().toStdString();
    }
}

int remainingMs(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

TcpTransport::TcpTransport(std::string device, NetworkPortName place,
                           std::unique_ptr<QTcpSocket> socket)
    : PortTransport(std::move(device)), place_(std::move(place)),
      socket_(socket ? std::move(socket) : std::make_unique<QTcpSocket>()) {
    limit_.setSingleShot(true);
}

TcpTransport::~TcpTransport() {
    if (phase_ == Phase::Closing) {
        setListener(nullptr);
        finishClose();
    }
    release();
}

PortTransport::Opening TcpTransport::open(const PortSettings& /*settings*/,
                                          std::optional<OpenProblem>& /*problem*/) {
    phase_ = Phase::Connecting;
    socket_->setReadBufferSize(kReadBufferBytes);
    deadline_ = QDeadlineTimer(kConnectLimitMs);
    // The socket's verdict is taken once it has said everything of this step.
    const auto check = [this] {
        QMetaObject::invokeMethod(
            this, [this] { checkConnecting(); }, Qt::QueuedConnection);
    };
    QObject::connect(socket_.get(), &QAbstractSocket::errorOccurred, this, check);
    QObject::connect(socket_.get(), &QAbstractSocket::stateChanged, this, check);
    QObject::connect(&limit_, &QTimer::timeout, this, [this] {
        if (phase_ == Phase::Connecting) {
            failOpen(noAnswerWithin(std::chrono::milliseconds(kConnectLimitMs)));
        }
    });
    limit_.start(kConnectLimitMs);
    startConnecting();
    return Opening::Pending;
}

void TcpTransport::startConnecting() {
    QObject::connect(socket_.get(), &QAbstractSocket::connected, this, [this] { lineReady(); });
    socket_->connectToHost(QString::fromStdString(place_.host), place_.port);
}

bool TcpTransport::waitForLine(int timeoutMs) {
    return socket_->waitForConnected(timeoutMs);
}

void TcpTransport::checkConnecting() {
    if (phase_ == Phase::Connecting && socket_->state() == QAbstractSocket::UnconnectedState) {
        failOpen(connectFailure(*socket_));
    }
}

bool TcpTransport::waitForOpen() {
    while (phase_ == Phase::Connecting) {
        const int left = remainingMs(deadline_);
        if (left <= 0) {
            failOpen(noAnswerWithin(std::chrono::milliseconds(kConnectLimitMs)));
            break;
        }
        if (!waitForLine(left)) {
            checkConnecting();
        }
    }
    return phase_ == Phase::Open;
}

void TcpTransport::lineReady() {
    if (phase_ != Phase::Connecting) {
        return;
    }
    phase_ = Phase::Open;
    limit_.stop();
    QObject::disconnect(socket_.get(), nullptr, this, nullptr);
    QObject::disconnect(&limit_, nullptr, this, nullptr);
    // A live frame goes out at once rather than waiting for more to fill a segment.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QObject::connect(socket_.get(), &QIODevice::readyRead, this,
                     [this] { listener().transportReadable(); });
    QObject::connect(socket_.get(), &QIODevice::bytesWritten, this,
                     [this] { listener().transportWritten(); });
    QObject::connect(socket_.get(), &QAbstractSocket::errorOccurred, this, [this] { onGone(); });
    QObject::connect(socket_.get(), &QAbstractSocket::disconnected, this, [this] { onGone(); });
    listener().transportOpened();
}

void TcpTransport::failOpen(const std::string& reason) {
    if (phase_ != Phase::Connecting) {
        return;
    }
    release();
    phase_ = Phase::Closed;
    OpenProblem problem;
    problem.kind = OpenProblem::Kind::Unreachable;
    problem.device = device();
    problem.reason = reason;
    listener().transportFailed(problem);
}

void TcpTransport::onGone() {
    if (phase_ != Phase::Open ||
        (waitingForInput_ && socket_->error() == QAbstractSocket::SocketTimeoutError)) {
        return;
    }
    phase_ = Phase::Lost;
    const std::string why = whyEnded();
    listener().transportDropped(device() + ": connection dropped (" +
                                (why.empty() ? socket_->errorString().toStdString() : why) + ")");
}

void TcpTransport::write(std::string_view bytes) {
    socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    socket_->flush();
}

qint64 TcpTransport::bytesToWrite() const {
    return socket_->bytesToWrite();
}

bool TcpTransport::waitForWritten(int timeoutMs) {
    return socket_->waitForBytesWritten(timeoutMs);
}

bool TcpTransport::waitForInput(int timeoutMs) {
    // Running out of time here is no end of the connection, though the socket says so.
    waitingForInput_ = true;
    const bool arrived = socket_->waitForReadyRead(timeoutMs);
    waitingForInput_ = false;
    return arrived;
}

bool TcpTransport::hasInput() const {
    return socket_->bytesAvailable() > 0;
}

std::string TcpTransport::takeInput() {
    return socket_->read(kReadChunkBytes).toStdString();
}

void TcpTransport::purgeInput() {
    // What is there now, within a bound: a peer that floods would keep a drain going forever.
    for (qint64 taken = 0; socket_->bytesAvailable() > 0 && taken < kReadBufferBytes;
         taken += kReadChunkBytes) {
        socket_->read(kReadChunkBytes);
    }
}

bool TcpTransport::usable() {
    return phase_ == Phase::Open && socket_->state() == QAbstractSocket::ConnectedState;
}

bool TcpTransport::close() {
    limit_.stop();
    QObject::disconnect(socket_.get(), nullptr, this, nullptr);
    QObject::disconnect(&limit_, nullptr, this, nullptr);
    if (phase_ != Phase::Open || socket_->state() != QAbstractSocket::ConnectedState) {
        release();
        phase_ = Phase::Closed;
        return false;
    }
    // What is with Qt goes to the system, which sends it before the end of the connection;
    // input left unread would turn that end into a reset that drops it. A console that
    // reconnects at once (a read straight after a live frame) waits for this close first.
    phase_ = Phase::Closing;
    deadline_ = QDeadlineTimer(kCloseLimitMs);
    QObject::connect(socket_.get(), &QIODevice::bytesWritten, this, [this] {
        if (socket_->bytesToWrite() == 0) {
            shutdownOutput();
        }
    });
    QObject::connect(socket_.get(), &QIODevice::readyRead, this, [this] { socket_->readAll(); });
    QObject::connect(socket_.get(), &QAbstractSocket::disconnected, this, [this] { endClose(); });
    QObject::connect(socket_.get(), &QAbstractSocket::errorOccurred, this, [this] { endClose(); });
    QObject::connect(&limit_, &QTimer::timeout, this, [this] { endClose(); });
    limit_.start(kCloseLimitMs);
    socket_->flush();
    if (socket_->bytesToWrite() == 0) {
        shutdownOutput();
    }
    return phase_ == Phase::Closing;
}

void TcpTransport::finishClose() {
    while (phase_ == Phase::Closing) {
        const int left = remainingMs(deadline_);
        if (left <= 0) {
            endClose();
        } else if (!outputShut_) {
            if (!socket_->waitForBytesWritten(left)) {
                shutdownOutput();
            }
        } else {
            socket_->readAll(); // unread input would turn the close into a reset
            if (!socket_->waitForReadyRead(left)) {
                endClose();
            }
        }
    }
}

void TcpTransport::shutdownOutput() {
    if (outputShut_ || phase_ != Phase::Closing) {
        return;
    }
    outputShut_ = true;
#ifdef Q_OS_WIN
    ::shutdown(static_cast<SOCKET>(socket_->socketDescriptor()), SD_SEND);
#else
    ::shutdown(static_cast<int>(socket_->socketDescriptor()), SHUT_WR);
#endif
}

void TcpTransport::endClose() {
    if (phase_ != Phase::Closing) {
        return;
    }
    shutdownOutput();
    release();
    phase_ = Phase::Closed;
    listener().transportClosed();
}

void TcpTransport::abort() {
    release();
    phase_ = Phase::Closed;
}

void TcpTransport::release() {
    limit_.stop();
    QObject::disconnect(socket_.get(), nullptr, this, nullptr);
    QObject::disconnect(&limit_, nullptr, this, nullptr);
    socket_->abort();
}

} // namespace mivo
