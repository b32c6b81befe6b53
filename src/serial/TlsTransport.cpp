#include "serial/TlsTransport.h"

#include "serial/TlsSetup.h"

#include <QSslSocket>

namespace mivo {
namespace {

// A TLS 1.3 bridge sends its session tickets straight after the handshake. A first frame sent
// before they arrive leaves them unacknowledged until the console's delayed ACK (40 ms on
// Linux), and the bridge's answer waits behind them; sent after, it acknowledges them itself.
// A bridge that sends none is waited for this long.
constexpr int kTicketWaitMs = 50;

} // namespace

TlsTransport::TlsTransport(std::string device, NetworkPortName place, TlsFiles files)
    : TcpTransport(std::move(device), std::move(place), std::make_unique<QSslSocket>()),
      files_(std::move(files)) {
    ticketWait_.setSingleShot(true);
}

QSslSocket& TlsTransport::ssl() {
    return static_cast<QSslSocket&>(socket());
}

PortTransport::Opening TlsTransport::open(const PortSettings& settings,
                                          std::optional<OpenProblem>& problem) {
    std::string reason;
    auto configuration = tlsConfiguration(files_, reason);
    if (!configuration) {
        problem = OpenProblem{};
        problem->kind = OpenProblem::Kind::Unreachable;
        problem->device = device();
        problem->reason = reason;
        return Opening::Failed;
    }
    // Qt tells of a session ticket only while it keeps sessions; none is ever resumed.
    configuration->setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    ssl().setSslConfiguration(*configuration);
    return TcpTransport::open(settings, problem);
}

void TlsTransport::startConnecting() {
    QObject::connect(&ssl(), &QSslSocket::encrypted, this, [this] { secured(); });
    // Told from inside OpenSSL's read, which a write from there would corrupt: the line is
    // declared ready on the next pass of the loop.
    QObject::connect(&ssl(), &QSslSocket::newSessionTicketReceived, this, [this] {
        ticketSeen_ = true;
        QMetaObject::invokeMethod(
            this, [this] { ticketsAwaited(); }, Qt::QueuedConnection);
    });
    QObject::connect(&ticketWait_, &QTimer::timeout, this, [this] { ticketsAwaited(); });
    // Not ignored, so the socket ends the handshake; the reason is given once it has.
    QObject::connect(&ssl(), &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        certificateErrors_ = errors;
        QMetaObject::invokeMethod(
            this, [this] { refuseCertificate(); }, Qt::QueuedConnection);
    });
    ssl().connectToHostEncrypted(QString::fromStdString(place().host), place().port);
}

void TlsTransport::secured() {
    secured_ = true;
    if (ssl().sessionProtocol() != QSsl::TlsV1_3) {
        ticketsAwaited(); // earlier versions send their tickets inside the handshake
        return;
    }
    ticketDeadline_ = QDeadlineTimer(kTicketWaitMs);
    ticketWait_.start(kTicketWaitMs);
}

void TlsTransport::ticketsAwaited() {
    if (!secured_ || usable()) {
        return;
    }
    ticketWait_.stop();
    QObject::disconnect(&ticketWait_, nullptr, this, nullptr);
    QObject::disconnect(&ssl(), &QSslSocket::newSessionTicketReceived, this, nullptr);
    lineReady();
    // What the bridge sent meanwhile raised its signal before anyone listened.
    if (usable() && ssl().bytesAvailable() > 0) {
        QMetaObject::invokeMethod(
            this, [this] { listener().transportReadable(); }, Qt::QueuedConnection);
    }
}

bool TlsTransport::waitForLine(int timeoutMs) {
    if (!secured_) {
        if (ssl().waitForEncrypted(timeoutMs)) {
            return true; // asked again, for the tickets
        }
        refuseCertificate();
        return false;
    }
    // A ticket is no input: the socket is asked in short slices whether one has come.
    constexpr int kSliceMs = 2;
    const QDeadlineTimer deadline(std::min<qint64>(timeoutMs, ticketDeadline_.remainingTime()));
    while (!ticketSeen_ && !deadline.hasExpired() &&
           ssl().state() == QAbstractSocket::ConnectedState && ssl().bytesAvailable() == 0) {
        ssl().waitForReadyRead(kSliceMs);
    }
    if (ssl().state() != QAbstractSocket::ConnectedState) {
        return false;
    }
    ticketsAwaited();
    return true;
}

void TlsTransport::refuseCertificate() {
    if (!certificateErrors_.isEmpty()) {
        failOpen(describeCertificateErrors(certificateErrors_, place().host, files_));
    }
}

std::string TlsTransport::takeInput() {
    std::string data = TcpTransport::takeInput();
    heard_ = heard_ || !data.empty();
    return data;
}

std::string TlsTransport::whyEnded() const {
    // A bridge that does not take the console's certificate (or its lack of one) lets the
    // handshake end and then closes: under TLS 1.3 the client hears nothing more.
    if (secured_ && !heard_ && !hasInput()) {
        return endedAfterHandshake(files_);
    }
    return {};
}

} // namespace mivo
