#include "serial/PortConnection.h"

#include "serial/OpenProblem.h"
#include "serial/TlsSetup.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif
#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace mivo {
namespace {

// A pseudo-terminal now and then signals input and then reads nothing, which Qt reports as a
// read error: alone that means nothing. A read error that keeps coming without a byte read in
// between is a port that no longer works, and the notifier would fire on every pass of the loop.
constexpr int kReadErrorsBeforeLost = 100;

// A network port that has not connected by then is not there.
constexpr int kConnectLimitMs = 3000;
// The far end's acknowledgements of the speed and framing of the line.
constexpr int kComPortLimitMs = 1000;
// How long a closing network port waits for the far end to take the last frame and close.
constexpr int kCloseLimitMs = 500;
// What a network port holds of received bytes: a peer that sends faster than they are handled
// is held back by the connection itself rather than by the console's memory. A pass of the
// event loop handles at most this much, so that the timers keep their time under a flood.
constexpr qint64 kReadBufferBytes = 64 * 1024;
constexpr qint64 kReadChunkBytes = 4096;

std::optional<QSerialPort::DataBits> dataBitsOf(int bits) {
    switch (bits) {
    case 5:
        return QSerialPort::Data5;
    case 6:
        return QSerialPort::Data6;
    case 7:
        return QSerialPort::Data7;
    case 8:
        return QSerialPort::Data8;
    default:
        return std::nullopt;
    }
}

std::optional<QSerialPort::Parity> parityOf(char parity) {
    switch (parity) {
    case 'N':
    case 'n':
        return QSerialPort::NoParity;
    case 'E':
    case 'e':
        return QSerialPort::EvenParity;
    case 'O':
    case 'o':
        return QSerialPort::OddParity;
    case 'M':
    case 'm':
        return QSerialPort::MarkParity;
    case 'S':
    case 's':
        return QSerialPort::SpaceParity;
    default:
        return std::nullopt;
    }
}

std::optional<QSerialPort::StopBits> stopBitsOf(int bits) {
    switch (bits) {
    case 1:
        return QSerialPort::OneStop;
    case 2:
        return QSerialPort::TwoStop;
    default:
        return std::nullopt;
    }
}

const char* operationOf(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::WriteError:
        return "write()";
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
        return "read()";
    default:
        return "QSerialPort";
    }
}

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

