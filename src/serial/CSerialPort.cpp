#include "serial/CSerialPort.h"

#include "link/NetworkPortName.h"
#include "serial/PortConnection.h"

#include <QObject>

namespace mivo {

SerialOwner::~SerialOwner() {
    if (driver_ != nullptr) {
        driver_->setOwner(nullptr);
    }
}

CSerialPort::CSerialPort(SerialOwner* owner, PortDirectory directory)
    : owner_(nullptr), directory_(std::move(directory)), reports_(std::make_unique<QObject>()) {
    setOwner(owner);
}

CSerialPort::~CSerialPort() {
    closeConnection();
    setOwner(nullptr);
}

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

bool CSerialPort::PortExists(int portNumber) {
    return directory_.exists(portNumber);
}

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
    if (connection_ != nullptr && connection_->keepsLine(device, portNumber, settings)) {
        connection_->stopMonitor();
        return true;
    }
    closeConnection();
    auto connection = std::make_unique<Connection>(*this, device, portNumber);
    bool opened = false;
    std::optional<OpenProblem> problem;
    if (const auto network = parseNetworkPortName(device)) {
        std::string reason;
        opened = connection->openNetwork(*network, settings, reason);
        if (!opened) {
            problem = OpenProblem{};
            problem->kind = OpenProblem::Kind::Unreachable;
            problem->device = device;
            problem->reason = reason;
        }
    } else if (!deviceLock_.acquire(device)) {
        problem = OpenProblem{};
        problem->kind = OpenProblem::Kind::Busy;
        problem->device = device;
    } else {
        bool permissionError = false;
        opened = connection->openSerial(settings, permissionError);
        if (!opened) {
            problem = diagnoseOpenFailure(device, permissionError);
        }
    }
    if (!opened) {
        if (owner_ != nullptr && problem) {
            owner_->openFailed(*problem);
        }
        deviceLock_.release();
        return false;
    }
    connection_ = connection.release();
    return true;
}

bool CSerialPort::StartMonitor() {
    if (connection_ == nullptr || !connection_->usable()) {
        return false;
    }
    connection_->start();
    return true;
}

void CSerialPort::Write(std::string_view frame) {
    if (connection_ != nullptr) {
        connection_->write(std::string(frame.substr(0, frame.find('\0'))));
    }
}

void CSerialPort::ClosePort() {
    closeConnection();
}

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
    return connection_ == nullptr || connection_->waitWritten(timeoutMs);
}

bool CSerialPort::isOpen() const {
    return connection_ != nullptr && connection_->usable();
}

bool CSerialPort::isMonitoring() const {
    return connection_ != nullptr && connection_->monitoring();
}

void CSerialPort::closeConnection() {
    if (connection_ != nullptr) {
        std::exchange(connection_, nullptr)->retire();
    }
    deviceLock_.release();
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
