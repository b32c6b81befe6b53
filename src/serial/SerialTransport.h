#pragma once

#include "serial/DeviceLock.h"
#include "serial/PortTransport.h"

#include <QSerialPort>

namespace mivo {

// A local serial device through QSerialPort. It opens at once or not at all, and holds a lock
// on the device while open, so that a second opening of it finds it busy.
class SerialTransport final : public PortTransport {
public:
    explicit SerialTransport(std::string device);
    ~SerialTransport() override;

    Opening open(const PortSettings& settings, std::optional<OpenProblem>& problem) override;
    bool waitForOpen() override { return serial_.isOpen(); }
    void write(std::string_view bytes) override;
    qint64 bytesToWrite() const override { return serial_.bytesToWrite(); }
    bool waitForWritten(int timeoutMs) override { return serial_.waitForBytesWritten(timeoutMs); }
    bool waitForInput(int timeoutMs) override { return serial_.waitForReadyRead(timeoutMs); }
    bool hasInput() const override { return serial_.bytesAvailable() > 0; }
    std::string takeInput() override { return serial_.readAll().toStdString(); }
    void purgeInput() override { serial_.clear(QSerialPort::Input); }
    bool usable() override;
    bool network() const override { return false; }
    bool close() override;
    void abort() override { close(); }

private:
    void onError(QSerialPort::SerialPortError error);
    bool hasHungUp() const;
    void lose(const char* operation, const std::string& text);

    QSerialPort serial_;
    DeviceLock lock_;
    bool lost_ = false;
    int readErrors_ = 0;
};

} // namespace mivo
