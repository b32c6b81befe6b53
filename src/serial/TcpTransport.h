#pragma once

#include "link/NetworkPortName.h"
#include "serial/PortTransport.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace mivo {

// A network port that has not connected by then is not there.
inline constexpr int kConnectLimitMs = 3000;

// The line's bytes as they are, across a TCP connection to a bridge or device server. Opening
// connects without blocking and reports through the listener. Closing ends the output, then
// awaits the far end's own close for a while: a bridge that sees a connection vanish drops
// what it has not yet put on its line.
class TcpTransport : public PortTransport {
public:
    // `socket` for a kind of TCP socket of one's own; a plain one without.
    TcpTransport(std::string device, NetworkPortName place,
                 std::unique_ptr<QTcpSocket> socket = nullptr);
    ~TcpTransport() override;

    Opening open(const PortSettings& settings, std::optional<OpenProblem>& problem) override;
    bool waitForOpen() override;
    void write(std::string_view bytes) override;
    qint64 bytesToWrite() const override;
    bool waitForWritten(int timeoutMs) override;
    bool waitForInput(int timeoutMs) override;
    bool hasInput() const override;
    std::string takeInput() override;
    void purgeInput() override;
    bool usable() override;
    bool network() const override { return true; }
    bool close() override;
    void abort() override;
    void finishClose() override;

protected:
    QTcpSocket& socket() { return *socket_; }
    const NetworkPortName& place() const { return place_; }
    // Starts the connection and arranges for lineReady once the line can carry bytes; a
    // plain connection can once it has connected.
    virtual void startConnecting();
    // Blocks on the socket alone for the step startConnecting began.
    virtual bool waitForLine(int timeoutMs);
    void lineReady();
    // The open fails with this reason ("connection refused", ...).
    void failOpen(const std::string& reason);

private:
    enum class Phase { Idle, Connecting, Open, Lost, Closing, Closed };

    void checkConnecting();
    void onGone();
    void shutdownOutput();
    void endClose();
    void release();

    const NetworkPortName place_;
    std::unique_ptr<QTcpSocket> socket_;
    Phase phase_ = Phase::Idle;
    QDeadlineTimer deadline_; // of the connection, then of the close
    QTimer limit_;
    bool outputShut_ = false;
    bool waitingForInput_ = false;
};

} // namespace mivo
