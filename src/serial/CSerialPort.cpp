#include "serial/CSerialPort.h"

#include "serial/ByteHandover.h"
#include "serial/CallTarget.h"

#include <QEventLoop>
#include <QSerialPort>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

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

} // namespace

// The monitor thread is a plain std::thread running a Qt event loop of its own, so that its
// start and its end are ordinary thread creation and join.
class CSerialPort::Monitor final {
public:
    Monitor(CSerialPort& driver, std::string device, int portNumber, const PortSettings& settings,
            std::uint64_t generation)
        : driver_(driver), device_(std::move(device)), portNumber_(portNumber), settings_(settings),
          generation_(generation),
          handover_(driver.context_.get(), [&driver, portNumber](std::uint8_t byte) {
              driver.deliverChar(byte, portNumber);
          }) {}

    ~Monitor() { stop(); }
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    void start() {
        thread_ = std::thread([this] { run(); });
    }

    // Driver thread: whether the port opened. The thread ends by itself when it did not.
    bool waitOpened() { return opened_.get_future().get(); }
    // Driver thread, after waitOpened() returned false: why the device did not open.
    QSerialPort::SerialPortError openError() const { return openError_; }

    bool requestStart() {
        const std::lock_guard lock(mutex_);
        if (worker_ == nullptr) {
            return false;
        }
        worker_->post([this] { beginMonitoring(); });
        return true;
    }

    void write(std::string frame) {
        const std::lock_guard lock(mutex_);
        if (worker_ == nullptr) {
            return;
        }
        pending_ = std::move(frame);
        ++requested_;
        if (!writeScheduled_) {
            writeScheduled_ = true;
            worker_->post([this] { sendPending(); });
        }
    }

