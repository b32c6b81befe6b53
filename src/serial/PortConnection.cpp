#include "serial/PortConnection.h"

#include <QDeadlineTimer>

namespace mivo {
namespace {

// A pass of the event loop hands at most this much to the owner, so that the timers keep their
// time under a flood; a piece taken from the line counts as this much at most.
constexpr std::size_t kBytesPerPass = 64 * 1024;
constexpr std::size_t kPieceBytes = 4096;

} // namespace

CSerialPort::Connection::Connection(CSerialPort& driver, std::string device, int portNumber,
                                    std::unique_ptr<PortTransport> transport,
                                    const PortSettings& settings)
    : driver_(&driver), device_(std::move(device)), portNumber_(portNumber),
      transport_(std::move(transport)), settings_(settings) {
    transport_->setListener(this);
}

CSerialPort::Connection::~Connection() {
    if (transport_) {
        transport_->setListener(nullptr);
        transport_->close();
    }
}

PortTransport::Opening CSerialPort::Connection::open(std::optional<OpenProblem>& problem) {
    phase_ = Phase::Opening;
    const PortTransport::Opening opening = transport_->open(settings_, problem);
    phase_ = opening == PortTransport::Opening::Failed   ? Phase::Closed
             : opening == PortTransport::Opening::Opened ? Phase::Open
                                                         : Phase::Opening;
    return opening;
}

bool CSerialPort::Connection::waitForOpen() {
    return phase_ == Phase::Opening ? transport_->waitForOpen() : phase_ == Phase::Open;
}

void CSerialPort::Connection::transportOpened() {
    if (phase_ != Phase::Opening) {
        return;
    }
    phase_ = Phase::Open;
    if (driver_ != nullptr) {
        driver_->openEnded(std::nullopt, true);
    }
}

void CSerialPort::Connection::transportFailed(const std::optional<OpenProblem>& problem) {
    if (phase_ != Phase::Opening) {
        return;
    }
    phase_ = Phase::Closed;
    if (driver_ != nullptr) {
        driver_->openEnded(problem, false);
    }
}

void CSerialPort::Connection::transportNote(const std::string& text) {
    if (driver_ != nullptr && driver_->log_ != nullptr) {
        driver_->log_->note(device_ + ": " + text);
    }
}

void CSerialPort::Connection::start() {
    if (phase_ != Phase::Open || lost_) {
        return;
    }
    transport_->purgeInput();
    monitoring_ = true;
    sendPending();
}

bool CSerialPort::Connection::keepsLine(const std::string& device, int portNumber,
                                        const PortSettings& settings) {
    return phase_ == Phase::Open && transport_->network() && device == device_ &&
           portNumber == portNumber_ && settings == settings_ && usable();
}

void CSerialPort::Connection::stopMonitor() {
    monitoring_ = false;
    pending_.reset();
}

void CSerialPort::Connection::write(std::string frame) {
    if (phase_ != Phase::Open || lost_) {
        return;
    }
    pending_ = std::move(frame);
    if (!monitoring_) {
        return;
    }
    // An idle line takes the frame at once. Frames written while the owner handles received
    // bytes, or while the line is busy, replace each other: only the latest goes.
    if (delivering_ == 0 && !sendScheduled_ && transport_->bytesToWrite() == 0) {
        sendPending();
    } else {
        scheduleSend();
    }
}

void CSerialPort::Connection::scheduleSend() {
    if (!sendScheduled_) {
        sendScheduled_ = true;
        QMetaObject::invokeMethod(
            this, [this] { sendPending(); }, Qt::QueuedConnection);
    }
}

void CSerialPort::Connection::sendPending() {
    sendScheduled_ = false;
    if (!pending_ || !monitoring_ || lost_ || phase_ != Phase::Open) {
        return;
    }
    // The line is still busy with the frame before: this one waits, and may yet be replaced.
    if (transport_->bytesToWrite() > 0) {
        return;
    }
    // Unread input is dropped, so that a reply seen later answers this frame. Output is never
    // purged: what earlier frames left with the system may still be on its way down the line
    // (3.6 ms for a live frame, 100 ms for a block at 38400 baud), and the system sends it in
    // order before this frame.
    transport_->purgeInput();
    if (lost_ || !pending_) {
        return;
    }
    const std::string frame = std::move(*pending_);
    pending_.reset();
    transport_->write(frame);
}

void CSerialPort::Connection::transportWritten() {
    if (phase_ == Phase::Open && transport_->bytesToWrite() == 0 && pending_ && monitoring_) {
        sendPending();
    }
}

bool CSerialPort::Connection::waitWritten(int timeoutMs) {
    if (pending_ && !monitoring_) {
        return false; // nothing goes out before monitoring starts
    }
    const auto ready = [this] { return !lost_ && phase_ == Phase::Open; };
    QDeadlineTimer deadline(timeoutMs);
    waiting_ = true;
    while (ready() && (pending_ || transport_->bytesToWrite() > 0)) {
        if (transport_->bytesToWrite() == 0) {
            sendPending();
            continue;
        }
        const auto left = static_cast<int>(deadline.remainingTime());
        if (left <= 0 || !transport_->waitForWritten(left)) {
            break;
        }
    }
    waiting_ = false;
    if (readDeferred_) {
        readDeferred_ = false;
        QMetaObject::invokeMethod(
            this, [this] { readPending(); }, Qt::QueuedConnection);
    }
    return ready() && !pending_ && transport_->bytesToWrite() == 0;
}

void CSerialPort::Connection::readPending() {
    if (waiting_ || delivering_ > 0) {
        // Delivered in order once the wait, or the owner's call, is over.
        readDeferred_ = waiting_ || readDeferred_;
        return;
    }
    // Before monitoring starts the bytes wait in the buffer; starting purges them.
    std::size_t taken = 0;
    while (monitoring_ && !lost_ && driver_ != nullptr && phase_ == Phase::Open &&
           transport_->hasInput()) {
        if (taken >= kBytesPerPass) {
            // The rest on the next pass, after the timers that are due.
            if (!readQueued_) {
                readQueued_ = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        readQueued_ = false;
                        readPending();
                    },
                    Qt::QueuedConnection);
            }
            return;
        }
        const std::string data = transport_->takeInput();
        taken += kPieceBytes;
        if (lost_) {
            return;
        }
        deliver(data);
    }
}