// Runs the event loop, user input aside, until `done` holds or `limitMs` has passed.
template <class Done> bool waitFor(QIODevice* source, int limitMs, Done done) {
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer tick;
        tick.setSingleShot(true);
        QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(source, &QIODevice::readyRead, &loop, &QEventLoop::quit);
        if (auto* socket = qobject_cast<QTcpSocket*>(source)) {
            QObject::connect(socket, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
            QObject::connect(socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        }
        if (auto* ssl = qobject_cast<QSslSocket*>(source)) {
            QObject::connect(ssl, &QSslSocket::encrypted, &loop, &QEventLoop::quit);
        }
        tick.start(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return done();
}

} // namespace

CSerialPort::Connection::Connection(CSerialPort& driver, std::string device, int portNumber)
    : driver_(&driver), device_(std::move(device)), portNumber_(portNumber) {}

CSerialPort::Connection::~Connection() {
    closeDevice();
}

bool CSerialPort::Connection::openSerial(const PortSettings& settings, bool& permissionError) {
    serial_ = new QSerialPort(this);
    serial_->setPortName(QString::fromStdString(device_));
    // Qt takes a lock on the device, so a port held by another program does not open.
    if (!serial_->open(QIODevice::ReadWrite)) {
        permissionError = serial_->error() == QSerialPort::PermissionError;
        return false;
    }
    const auto dataBits = dataBitsOf(settings.dataBits);
    const auto parity = parityOf(settings.parity);
    const auto stopBits = stopBitsOf(settings.stopBits);
    const bool lineSet = dataBits && parity && stopBits && serial_->setBaudRate(settings.baud) &&
                         serial_->setDataBits(*dataBits) && serial_->setParity(*parity) &&
                         serial_->setStopBits(*stopBits) &&
                         serial_->setFlowControl(QSerialPort::NoFlowControl);
    if (!lineSet) {
        serial_->close();
        return false;
    }
    if (!serial_->setRequestToSend(true)) {
        // A pseudo-terminal has no modem lines and refuses with exactly this error.
        if (serial_->error() != QSerialPort::UnsupportedOperationError) {
            driver_->reportError(composeErrorReport(
                "setRequestToSend()", serial_->errorString().toStdString(), portNumber_));
        }
        serial_->clearError();
    }
    // Input only: output a program before us left with the system is still on its way to the
    // device (a virtual line's far end may not have read it yet), and purging it would lose it.
    serial_->clear(QSerialPort::Input);
    io_ = serial_;
    watchDevice();
    QObject::connect(serial_, &QSerialPort::errorOccurred, this,
                     [this](QSerialPort::SerialPortError error) { onSerialError(error); });
    return true;
}

bool CSerialPort::Connection::openNetwork(const NetworkPortName& name, const PortSettings& settings,
                                          std::string& reason) {
    settings_ = settings;
    QDeadlineTimer deadline(kConnectLimitMs);
    QSslSocket* ssl = nullptr;
    QList<QSslError> certificateErrors;
    if (name.tls) {
        tls_ = tlsFilesFor(device_);
        const auto configuration = tlsConfiguration(tls_, reason);
        if (!configuration) {
            return false;
        }
        ssl = new QSslSocket(this);
        ssl->setSslConfiguration(*configuration);
        QObject::connect(
            ssl, &QSslSocket::sslErrors, this,
            [&certificateErrors](const QList<QSslError>& errors) { certificateErrors = errors; });
        socket_ = ssl;
    } else {
        socket_ = new QTcpSocket(this);
    }
    socket_->setReadBufferSize(kReadBufferBytes);
    if (ssl != nullptr) {
        ssl->connectToHostEncrypted(QString::fromStdString(name.host), name.port);
    } else {
        socket_->connectToHost(QString::fromStdString(name.host), name.port);
    }
    const auto lineReady = [&] {
        return socket_->state() == QAbstractSocket::ConnectedState &&
               (ssl == nullptr || ssl->isEncrypted());
    };
    waitFor(socket_, kConnectLimitMs,
            [&] { return lineReady() || socket_->state() == QAbstractSocket::UnconnectedState; });
    if (ssl != nullptr) {
        QObject::disconnect(ssl, &QSslSocket::sslErrors, this, nullptr);
    }
    if (!lineReady()) {
        if (!certificateErrors.isEmpty()) {
            reason = describeCertificateErrors(certificateErrors, name.host, tls_);
        } else if (ssl != nullptr && socket_->error() == QAbstractSocket::SslHandshakeFailedError) {
            reason = "TLS handshake failed: " + socket_->errorString().toStdString();
        } else {
            reason = socket_->state() == QAbstractSocket::UnconnectedState
                         ? connectFailure(*socket_)
                         : noAnswerWithin(std::chrono::milliseconds(kConnectLimitMs));
        }
        socket_->abort();
        return false;
    }
    secured_ = ssl != nullptr;
    // A live frame goes out at once rather than waiting for more to fill a segment.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (name.kind == NetworkPortName::Kind::Rfc2217) {
        telnet_ = std::make_unique<TelnetComPort>();
        if (!negotiateComPort(settings, static_cast<int>(deadline.remainingTime()))) {
            reason = !telnet_->protocolError().empty() ? telnet_->protocolError()
                     : secured_ && !heard_             ? endedAfterHandshake(tls_)
                                           : "connection dropped while the line was being set";
            socket_->abort();
            return false;
        }
    }
    io_ = socket_;
    watchDevice();
    QObject::connect(socket_, &QAbstractSocket::errorOccurred, this, [this] { onSocketGone(); });
    QObject::connect(socket_, &QAbstractSocket::disconnected, this, [this] { onSocketGone(); });
    return true;
}

void CSerialPort::Connection::note(const std::string& text) {
    if (driver_ != nullptr && driver_->log_ != nullptr) {
        driver_->log_->note(device_ + ": " + text);
    }
}

void CSerialPort::Connection::noteComPortAnswers() {
    if (!telnet_) {
        return;
    }
    for (const std::string& text : telnet_->takeNotes()) {
        note(text);
    }
}

bool CSerialPort::Connection::negotiateComPort(const PortSettings& settings, int limitMs) {
    const auto connected = [this] {
        return socket_->state() == QAbstractSocket::ConnectedState &&
               telnet_->protocolError().empty();
    };
    const auto pump = [this] {
        purgeInput(); // data before the start of monitoring is purged anyway
        flushOut();
    };
    QObject::connect(socket_, &QIODevice::readyRead, this, pump);
    socket_->write(QByteArray::fromStdString(TelnetComPort::offer()));
    flushOut();
    waitFor(socket_, std::max(1, limitMs), [&] {
        return !connected() || telnet_->comPortOffer() != TelnetComPort::Offer::Pending;
    });
    if (connected() && telnet_->comPortOffer() != TelnetComPort::Offer::Refused) {
        if (telnet_->comPortOffer() == TelnetComPort::Offer::Pending) {
            note("no answer to the COM-PORT-OPTION offer: setting the line all the same");
        }
        socket_->write(QByteArray::fromStdString(telnet_->lineRequests(settings)));
        flushOut();
        // The modem lines are not waited for (ser2net never acknowledges RTS): their answers
        // are taken as they come, and what stayed unanswered is noted at the close.
        waitFor(socket_, kComPortLimitMs,
                [&] { return !connected() || telnet_->framingSettled(); });
    }
    QObject::disconnect(socket_, &QIODevice::readyRead, this, nullptr);
    noteComPortAnswers();
    return connected();
}

void CSerialPort::Connection::watchDevice() {
    QObject::connect(io_, &QIODevice::readyRead, this, [this] { readPending(); });
    QObject::connect(io_, &QIODevice::bytesWritten, this, [this] { onBytesWritten(); });
}

void CSerialPort::Connection::start() {
    if (io_ == nullptr || lost_) {
        return;
    }
    purgeInput();
    monitoring_ = true;
    sendPending();
}

bool CSerialPort::Connection::keepsLine(const std::string& device, int portNumber,
                                        const PortSettings& settings) {
    return socket_ != nullptr && device == device_ && portNumber == portNumber_ &&
           settings == settings_ && usable();
}

void CSerialPort::Connection::stopMonitor() {
    monitoring_ = false;
    pending_.reset();
}

void CSerialPort::Connection::write(std::string frame) {
    if (io_ == nullptr || lost_) {
        return;
    }
    pending_ = std::move(frame);
    if (!monitoring_) {
        return;
    }
    // An idle line takes the frame at once. Frames written while the owner handles received
    // bytes, or while the line is busy, replace each other: only the latest goes.
    if (delivering_ == 0 && !sendScheduled_ && io_->bytesToWrite() == 0) {
        sendPending();
    } else {
        scheduleSend();
    }
}

void CSerialPort::Connection::scheduleSend() {
    if (!sendScheduled_) {
        sendScheduled_ = true;
        QMetaObject::invokeMethod(
            this, [this] { sendPending(); }, Qt::QueuedConnection);
    }
}

void CSerialPort::Connection::sendPending() {
    sendScheduled_ = false;
    if (!pending_ || !monitoring_ || lost_ || io_ == nullptr) {
        return;
    }
    // The line is still busy with the frame before: this one waits, and may yet be replaced.
    if (io_->bytesToWrite() > 0) {
        return;
    }
    // Unread input is dropped, so that a reply seen later answers this frame. Output is never
    // purged: what earlier frames left with the system may still be on its way down the line
    // (3.6 ms for a live frame, 100 ms for a block at 38400 baud), and the system sends it in
    // order before this frame.
    purgeInput();
    if (lost_ || !pending_) {
        return;
    }
    const std::string frame = telnet_ ? TelnetComPort::escape(*pending_) : *pending_;
    pending_.reset();
    io_->write(frame.data(), static_cast<qint64>(frame.size()));
    flushOut();
}

void CSerialPort::Connection::onBytesWritten() {
    if (io_ != nullptr && io_->bytesToWrite() == 0 && pending_ && monitoring_) {
        sendPending();
    }
}

bool CSerialPort::Connection::waitWritten(int timeoutMs) {
    if (pending_ && !monitoring_) {
        return false; // nothing goes out before monitoring starts
    }
    QDeadlineTimer deadline(timeoutMs);
    waiting_ = true;
    while (!lost_ && io_ != nullptr && (pending_ || io_->bytesToWrite() > 0)) {
        if (io_->bytesToWrite() == 0) {
            sendPending();
            continue;
        }
        const auto left = static_cast<int>(deadline.remainingTime());
        if (left <= 0 || !io_->waitForBytesWritten(left)) {
            break;
        }
    }
    waiting_ = false;
    if (readDeferred_) {
        readDeferred_ = false;
        QMetaObject::invokeMethod(
            this, [this] { readPending(); }, Qt::QueuedConnection);
    }
    return !lost_ && io_ != nullptr && !pending_ && io_->bytesToWrite() == 0;
}

void CSerialPort::Connection::readPending() {
    if (waiting_ || delivering_ > 0) {
        // Delivered in order once the wait, or the owner's call that let the loop run, is over.
        readDeferred_ = waiting_ || readDeferred_;
        return;
    }
    readErrors_ = 0; // the port delivered
    // Before monitoring starts the bytes wait in the buffer; starting purges them.
    qint64 taken = 0;
    while (monitoring_ && !lost_ && driver_ != nullptr && io_ != nullptr &&
           io_->bytesAvailable() > 0) {
        if (taken >= kReadBufferBytes) {
            // The rest on the next pass, after the timers that are due.
            if (!readQueued_) {
                readQueued_ = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        readQueued_ = false;
                        readPending();
                    },
                    Qt::QueuedConnection);
            }
            return;
        }
        const std::string data = takeInput();
        taken += kReadChunkBytes;
        if (lost_) {
            return;
        }
        deliver(data);
    }
}

