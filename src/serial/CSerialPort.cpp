/*
 * Opens, replaces and closes one port connection at a time over a transport picked from the device
 * name. A close can outlast its connection: closeConnection then moves the transport into
 * closing_, and a network open waits in openAfterClosing_ until that list is empty. Outcomes of a
 * pending open, errors and drops are queued on reports_, while received bytes go straight to the
 * owner. Each close raises opening_, so a queued outcome of an earlier opening is recognised and
 * dropped.
 */
#include "serial/CSerialPort.h"

#include "link/NetworkPortName.h"
#include "serial/PortConnection.h"
#include "serial/RelayTransport.h"
#include "serial/Rfc2217Transport.h"
#include "serial/SerialTransport.h"
#include "serial/TcpTransport.h"
#include "serial/TlsTransport.h"

#include <QObject>

#include <algorithm>

namespace mivo {

// Builds network transports in layers: the TCP or TLS stream first, then the protocol that takes
// ownership of it. A TLS name of kind Rfc2217 thus yields an Rfc2217Transport over a TlsTransport;
// a kind that is neither Rfc2217 nor Relay gets the bare stream.
std::unique_ptr<PortTransport> transportFor(const std::string& device) {
    const auto network = parseNetworkPortName(device);
    if (!network) {
        return std::make_unique<SerialTransport>(device);
    }
    std::unique_ptr<TcpTransport> tcp;
    if (network->tls) {
        tcp = std::make_unique<TlsTransport>(device, *network, tlsFilesFor(device));
    } else {
        tcp = std::make_unique<TcpTransport>(device, *network);
    }
    if (network->kind == NetworkPortName::Kind::Rfc2217) {
        return std::make_unique<Rfc2217Transport>(device, std::move(tcp));
    }
    if (network->kind == NetworkPortName::Kind::Relay) {
        return std::make_unique<RelayTransport>(device, std::move(tcp));
    }
    return tcp;
}

// Takes over as the transport's listener once the connection has gone. The transport holds its
// address, so it lives behind a unique_ptr and stays put when closing_ grows.
struct CSerialPort::ClosingLine final : TransportListener {
    ClosingLine(CSerialPort& owner, std::unique_ptr<PortTransport> line)
        : driver(owner), transport(std::move(line)) {
        transport->setListener(this);
    }
    void transportClosed() override { driver.lineClosed(this); }

