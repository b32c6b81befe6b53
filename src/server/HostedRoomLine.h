#pragma once

#include "edit/DeviceMirror.h"
#include "serial/LinkHost.h"
#include "serial/LinkObserver.h"
#include "server/RetryDelay.h"
#include "server/RoomLine.h"

#include <QTimer>

#include <memory>
#include <string>

namespace mivo {

class FrameLog;

// A room's line on the one link host: linked with a read at start, kept linked, and linked
// again after a failed read or a dropped line, waiting RetryDelay between tries.
class HostedRoomLine final : public RoomLine, private LinkObserver {
public:
    explicit HostedRoomLine(std::string device, FrameLog* log = nullptr);
    ~HostedRoomLine() override;
    HostedRoomLine(const HostedRoomLine&) = delete;
    HostedRoomLine& operator=(const HostedRoomLine&) = delete;

    // The first try; nothing is reported from inside it.
    void start();

    LineState state() const override { return state_; }
    const std::optional<ParameterImage>& mirror() const override { return mirror_.image(); }
    bool extension() const override { return extension_; }
    void sendLive(const std::vector<std::string>& frames, const ParameterImage& builtFrom,
                  Sent done) override;
    void reread(Read done) override;
    void writeWhole(const ParameterImage& image, Read done) override;
    void lend(Sent done) override;
    void takeBack(Read done) override;
    std::string device() const override { return device_; }

private:
    void link();
    void linkEnded(const LinkResult& result);
    // The line failed or the processor did not answer: unreachable until a retry links it.
    void lose();
    void enter(LineState state);
    // Calls `work` from the event loop.
    void later(std::function<void()> work);

    // LinkObserver
    void portLost() override;

    std::string device_;
    LinkHost host_;
    DeviceMirror mirror_;
    bool extension_ = true;
    LineState state_ = LineState::Linking;
    RetryDelay delay_;
    QTimer retry_;
    bool busy_ = false; // an operation of the server's is on the line
    // Guards the queued calls of an operation against the line's end.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace mivo