void CSerialPort::Connection::deliver(const std::string& data) {
    ++delivering_;
    for (const char c : data) {
        if (driver_ == nullptr || !monitoring_ || lost_) {
            break;
        }
        driver_->deliverChar(static_cast<std::uint8_t>(c), portNumber_);
    }
    --delivering_;
}

std::string CSerialPort::Connection::takeInput() {
    if (io_ == nullptr && socket_ == nullptr) {
        return {};
    }
    QIODevice* device = io_ != nullptr ? io_ : socket_;
    const QByteArray raw = socket_ != nullptr ? device->read(kReadChunkBytes) : device->readAll();
    heard_ = heard_ || !raw.isEmpty();
    if (!telnet_) {
        return raw.toStdString();
    }
    std::string data;
    std::string answer;
    const bool broken = !telnet_->protocolError().empty();
    telnet_->receive(std::string_view(raw.constData(), static_cast<std::size_t>(raw.size())), data,
                     answer);
    if (!answer.empty()) {
        device->write(answer.data(), static_cast<qint64>(answer.size()));
    }
    if (!broken && !telnet_->protocolError().empty() && io_ != nullptr) {
        lose("read()", device_ + ": " + telnet_->protocolError());
    }
    return data;
}

void CSerialPort::Connection::purgeInput() {
    if (serial_ != nullptr) {
        serial_->clear(QSerialPort::Input);
        return;
    }
    // What is there now, within a bound: a peer that floods would keep a drain going forever.
    for (qint64 taken = 0;
         socket_ != nullptr && socket_->bytesAvailable() > 0 && !lost_ && taken < kReadBufferBytes;
         taken += kReadChunkBytes) {
        takeInput();
    }
}

