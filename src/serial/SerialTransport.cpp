#include "serial/SerialTransport.h"

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace mivo {
namespace {

// A pseudo-terminal now and then signals input and then reads nothing, which Qt reports as a
// read error: alone that means nothing. A read error that keeps coming without a byte read in
// between is a port that no longer works, and the notifier would fire on every pass of the loop.
constexpr int kReadErrorsBeforeLost = 100;

std::optional<QSerialPort::DataBits> dataBitsOf(int bits) {
    switch (bits) {
    case 5:
        return QSerialPort::Data5;
    case 6:
        return QSerialPort::Data6;
    case 7:
        return QSerialPort::Data7;
    case 8:
        return QSerialPort::Data8;
    default:
        return std::nullopt;
    }
}

std::optional<QSerialPort::Parity> parityOf(char parity) {
    switch (parity) {
    case 'N':
    case 'n':
        return QSerialPort::NoParity;
    case 'E':
    case 'e':
        return QSerialPort::EvenParity;
    case 'O':
    case 'o':
        return QSerialPort::OddParity;
    case 'M':
    case 'm':
        return QSerialPort::MarkParity;
    case 'S':
    case 's':
        return QSerialPort::SpaceParity;
    default:
        return std::nullopt;
    }
}

std::optional<QSerialPort::StopBits> stopBitsOf(int bits) {
    switch (bits) {
    case 1:
        return QSerialPort::OneStop;
    case 2:
        return QSerialPort::TwoStop;
    default:
        return std::nullopt;
    }
}

const char* operationOf(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::WriteError:
        return "write()";
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
        return "read()";
    default:
        return "QSerialPort";
    }
}

} // namespace

SerialTransport::SerialTransport(std::string device) : PortTransport(std::move(device)) {
    serial_.setPortName(QString::fromStdString(this->device()));
}

SerialTransport::~SerialTransport() {
    close();
}

PortTransport::Opening SerialTransport::open(const PortSettings& settings,
                                             std::optional<OpenProblem>& problem) {
    if (!lock_.acquire(device())) {
        problem = OpenProblem{};
        problem->kind = OpenProblem::Kind::Busy;
        problem->device = device();
        return Opening::Failed;
    }
    // Qt takes a lock on the device, so a port held by another program does not open.
    if (!serial_.open(QIODevice::ReadWrite)) {
        problem = diagnoseOpenFailure(device(), serial_.error() == QSerialPort::PermissionError);
        lock_.release();
        return Opening::Failed;
    }
    const auto dataBits = dataBitsOf(settings.dataBits);
    const auto parity = parityOf(settings.parity);
    const auto stopBits = stopBitsOf(settings.stopBits);
    const bool lineSet = dataBits && parity && stopBits && serial_.setBaudRate(settings.baud) &&
                         serial_.setDataBits(*dataBits) && serial_.setParity(*parity) &&
                         serial_.setStopBits(*stopBits) &&
                         serial_.setFlowControl(QSerialPort::NoFlowControl);
    if (!lineSet) {
        close();
        return Opening::Failed;
    }
    if (!serial_.setRequestToSend(true)) {
        // A pseudo-terminal has no modem lines and refuses with exactly this error.
        if (serial_.error() != QSerialPort::UnsupportedOperationError) {
            listener().transportError("setRequestToSend()", serial_.errorString().toStdString());
        }
        serial_.clearError();
    }
    // Input only: output a program before us left with the system is still on its way to the
    // device (a virtual line's far end may not have read it yet), and purging it would lose it.
    serial_.clear(QSerialPort::Input);
    QObject::connect(&serial_, &QIODevice::readyRead, this, [this] {
        readErrors_ = 0; // the port delivered
        listener().transportReadable();
    });
    QObject::connect(&serial_, &QIODevice::bytesWritten, this,
                     [this] { listener().transportWritten(); });
    QObject::connect(&serial_, &QSerialPort::errorOccurred, this,
                     [this](QSerialPort::SerialPortError error) { onError(error); });
    return Opening::Opened;
}

void SerialTransport::write(std::string_view bytes) {
    serial_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    serial_.flush();
}

bool SerialTransport::usable() {
    if (!serial_.isOpen() || lost_) {
        return false;
    }
    if (hasHungUp()) {
        lose("read()", "The device hung up.");
        return false;
    }
    return true;
}

bool SerialTransport::close() {
    // Closing a device that went away fails to restore its settings and says so: the handlers
    // must not hear of it once the port is being released.
    QObject::disconnect(&serial_, nullptr, this, nullptr);
    if (serial_.isOpen()) {
        serial_.close();
    }
    lock_.release();
    return false;
}

void SerialTransport::onError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || lost_) {
        return;
    }
    const std::string text = serial_.errorString().toStdString();
    const bool hungUp = hasHungUp();
    if (error == QSerialPort::ReadError && !hungUp && ++readErrors_ < kReadErrorsBeforeLost) {
        return;
    }
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError || hungUp) {
        lose(operationOf(error), hungUp ? "The device hung up." : text);
        return;
    }
    listener().transportError(operationOf(error), text);
}

void SerialTransport::lose(const char* operation, const std::string& text) {
    // Once, then no more from this opening: a dead device's notifier keeps firing.
    lost_ = true;
    listener().transportLost(operation, text);
}

bool SerialTransport::hasHungUp() const {
#ifdef Q_OS_UNIX
    if (!serial_.isOpen()) {
        return false;
    }
    pollfd p{static_cast<int>(serial_.handle()), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    return false;
#endif
}

} // namespace mivo
