#include "serial/TlsTransport.h"

#include "serial/TlsSetup.h"

#include <QSslSocket>

namespace mivo {

TlsTransport::TlsTransport(std::string device, NetworkPortName place, TlsFiles files)
    : TcpTransport(std::move(device), std::move(place), std::make_unique<QSslSocket>()),
      files_(std::move(files)) {}

QSslSocket& TlsTransport::ssl() {
    return static_cast<QSslSocket&>(socket());
}

PortTransport::Opening TlsTransport::open(const PortSettings& settings,
                                          std::optional<OpenProblem>& problem) {
    std::string reason;
    const auto configuration = tlsConfiguration(files_, reason);
    if (!configuration) {
        problem = OpenProblem{};
        problem->kind = OpenProblem::Kind::Unreachable;
        problem->device = device();
        problem->reason = reason;
        return Opening::Failed;
    }
    ssl().setSslConfiguration(*configuration);
    return TcpTransport::open(settings, problem);
}

void TlsTransport::startConnecting() {
    QObject::connect(&ssl(), &QSslSocket::encrypted, this, [this] {
        secured_ = true;
        lineReady();
    });
    // Not ignored, so the socket ends the handshake; the reason is given once it has.
    QObject::connect(&ssl(), &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        certificateErrors_ = errors;
        QMetaObject::invokeMethod(
            this, [this] { refuseCertificate(); }, Qt::QueuedConnection);
    });
    ssl().connectToHostEncrypted(QString::fromStdString(place().host), place().port);
}

bool TlsTransport::waitForLine(int timeoutMs) {
    if (ssl().waitForEncrypted(timeoutMs)) {
        return true;
    }
    refuseCertificate();
    return false;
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