void CSerialPort::Connection::flushOut() {
    if (serial_ != nullptr) {
        serial_->flush();
    } else if (socket_ != nullptr) {
        socket_->flush();
    }
}

void CSerialPort::Connection::onSerialError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || lost_) {
        return;
    }
    const std::string text = serial_->errorString().toStdString();
    const bool hungUp = hasHungUp();
    if (error == QSerialPort::ReadError && !hungUp && ++readErrors_ < kReadErrorsBeforeLost) {
        return;
    }
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError || hungUp) {
        lose(operationOf(error), hungUp ? "The device hung up." : text);
        return;
    }
    if (driver_ != nullptr) {
        driver_->reportError(composeErrorReport(operationOf(error), text, portNumber_));
    }
}

void CSerialPort::Connection::onSocketGone() {
    if (lost_ || socket_ == nullptr) {
        return;
    }
    // A frame still on its way is a write cut short; otherwise the link was listening.
    const bool writing = pending_ || socket_->bytesToWrite() > 0;
    const std::string why =
        secured_ && !heard_ ? endedAfterHandshake(tls_) : socket_->errorString().toStdString();
    lose(writing ? "write()" : "read()", device_ + ": connection dropped (" + why + ")", true);
}

void CSerialPort::Connection::lose(const char* operation, const std::string& text, bool dropped) {
    // Once, then no more from this opening: a dead device's notifier keeps firing.
    lost_ = true;
    pending_.reset();
    if (driver_ != nullptr) {
        std::string report = composeErrorReport(operation, text, portNumber_);
        if (dropped) {
            driver_->reportDropped(device_, std::move(report));
        } else {
            driver_->reportError(std::move(report));
        }
    }
    // Closed on the next pass of the loop, not inside the device's own signal.
    QMetaObject::invokeMethod(
        this, [this] { closeLost(); }, Qt::QueuedConnection);
}