    CSerialPort& driver;
    std::unique_ptr<PortTransport> transport; // finishes its close when it goes first
};

SerialOwner::~SerialOwner() {
    if (driver_ != nullptr) {
        driver_->setOwner(nullptr);
    }
}

CSerialPort::CSerialPort(SerialOwner* owner, PortDirectory directory)
    : owner_(nullptr), directory_(std::move(directory)), reports_(std::make_unique<QObject>()) {
    setOwner(owner);
}

// closeConnection may still add to closing_, so the list is emptied after it. reports_ is alive
// throughout: a lineClosed call raised meanwhile is merely queued there and dies with it.
CSerialPort::~CSerialPort() {
    closeConnection();
    closing_.clear();
    setOwner(nullptr);
}

// Keeps both pointers in step: owner_->driver_ is this driver as long as owner_ is set. Taking an
// owner from another driver leaves that driver with none.
void CSerialPort::setOwner(SerialOwner* owner) {
    if (owner_ != nullptr) {
        owner_->driver_ = nullptr;
    }
    if (owner != nullptr && owner->driver_ != nullptr && owner->driver_ != this) {
        owner->driver_->owner_ = nullptr; // one driver per owner
    }
    owner_ = owner;
    if (owner_ != nullptr) {
        owner_->driver_ = this;
    }
}

void CSerialPort::forgetOpenListener(PortOpenListener* listener) {
    if (openListener_ == listener) {
        openListener_ = nullptr;
    }
}

bool CSerialPort::PortExists(int portNumber) {
    return directory_.exists(portNumber);
}

// A number without a device still closes the current connection, so a failed OpenPort never leaves
// the previous port open.
bool CSerialPort::OpenPort(int portNumber, const PortSettings& settings) {
    const std::optional<std::string> device = directory_.device(portNumber);
    if (!device) {
        closeConnection();
        return false;
    }
    return OpenDevice(*device, portNumber, settings);
}

bool CSerialPort::OpenDevice(const std::string& device, int portNumber,
                             const PortSettings& settings) {
    openBegan_ = std::chrono::steady_clock::now();
    // The same line is reused without a new opening number; only its monitor stops, so
    // StartMonitor must be called again.
    if (connection_ != nullptr && connection_->keepsLine(device, portNumber, settings)) {
        connection_->stopMonitor();
        return true;
    }
    // Must come before the check of closing_ below, since this close may put the old line there. A
    // local device does not wait for that list.
    closeConnection();
    auto transport = transportFor(device);
    const bool network = transport->network();
    connection_ = new Connection(*this, device, portNumber, std::move(transport), settings);
    if (network && !closing_.empty()) {
        openAfterClosing_ = true;
        noticeDue_ = true;
        return true;
    }
    return beginOpen();
}

bool CSerialPort::beginOpen() {
    openAfterClosing_ = false;
    std::optional<OpenProblem> problem;
    switch (connection_->open(problem)) {
    case PortTransport::Opening::Opened:
        return true;
    case PortTransport::Opening::Pending:
        noticeDue_ = true;
        return true;
    case PortTransport::Opening::Failed:
        break;
    }
    // Read before closeConnection clears it. It is set here only when the open was put off and
    // OpenDevice has already returned true, so the listener must hear of the failure; otherwise
    // the false returned below tells the caller.
    const bool told = noticeDue_;
    closeConnection();
    if (owner_ != nullptr && problem) {
        owner_->openFailed(*problem);
    }
    if (told && openListener_ != nullptr) {
        openListener_->portOpenEnded(false);
    }
    return false;
}

void CSerialPort::openEnded(std::optional<OpenProblem> problem, bool opened) {
    // Queued: the listener may open the next port in answer, which closes this one, and it
    // must not do so inside the transport's own signal.
    QMetaObject::invokeMethod(
        reports_.get(),
        [this, opening = opening_, problem = std::move(problem), opened] {
            finishOpen(opening, problem, opened);
        },
        Qt::QueuedConnection);
}

// Suppose an outcome was queued with opening 3: a close in between makes opening_ 4, and the
// outcome is dropped.
void CSerialPort::finishOpen(std::uint64_t opening, const std::optional<OpenProblem>& problem,
                             bool opened) {
    if (opening != opening_ || !noticeDue_) {
        return; // closed or opened anew since
    }
    // Cleared before anyone is told, so openPending() is already false in their answer and a
    // second outcome of this opening is ignored.
    noticeDue_ = false;
    if (!opened) {
        closeConnection();
        if (owner_ != nullptr && problem) {
            owner_->openFailed(*problem);
        }
    }
    if (openListener_ != nullptr) {
        openListener_->portOpenEnded(opened);
    }
}

bool CSerialPort::StartMonitor() {
    if (connection_ != nullptr && openAfterClosing_) {
        // The put-off open cannot wait for the event loop here, so each close is finished by
        // blocking. Listeners are detached first, as the lines are dropped right below and need no
        // lineClosed call.
        for (const auto& line : closing_) {
            line->transport->setListener(nullptr);
            line->transport->finishClose();
        }
        closing_.clear();
        if (!beginOpen()) {
            return false;
        }
    }
    if (connection_ == nullptr || !connection_->waitForOpen() || !connection_->usable()) {
        return false;
    }
    connection_->start();
    return true;
}

void CSerialPort::Write(std::string_view frame) {
    if (connection_ != nullptr) {
        // Without a NUL, find returns npos and substr takes the whole frame; "AB\0CD" is sent as
        // "AB".
        connection_->write(std::string(frame.substr(0, frame.find('\0'))));
    }
}

void CSerialPort::ClosePort() {
    closeConnection();
}

// Counts from the latest OpenDevice call, whether it succeeded or not; closing the port does not
// reset it.
std::optional<std::chrono::milliseconds> CSerialPort::sinceOpenBegan() const {
    if (!openBegan_) {
        return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 *openBegan_);
}

bool CSerialPort::hasNetworkDelay() const {
    return connection_ != nullptr && connection_->network();
}

bool CSerialPort::waitForPendingWrite(int timeoutMs) {
    // With no connection nothing can be waiting, so the answer is true at once.
    return connection_ == nullptr || connection_->waitWritten(timeoutMs);
}

bool CSerialPort::isOpen() const {
    return connection_ != nullptr && connection_->usable();
}

bool CSerialPort::isMonitoring() const {
    return connection_ != nullptr && connection_->monitoring();
}

// Also valid with no connection, when it just voids pending notices. connection_ is emptied before
// retire runs, so a call back into the driver meanwhile finds no connection. retire hands back a
// transport only if its close still goes on.
void CSerialPort::closeConnection() {
    ++opening_;
    noticeDue_ = false;
    openAfterClosing_ = false;
    if (connection_ != nullptr) {
        if (auto line = std::exchange(connection_, nullptr)->retire()) {
            keepClosing(std::move(line));
        }
    }
}

void CSerialPort::keepClosing(std::unique_ptr<PortTransport> transport) {
    closing_.push_back(std::make_unique<ClosingLine>(*this, std::move(transport)));
}

void CSerialPort::lineClosed(ClosingLine* line) {
    // Let go on the next pass of the loop, not inside the line's own signal.
    QMetaObject::invokeMethod(
        reports_.get(),
        [this, line] {
            // The pointer is only compared, never followed: StartMonitor may have dropped the line
            // since. With two lines closing, the first to end leaves one and nothing starts; the
            // second empties the list and starts the waiting open.
            std::erase_if(closing_, [line](const auto& held) { return held.get() == line; });
            if (closing_.empty() && openAfterClosing_ && connection_ != nullptr) {
                beginOpen();
            }
        },
        Qt::QueuedConnection);
}

void CSerialPort::deliverChar(std::uint8_t byte, int portNumber) {
    if (owner_ != nullptr) {
        owner_->serialChar(byte, portNumber);
    }
}

void CSerialPort::reportError(std::string text) {
    // Queued: the owner may close the port in answer, which it must not do inside the device's
    // own signal.
    QMetaObject::invokeMethod(
        reports_.get(),
        [this, text = std::move(text)] {
            // The owner is looked up when the report runs, so it goes to whoever is owner then. No
            // opening number is checked, which lets the report outlive its connection.
            if (owner_ != nullptr) {
                owner_->serialError(text);
            }
        },
        Qt::QueuedConnection);
}

void CSerialPort::reportDropped(std::string device, std::string text) {
    QMetaObject::invokeMethod(
        reports_.get(),
        [this, device = std::move(device), text = std::move(text)] {
            if (owner_ != nullptr) {
                owner_->connectionDropped(device, text);
            }
        },
        Qt::QueuedConnection);
}

} // namespace mivo
