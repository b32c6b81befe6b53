#pragma once

#include "serial/PortTransport.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QWebSocket;

namespace mivo {

// A room's raw line relayed to an installer's WebSocket, byte for byte: binary messages in go
// to the port as they are, what the port receives goes out as binary messages. The relay ends
// when either side ends, or when no byte has passed either way for the idle limit.
class RoomRelay final : public QObject, private TransportListener {
public:
    using Opened = std::function<void(bool ok, const std::string& reason)>;

    static constexpr std::chrono::minutes kIdleLimit{30};

    RoomRelay(std::unique_ptr<PortTransport> port, std::chrono::milliseconds idleLimit);
    ~RoomRelay() override;

    // Opens the port; `done` hears from the event loop how it went.
    void open(Opened done);
    // Relays between the port and `webSocket` (not owned) from now on; bytes the port sent
    // before go first.
    void attach(QWebSocket* webSocket);
    // `ended` hears once, from the event loop, that the relay is over and the port closed.
    void setEnded(std::function<void()> ended) { ended_ = std::move(ended); }
    // Ends the relay: the WebSocket is closed with `reason`, the port let go.
    void end(const std::string& reason);
    bool over() const { return over_; }
    bool attached() const { return !webSocket_.isNull(); }

private:
    // TransportListener
    void transportOpened() override;
    void transportFailed(const std::optional<OpenProblem>& problem) override;
    void transportReadable() override;
    void transportLost(const char* operation, const std::string& text) override;
    void transportDropped(const std::string& text) override;

    void forward(const std::string& bytes);
    void opened(bool ok, const std::string& reason);

    std::unique_ptr<PortTransport> port_;
    QPointer<QWebSocket> webSocket_;
    QTimer idle_;
    Opened openDone_;
    std::function<void()> ended_;
    std::string early_; // what the port sent before the WebSocket was attached
    bool over_ = false;
};

} // namespace mivo
