#pragma once

#include "serial/PortTransport.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace mivo {

// The token a venue server gave at login, for every room of that server ("mivos://HOST:PORT",
// as relayServerName gives it); an empty token forgets it. Kept in memory for the whole
// process, never written to a log. Safe to call from any thread.
void setRelayToken(const std::string& server, const std::string& token);
std::string relayTokenFor(const std::string& server);
// Asked for a server's token when none was set: mivo-cli reads its kept logins there, so that
// every room a command opens (a venue's too) finds its server's. None for no one.
void setRelayTokenSource(std::function<std::string(const std::string& server)> source);

// A room's line through the venue server that owns it: a WebSocket to the server's
// /api/rooms/ROOM/line over another transport (TLS, or TCP on loopback), opened with the bearer
// token of the server's login. The line's bytes go both ways as binary messages, unchanged, so
// the console's frames and waits are those of a direct port. A server that refuses the line
// fails the open with its own reason; it is never taken for a silent processor.
class RelayTransport final : public PortTransport, private TransportListener {
public:
    RelayTransport(std::string device, std::unique_ptr<PortTransport> stream);
    ~RelayTransport() override;

    Opening open(const PortSettings& settings, std::optional<OpenProblem>& problem) override;
    bool waitForOpen() override;
    void write(std::string_view bytes) override;
    qint64 bytesToWrite() const override { return stream_->bytesToWrite(); }
    bool waitForWritten(int timeoutMs) override { return stream_->waitForWritten(timeoutMs); }
    bool waitForInput(int timeoutMs) override;
    bool hasInput() const override { return stream_->hasInput() || !frames_.empty(); }
    std::string takeInput() override;
    void purgeInput() override;
    bool usable() override;
    bool network() const override { return true; }
    bool close() override;
    void abort() override;
    void finishClose() override { stream_->finishClose(); }
    std::string whyEnded() const override;

private:
    enum class Phase { Idle, Connecting, Upgrading, Open, Closed };

    // TransportListener, for the stream
    void transportOpened() override;
    void transportFailed(const std::optional<OpenProblem>& problem) override;
    void transportReadable() override;
    void transportWritten() override;
    void transportLost(const char* operation, const std::string& text) override;
    void transportDropped(const std::string& text) override;
    void transportError(const char* operation, const std::string& text) override;
    void transportNote(const std::string& text) override;
    void transportClosed() override;

    // Reads the server's answer to the upgrade; ends the open once it is whole.
    void readAnswer();
    void failOpen(const std::string& reason);
    // The line's bytes in the whole frames received so far; the server's own frames answered.
    std::string unframe();
    void sendFrame(unsigned char opcode, std::string_view payload);

    std::unique_ptr<PortTransport> stream_;
    std::string room_;
    std::string hostHeader_;
    std::string key_;
    Phase phase_ = Phase::Idle;
    QDeadlineTimer deadline_;
    QTimer limit_;
    std::string answer_;  // the server's answer to the upgrade, as it arrives
    std::string frames_;  // received bytes not yet a whole frame
    std::string message_; // the binary message a fragmented frame continues
    bool broken_ = false;
    std::string ended_; // why the server ended the relay, from its close frame
};

} // namespace mivo
