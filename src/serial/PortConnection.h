#pragma once

#include "serial/CSerialPort.h"
#include "serial/PortTransport.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>

namespace mivo {

// One opening of a port over one transport: the frame waiting for the line, the delivery of
// received bytes to the owner one by one, and the reports of a line that failed, all on the
// driver's thread. Calls queued for it die with it, so nothing of a closed opening reaches the
// owner.
class CSerialPort::Connection final : public QObject, private TransportListener {
public:
    Connection(CSerialPort& driver, std::string device, int portNumber,
               std::unique_ptr<PortTransport> transport, const PortSettings& settings);
    ~Connection() override;

    // Opened or failed at once, or pending: the driver then hears openEnded.
    PortTransport::Opening open(std::optional<OpenProblem>& problem);
    bool opening() const { return phase_ == Phase::Opening; }
    // Blocks, without running the event loop, until a pending open has ended.
    bool waitForOpen();

    void start();
    // A network connection to `device` with these settings that still stands: opening the same
    // line again keeps it, since a bridge drops what it has not yet put on its line when the
    // connection goes (a live frame just before a read) and connecting costs a round trip.
    bool keepsLine(const std::string& device, int portNumber, const PortSettings& settings);
    // Listens no more and drops the frame waiting for the line, as a close would.
    void stopMonitor();
    void write(std::string frame);
    bool waitWritten(int timeoutMs);
    // Open and not lost; a serial device that has hung up is found lost here at once.
    bool usable();
    bool monitoring() { return monitoring_ && usable(); }
    bool network() const { return transport_->network(); }

    // Detaches from the driver and closes the line. The connection may be deleted at once
    // unless it is inside one of its own calls to the owner: then it goes once that returns.
    // The transport comes back when its close goes on after this call.
    std::unique_ptr<PortTransport> retire();

private:
    enum class Phase { Closed, Opening, Open };

    // TransportListener
    void transportOpened() override;
    void transportFailed(const std::optional<OpenProblem>& problem) override;
    void transportReadable() override { readPending(); }
    void transportWritten() override;
    void transportLost(const char* operation, const std::string& text) override;
    void transportDropped(const std::string& text) override;
    void transportError(const char* operation, const std::string& text) override;
    void transportNote(const std::string& text) override;

    void readPending();
    void deliver(const std::string& data);
    void scheduleSend();
    void sendPending();
    void lose(const char* operation, const std::string& text, bool dropped);
    void closeLost();

    CSerialPort* driver_; // none once retired
    const std::string device_;
    const int portNumber_;
    std::unique_ptr<PortTransport> transport_;
    const PortSettings settings_;
    Phase phase_ = Phase::Closed;

    std::optional<std::string> pending_;
    bool sendScheduled_ = false;
    bool monitoring_ = false;
    bool lost_ = false;
    bool waiting_ = false;      // inside waitWritten: bytes stay buffered
    bool readDeferred_ = false; // bytes arrived during a wait
    bool readQueued_ = false;   // the rest of a large arrival, for the next pass of the loop
    int delivering_ = 0;        // depth of calls into the owner
};

} // namespace mivo