void CSerialPort::Connection::deliver(const std::string& data) {
    ++delivering_;
    for (const char c : data) {
        if (driver_ == nullptr || !monitoring_ || lost_) {
            break;
        }
        driver_->deliverChar(static_cast<std::uint8_t>(c), portNumber_);
    }
    --delivering_;
}

void CSerialPort::Connection::transportLost(const char* operation, const std::string& text) {
    lose(operation, text, false);
}

void CSerialPort::Connection::transportDropped(const std::string& text) {
    if (lost_) {
        return;
    }
    // A frame still on its way is a write cut short; otherwise the link was listening.
    const bool writing = pending_ || transport_->bytesToWrite() > 0;
    lose(writing ? "write()" : "read()", text, true);
}

void CSerialPort::Connection::transportError(const char* operation, const std::string& text) {
    if (driver_ != nullptr) {
        driver_->reportError(composeErrorReport(operation, text, portNumber_));
    }
}

void CSerialPort::Connection::lose(const char* operation, const std::string& text, bool dropped) {
    if (lost_) {
        return;
    }
    // Once, then no more from this opening.
    lost_ = true;
    pending_.reset();
    if (driver_ != nullptr) {
        std::string report = composeErrorReport(operation, text, portNumber_);
        if (dropped) {
            driver_->reportDropped(device_, std::move(report));
        } else {
            driver_->reportError(std::move(report));
        }
    }
    // Closed on the next pass of the loop, not inside the device's own signal.
    QMetaObject::invokeMethod(
        this, [this] { closeLost(); }, Qt::QueuedConnection);
}

void CSerialPort::Connection::closeLost() {
    monitoring_ = false;
    phase_ = Phase::Closed;
    if (transport_) { // none once retired with its close going on
        transport_->close();
    }
    if (driver_ != nullptr && driver_->owner_ != nullptr) {
        ++delivering_;
        driver_->owner_->portLost();
        --delivering_;
    }
}

bool CSerialPort::Connection::usable() {
    return phase_ == Phase::Open && !lost_ && transport_->usable();
}

std::unique_ptr<PortTransport> CSerialPort::Connection::retire() {
    if (phase_ == Phase::Open) {
        transport_->noteLeftovers();
    }
    driver_ = nullptr;
    pending_.reset();
    monitoring_ = false;
    phase_ = Phase::Closed;
    std::unique_ptr<PortTransport> closing;
    if (transport_->close()) {
        closing = std::move(transport_);
    }
    if (delivering_ > 0) {
        deleteLater();
    } else {
        delete this;
    }
    return closing;
}

} // namespace mivo
