#pragma once

#include "link/LinkInterfaces.h"
#include "serial/OpenProblem.h"

#include <QObject>

#include <optional>
#include <string>
#include <string_view>

namespace mivo {

// What a transport tells whoever uses it. Every call comes from the thread's event loop (a
// signal of the device or of a timer), or from inside the transport's own blocking waits;
// never from inside open, write, close or abort.
class TransportListener {
public:
    virtual ~TransportListener() = default;
    // A pending open has ended: the line is usable.
    virtual void transportOpened() {}
    // A pending open has ended without a line; the transport has let go of it. None when the
    // user can do nothing about it.
    virtual void transportFailed(const std::optional<OpenProblem>& /*problem*/) {}
    // Received bytes wait for takeInput.
    virtual void transportReadable() {}
    // The device took some of what was written.
    virtual void transportWritten() {}
    // The line failed for good, in the words of composeErrorReport; nothing more comes of it.
    virtual void transportLost(const char* /*operation*/, const std::string& /*text*/) {}
    // The network connection ended (closed by the far end or broken on the way).
    virtual void transportDropped(const std::string& /*text*/) {}
    // A failure that leaves the line usable.
    virtual void transportError(const char* /*operation*/, const std::string& /*text*/) {}
    // Something worth a line in the frame log, without the device's name.
    virtual void transportNote(const std::string& /*text*/) {}
    // A close that went on after close() returned has ended.
    virtual void transportClosed() {}
};

// One way of reaching the processor's line: a local serial device, a TCP connection, or a
// protocol layered over another transport. One opening per object; the kind is chosen once,
// from the port's name, by whoever makes it.
class PortTransport : public QObject {
public:
    enum class Opening { Failed, Opened, Pending };

    explicit PortTransport(std::string device) : device_(std::move(device)) {}
    ~PortTransport() override = default;
    PortTransport(const PortTransport&) = delete;
    PortTransport& operator=(const PortTransport&) = delete;

    void setListener(TransportListener* listener) { listener_ = listener; }
    const std::string& device() const { return device_; }

    // Opened at once, failed at once (with `problem` set when the user can act on it), or
    // pending: then the listener hears transportOpened or transportFailed later.
    virtual Opening open(const PortSettings& settings, std::optional<OpenProblem>& problem) = 0;
    // Blocks, without running the event loop, until a pending open has ended; true when the
    // line stands. For callers that do not wait for the listener.
    virtual bool waitForOpen() = 0;

    // Hands bytes to the device and pushes them on as far as it takes them without waiting.
    virtual void write(std::string_view bytes) = 0;
    // What was written and has not yet been handed to the system.
    virtual qint64 bytesToWrite() const = 0;
    // Blocks on the device alone (no event loop) until it has taken some of what waits.
    virtual bool waitForWritten(int timeoutMs) = 0;
    // Blocks on the device alone until input arrives.
    virtual bool waitForInput(int timeoutMs) = 0;

    virtual bool hasInput() const = 0;
    // Received bytes, a bounded piece at a time; empty when the piece held only the
    // protocol's own traffic.
    virtual std::string takeInput() = 0;
    // Drops what has arrived and not been taken, within a bound.
    virtual void purgeInput() = 0;

    // Open and not failed; a device found gone here is reported lost at once.
    virtual bool usable() = 0;
    // Whether the line crosses a network, whose delay comes on top of the line's.
    virtual bool network() const = 0;

    // Hears nothing more and lets the line go. What was written still reaches the far end;
    // true when that goes on after the call, until transportClosed.
    virtual bool close() = 0;
    // Lets the line go at once, whatever it holds.
    virtual void abort() = 0;
    // Blocks (no event loop) until a close that went on has ended, within its own bound.
    virtual void finishClose() {}
    // Leaves in the log what the far end never answered; just before a close.
    virtual void noteLeftovers() {}
    // Why the far end ended the connection, where the transport can tell more than the
    // socket's own words; empty otherwise.
    virtual std::string whyEnded() const { return {}; }

protected:
    // Whoever listens; one that hears nothing when none does.
    TransportListener& listener() const { return listener_ != nullptr ? *listener_ : nobody_; }

private:
    const std::string device_;
    TransportListener* listener_ = nullptr;
    static inline TransportListener nobody_;
};

} // namespace mivo
