#pragma once

#include "link/LinkInterfaces.h"
#include "serial/DeviceLock.h"
#include "serial/PortDirectory.h"
#include "serial/SerialOwner.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace mivo {

class CallTarget;

// The one serial port of the console. The QSerialPort lives on a monitor thread that exists
// while a port is open: it writes the one pending frame when asked and hands every received
// byte to the owner, one at a time, waiting until the owner has taken it.
//
// Every member function is called on the thread that built the driver, which is also the
// thread the owner hears from.
class CSerialPort final : public SerialPortInterface {
public:
    explicit CSerialPort(SerialOwner* owner = nullptr, PortDirectory directory = PortDirectory{});
    ~CSerialPort() override;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Who hears of received bytes, failures and a lost port; none for nobody. An owner that is
    // destroyed first detaches itself.
    void setOwner(SerialOwner* owner);

    bool PortExists(int portNumber) override;
    bool OpenPort(int portNumber, const PortSettings& settings) override;
    bool StartMonitor() override;
    // Replaces any frame not yet taken by the monitor thread; ignored while no port is open.
    // The text up to a NUL is sent.
    void Write(std::string_view frame) override;
    void ClosePort() override;

    // Blocks until every frame written so far has been handed to the device, for at most
    // `timeoutMs`; false when that did not happen (not monitored, port lost, time up). Lets a
    // goodbye frame leave before the port is closed.
    bool waitForPendingWrite(int timeoutMs);

    // OpenPort by device name rather than number.
    bool OpenDevice(const std::string& device, int portNumber, const PortSettings& settings);

    // Open and not lost since.
    bool isOpen() const;
    bool isMonitoring() const;

private:
    class Monitor;
    friend class Monitor;

    void stopMonitor();
    // Queues a call into the owner on the driver's thread; with a generation it is dropped
    // when that opening has been closed by the time it arrives.
    void postToOwner(std::function<void(SerialOwner&)> call,
                     std::optional<std::uint64_t> onlyForGeneration);
    void deliverChar(std::uint8_t byte, int portNumber);

    // Declared first so that it is destroyed last: calls still queued for the owner go with it.
    std::unique_ptr<CallTarget> context_;
    SerialOwner* owner_;
    PortDirectory directory_;
    std::unique_ptr<Monitor> monitor_;
    DeviceLock deviceLock_; // held while monitor_ has the device open
    // Counts closings; changed on the driver's thread only, while no monitor thread runs.
    std::uint64_t generation_ = 0;
};

} // namespace mivo
