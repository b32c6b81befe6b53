#pragma once

#include "link/FrameLog.h"
#include "link/LinkInterfaces.h"
#include "serial/PortDirectory.h"
#include "serial/SerialOwner.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QObject;

namespace mivo {

class PortTransport;

// The transport a port's name asks for, chosen once: a local device, a network bridge, or a
// room through its venue server. Unopened.
std::unique_ptr<PortTransport> transportFor(const std::string& device);

// The one port of a console: a local serial device, or a processor behind a network bridge
// ("tcp://HOST:PORT", "rfc2217://HOST:PORT"). Everything happens on the thread that built the
// driver, which is also the thread the owner hears from, as that thread's event loop runs:
// received bytes are handed to the owner as they arrive, frames go out as the line takes them.
// Several drivers may share one thread: none runs the event loop from inside a call, so none
// hears another's events there. A network port connects while the loop runs: OpenPort says it
// is pending and the open listener hears how it ended.
class CSerialPort final : public SerialPortInterface {
public:
    explicit CSerialPort(SerialOwner* owner = nullptr, PortDirectory directory = PortDirectory{});
    ~CSerialPort() override;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Who hears of received bytes, failures and a lost port; none for nobody. An owner that is
    // destroyed first detaches itself.
    void setOwner(SerialOwner* owner);
    SerialOwner* owner() const { return owner_; }
    // Where what a network bridge answered to the line settings is noted; none for nowhere.
    void setLog(FrameLog* log) { log_ = log; }

    bool PortExists(int portNumber) override;
    bool OpenPort(int portNumber, const PortSettings& settings) override;
    bool openPending() const override { return noticeDue_; }
    void setOpenListener(PortOpenListener* listener) override { openListener_ = listener; }
    void forgetOpenListener(PortOpenListener* listener) override;
    // On an opening that goes on, first blocks (without running the event loop) until it has
    // ended, for callers that do not wait for the open listener.
    bool StartMonitor() override;
    // Replaces any frame not yet gone to the line; ignored while no port is open. The text up
    // to a NUL is sent on the next pass of the event loop, or once the line has taken the
    // frame before it.
    void Write(std::string_view frame) override;
    // A network connection ends its output and awaits the far end's close while the loop runs,
    // within a bound; the next network opening waits for that, and so does the destructor.
    void ClosePort() override;
    bool hasNetworkDelay() const override;
    std::optional<std::chrono::milliseconds> sinceOpenBegan() const override;

    // Sends what is waiting and blocks until every frame written so far has been handed to
    // the system, for at most `timeoutMs`; false when that did not happen (not monitored,
    // port lost, time up). Lets a goodbye frame leave before the port is closed. Bytes that
    // arrive meanwhile reach the owner afterwards.
    bool waitForPendingWrite(int timeoutMs);

    // The numbering of the ports; the device behind a number names it in messages.
    PortDirectory& directory() { return directory_; }

    // OpenPort by device name rather than number: "tcp://" and "rfc2217://" names reach a
    // network bridge, any other a local device.
    bool OpenDevice(const std::string& device, int portNumber, const PortSettings& settings);

    // Open and not lost since.
    bool isOpen() const;
    bool isMonitoring() const;

private:
    class Connection;
    friend class Connection;
    struct ClosingLine;

    // Starts the open of the current connection: now, or once no network line is closing.
    bool beginOpen();
    // From the connection, as its transport says: queued for the owner and the open listener.
    void openEnded(std::optional<OpenProblem> problem, bool opened);
    void finishOpen(std::uint64_t opening, const std::optional<OpenProblem>& problem, bool opened);
    // A line whose close goes on after its connection has gone.
    void keepClosing(std::unique_ptr<PortTransport> transport);
    void lineClosed(ClosingLine* line);
    void closeConnection();
    void deliverChar(std::uint8_t byte, int portNumber);
    // Reports that must reach the owner even when the opening they concern has been closed.
    void reportError(std::string text);
    // The same for a network connection that ended under the link.
    void reportDropped(std::string device, std::string text);

    SerialOwner* owner_;
    FrameLog* log_ = nullptr;
    PortDirectory directory_;
    // Lives as long as the driver: queued reports die with it.
    std::unique_ptr<QObject> reports_;
    // The current opening. One being closed from inside its own delivery is detached from
    // here and goes once that delivery has returned.
    Connection* connection_ = nullptr;
    // Counts the openings and closes, so that a notice of an earlier opening is dropped.
    std::uint64_t opening_ = 0;
    bool noticeDue_ = false;        // the current opening has not yet been told
    bool openAfterClosing_ = false; // it starts once the closing lines are closed
    PortOpenListener* openListener_ = nullptr;
    // A bridge drops what it has not yet put on its line when a connection vanishes, and
    // serves one connection at a time: a network port connects once these have closed.
    std::vector<std::unique_ptr<ClosingLine>> closing_;
    std::optional<std::chrono::steady_clock::time_point> openBegan_;
};

} // namespace mivo