void CSerialPort::Connection::closeLost() {
    monitoring_ = false;
    closeDevice();
    if (driver_ != nullptr && driver_->owner_ != nullptr) {
        ++delivering_;
        driver_->owner_->portLost();
        --delivering_;
    }
}

void CSerialPort::Connection::closeDevice() {
    if (io_ == nullptr && socket_ == nullptr && serial_ == nullptr) {
        return;
    }
    monitoring_ = false;
    // Closing a device that went away fails to restore its settings and says so: the handlers
    // must not hear of it once the port is being released.
    if (serial_ != nullptr) {
        QObject::disconnect(serial_, nullptr, this, nullptr);
        serial_->close();
    }
    if (socket_ != nullptr) {
        QObject::disconnect(socket_, nullptr, this, nullptr);
        // What is with Qt goes to the system, which sends it before the end of the connection;
        // input left unread would turn that end into a reset that drops it.
        if (socket_->state() == QAbstractSocket::ConnectedState) {
            closeGracefully();
        }
        socket_->abort();
    }
    io_ = nullptr;
}

void CSerialPort::Connection::retire() {
    noteComPortAnswers();
    if (telnet_) {
        for (const std::string& name : telnet_->unacknowledged()) {
            note("the far end did not acknowledge " + name);
        }
    }
    driver_ = nullptr;
    pending_.reset();
    closeDevice();
    if (delivering_ > 0) {
        deleteLater();
    } else {
        delete this;
    }
}

void CSerialPort::Connection::closeGracefully() {
    // A bridge that sees the connection vanish drops what it has not yet put on its line, and a
    // console that reconnects at once (a read straight after a live frame) would lose that
    // frame: the output is ended first and the far end's own close awaited, within a bound.
    QDeadlineTimer deadline(kCloseLimitMs);
    socket_->flush();
    while (socket_->bytesToWrite() > 0 && !deadline.hasExpired() &&
           socket_->waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
    }
#ifdef Q_OS_WIN
    ::shutdown(static_cast<SOCKET>(socket_->socketDescriptor()), SD_SEND);
#else
    ::shutdown(static_cast<int>(socket_->socketDescriptor()), SHUT_WR);
#endif
    while (socket_->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket_->readAll(); // unread input would turn the close into a reset
        if (!socket_->waitForReadyRead(
                static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
            break;
        }
    }
}

bool CSerialPort::Connection::usable() {
    if (io_ == nullptr || lost_) {
        return false;
    }
    if (socket_ != nullptr) {
        return socket_->state() == QAbstractSocket::ConnectedState;
    }
    if (hasHungUp()) {
        lose("read()", "The device hung up.");
        return false;
    }
    return true;
}

bool CSerialPort::Connection::hasHungUp() const {
#ifdef Q_OS_UNIX
    if (serial_ == nullptr || !serial_->isOpen()) {
        return false;
    }
    pollfd p{static_cast<int>(serial_->handle()), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    return false;
#endif
}

} // namespace mivo