    // Never waits on the owner: a byte being handed over is released first.
    void stop() {
        handover_.stop();
        {
            const std::lock_guard lock(mutex_);
            if (worker_ != nullptr) {
                // Queued rather than a direct quit(): the loop may not have started yet.
                worker_->post([this] { loop_->quit(); });
            }
        }
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // Driver thread: until every frame handed to write() has gone to the device, the port is
    // gone, or the time is up.
    bool waitWritten(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        const std::uint64_t target = requested_;
        written_.wait_for(lock, limit,
                          [&] { return done_ >= target || worker_ == nullptr || lostFlag_; });
        return done_ >= target;
    }

    bool isOpen() const {
        const std::lock_guard lock(mutex_);
        return worker_ != nullptr && !lostFlag_;
    }
    bool isMonitoring() const { return monitoring_.load() && isOpen(); }

private:
    void run() {
        QSerialPort port;
        CallTarget worker;
        QEventLoop loop;
        const bool ok = configure(port);
        if (ok) {
            port_ = &port;
            QObject::connect(&port, &QSerialPort::readyRead, &worker, [this] { receivePending(); });
            QObject::connect(&port, &QSerialPort::errorOccurred, &worker,
                             [this](QSerialPort::SerialPortError error) { onError(error); });
            QObject::connect(&port, &QSerialPort::bytesWritten, &worker, [this] { noteWritten(); });
            loop_ = &loop;
            const std::lock_guard lock(mutex_);
            worker_ = &worker;
        }
        opened_.set_value(ok);
        if (!ok) {
            return;
        }
        loop.exec();
        {
            const std::lock_guard lock(mutex_);
            worker_ = nullptr;
        }
        written_.notify_all();
        monitoring_ = false;
        // Closing a device that went away fails to restore its settings and says so: the
        // handlers must not hear of it once the port is being released.
        QObject::disconnect(&port, nullptr, &worker, nullptr);
        port_ = nullptr;
        loop_ = nullptr;
        port.close();
    }

    bool configure(QSerialPort& port) {
        port.setPortName(QString::fromStdString(device_));
        // Qt takes a lock on the device, so a port held by another program does not open.
        if (!port.open(QIODevice::ReadWrite)) {
            openError_ = port.error();
            return false;
        }
        const auto dataBits = dataBitsOf(settings_.dataBits);
        const auto parity = parityOf(settings_.parity);
        const auto stopBits = stopBitsOf(settings_.stopBits);
        const bool lineSet = dataBits && parity && stopBits && port.setBaudRate(settings_.baud) &&
                             port.setDataBits(*dataBits) && port.setParity(*parity) &&
                             port.setStopBits(*stopBits) &&
                             port.setFlowControl(QSerialPort::NoFlowControl);
        if (!lineSet) {
            port.close();
            return false;
        }
        if (!port.setRequestToSend(true)) {
            // A pseudo-terminal has no modem lines and refuses with exactly this error.
            if (port.error() != QSerialPort::UnsupportedOperationError) {
                report("setRequestToSend()", port.errorString());
            }
            port.clearError();
        }
        port.clear();
        return true;
    }

    void beginMonitoring() {
        if (port_ == nullptr || lost_) {
            return;
        }
        port_->clear();
        monitoring_ = true;
        sendPending();
    }

    void receivePending() {
        readErrors_ = 0; // the port delivered
        // Before StartMonitor the bytes wait in the buffer; starting purges them.
        if (!monitoring_ || lost_) {
            return;
        }
        char c = 0;
        while (!lost_ && !handover_.isStopped() && port_->bytesAvailable() > 0) {
            if (port_->read(&c, 1) != 1) {
                break;
            }
            if (!handover_.handOver(static_cast<std::uint8_t>(c))) {
                break;
            }
        }
    }

    void sendPending() {
        std::string frame;
        {
            const std::lock_guard lock(mutex_);
            writeScheduled_ = false;
            if (!pending_ || !monitoring_ || lost_) {
                return;
            }
            frame = std::move(*pending_);
            pending_.reset();
            sending_ = requested_;
        }
        // Unread input is dropped, so that a reply seen later answers this frame. Output is
        // never purged: what earlier frames left with the system may still be on its way down
        // the line (3.6 ms for a live frame, 100 ms for a block at 38400 baud), and the system
        // sends it in order before this frame.
        port_->clear(QSerialPort::Input);
        if (lost_) {
            return;
        }
        port_->write(frame.data(), static_cast<qint64>(frame.size()));
        if (!lost_) {
            port_->flush();
            noteWritten();
        }
    }

    // What Qt could not hand to the device at once goes out as the line takes it.
    void noteWritten() {
        if (port_ == nullptr || port_->bytesToWrite() > 0) {
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            done_ = sending_;
        }
        written_.notify_all();
    }

    void onError(QSerialPort::SerialPortError error) {
        if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || lost_) {
            return;
        }
        const QString text = port_->errorString();
        const bool hungUp = hasHungUp();
        if (error == QSerialPort::ReadError && !hungUp && ++readErrors_ < kReadErrorsBeforeLost) {
            return;
        }
        if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError || hungUp) {
            // Once, then no more from this port: the notifier keeps firing on a dead device.
            lost_ = true;
            report(operationOf(error), hungUp ? QStringLiteral("The device hung up.") : text);
            // Closed on the next pass of the loop, not inside the port's own signal.
            worker_->post([this] { closeLostPort(); });
            return;
        }
        report(operationOf(error), text);
    }

    void closeLostPort() {
        {
            const std::lock_guard lock(mutex_);
            lostFlag_ = true;
            pending_.reset();
        }
        written_.notify_all();
        monitoring_ = false;
        handover_.stop();
        port_->close();
        driver_.postToOwner([](SerialOwner& owner) { owner.portLost(); }, generation_);
        loop_->quit();
    }

    bool hasHungUp() const {
#ifdef Q_OS_UNIX
        pollfd p{static_cast<int>(port_->handle()), POLLIN, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
        return false;
#endif
    }

    static const char* operationOf(QSerialPort::SerialPortError error) {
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

    void report(std::string_view operation, const QString& systemText) {
        std::string text = composeErrorReport(operation, systemText.toStdString(), portNumber_);
        driver_.postToOwner(
            [text = std::move(text)](SerialOwner& owner) { owner.serialError(text); },
            std::nullopt);
    }

    CSerialPort& driver_;
    const std::string device_;
    const int portNumber_;
    const PortSettings settings_;
    const std::uint64_t generation_;
    ByteHandover handover_;
    std::promise<bool> opened_;
    // Written before opened_ is set, read after it: the promise orders the two threads.
    QSerialPort::SerialPortError openError_ = QSerialPort::NoError;
    std::thread thread_;

    mutable std::mutex mutex_;     // guards the members below that both threads touch
    CallTarget* worker_ = nullptr; // lives on the monitor thread while its loop may run
    std::optional<std::string> pending_;
    bool writeScheduled_ = false;
    bool lostFlag_ = false;
    // Frames handed to write(), the one being sent, the last one whose bytes left Qt.
    std::uint64_t requested_ = 0;
    std::uint64_t sending_ = 0;
    std::uint64_t done_ = 0;
    std::condition_variable written_;

    std::atomic<bool> monitoring_{false};
    // Monitor thread only.
    QSerialPort* port_ = nullptr;
    QEventLoop* loop_ = nullptr;
    bool lost_ = false;
    int readErrors_ = 0;
};

SerialOwner::~SerialOwner() {
    if (driver_ != nullptr) {
        driver_->setOwner(nullptr);
    }
}

CSerialPort::CSerialPort(SerialOwner* owner, PortDirectory directory)
    : context_(std::make_unique<CallTarget>()), owner_(nullptr), directory_(std::move(directory)) {
    setOwner(owner);
}

CSerialPort::~CSerialPort() {
    stopMonitor();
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
    stopMonitor();
    const std::optional<std::string> device = directory_.device(portNumber);
    if (!device) {
        return false;
    }
    return OpenDevice(*device, portNumber, settings);
}

bool CSerialPort::OpenDevice(const std::string& device, int portNumber,
                             const PortSettings& settings) {
    stopMonitor();
    if (!deviceLock_.acquire(device)) {
        if (owner_ != nullptr) {
            OpenProblem held;
            held.kind = OpenProblem::Kind::Busy;
            held.device = device;
            owner_->openFailed(held);
        }
        return false;
    }
    auto monitor = std::make_unique<Monitor>(*this, device, portNumber, settings, generation_);
    monitor->start();
    if (!monitor->waitOpened()) {
        if (owner_ != nullptr) {
            const bool permission = monitor->openError() == QSerialPort::PermissionError;
            if (const auto problem = diagnoseOpenFailure(device, permission)) {
                owner_->openFailed(*problem);
            }
        }
        deviceLock_.release();
        return false;
    }
    monitor_ = std::move(monitor);
    return true;
}

bool CSerialPort::StartMonitor() {
    return monitor_ != nullptr && monitor_->requestStart();
}

void CSerialPort::Write(std::string_view frame) {
    if (monitor_ == nullptr) {
        return;
    }
    monitor_->write(std::string(frame.substr(0, frame.find('\0'))));
}

void CSerialPort::ClosePort() {
    stopMonitor();
}

bool CSerialPort::waitForPendingWrite(int timeoutMs) {
    return monitor_ == nullptr || monitor_->waitWritten(std::chrono::milliseconds(timeoutMs));
}

bool CSerialPort::isOpen() const {
    return monitor_ != nullptr && monitor_->isOpen();
}

bool CSerialPort::isMonitoring() const {
    return monitor_ != nullptr && monitor_->isMonitoring();
}

void CSerialPort::stopMonitor() {
    monitor_.reset();
    deviceLock_.release();
    // A notice still queued from the opening just ended no longer applies.
    ++generation_;
}

void CSerialPort::postToOwner(std::function<void(SerialOwner&)> call,
                              std::optional<std::uint64_t> onlyForGeneration) {
    context_->post([this, call = std::move(call), onlyForGeneration] {
        if (onlyForGeneration && *onlyForGeneration != generation_) {
            return;
        }
        if (owner_ != nullptr) {
            call(*owner_);
        }
    });
}

void CSerialPort::deliverChar(std::uint8_t byte, int portNumber) {
    if (owner_ != nullptr) {
        owner_->serialChar(byte, portNumber);
    }
}

} // namespace mivo
