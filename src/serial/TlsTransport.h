#pragma once

#include "link/TlsFiles.h"
#include "serial/TcpTransport.h"

#include <QDeadlineTimer>
#include <QList>
#include <QSslError>
#include <QTimer>

class QSslSocket;

namespace mivo {

// A TCP transport inside TLS, as ser2net's ssl accepter serves it: the line stands once the
// handshake has ended with the bridge's certificate checked (against the CA file, or the
// system's CAs, and the port's host name) and, for a bridge that asks, the console's own
// certificate shown. A certificate that does not check out fails the open, naming the reason;
// it is never accepted.
class TlsTransport final : public TcpTransport {
public:
    TlsTransport(std::string device, NetworkPortName place, TlsFiles files);

    Opening open(const PortSettings& settings, std::optional<OpenProblem>& problem) override;
    std::string takeInput() override;
    std::string whyEnded() const override;

protected:
    void startConnecting() override;
    bool waitForLine(int timeoutMs) override;

private:
    QSslSocket& ssl();
    void secured();
    void ticketsAwaited();
    void refuseCertificate();

    const TlsFiles files_;
    QList<QSslError> certificateErrors_;
    bool secured_ = false;
    bool heard_ = false; // the bridge has sent a byte since the handshake
    bool ticketSeen_ = false;
    QTimer ticketWait_;
    QDeadlineTimer ticketDeadline_;
};

} // namespace mivo
