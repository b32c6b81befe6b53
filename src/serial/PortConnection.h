#pragma once

#include "link/NetworkPortName.h"
#include "link/TelnetComPort.h"
#include "link/TlsFiles.h"
#include "serial/CSerialPort.h"

#include <QObject>
#include <QSerialPort>

#include <memory>
#include <optional>
#include <string>

class QIODevice;
class QTcpSocket;

namespace mivo {

// One opening of a port: the device (a QSerialPort or a QTcpSocket), the frame waiting for the
// line and the delivery of received bytes, all on the driver's thread. Calls queued for it die
// with it, so nothing of a closed opening reaches the owner.
class CSerialPort::Connection final : public QObject {
public:
    Connection(CSerialPort& driver, std::string device, int portNumber);
    ~Connection() override;

    // False when it does not open; `permissionError` says Qt saw a permission error.
    bool openSerial(const PortSettings& settings, bool& permissionError);
    // False with the reason ("connection refused", ...) when no connection stands.
    bool openNetwork(const NetworkPortName& name, const PortSettings& settings,
                     std::string& reason);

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
    bool network() const { return socket_ != nullptr; }

    // Detaches from the driver and closes the device. The connection may be deleted at once
    // unless it is inside one of its own calls to the owner: then it goes once that returns.
    void retire();

private:
    void watchDevice();
    void readPending();
    void deliver(const std::string& data);
    void scheduleSend();
    void sendPending();
    void onBytesWritten();
    void onSerialError(QSerialPort::SerialPortError error);
    void onSocketGone();
    // `dropped`: a network connection that ended (closed by its peer or broken).
    void lose(const char* operation, const std::string& text, bool dropped = false);
    void closeLost();
    void closeDevice();
    void closeGracefully();
    // What has arrived, with the Telnet commands taken out and answered.
    std::string takeInput();
    void purgeInput();
    void flushOut();
    bool hasHungUp() const;
    bool negotiateComPort(const PortSettings& settings, int limitMs);
    // A "note" line in the frame log, naming the device.
    void note(const std::string& text);
    // What the far end's RFC 2217 answers said since the last call.
    void noteComPortAnswers();

    CSerialPort* driver_; // none once retired
    const std::string device_;
    const int portNumber_;
    QSerialPort* serial_ = nullptr; // children of this connection
    QTcpSocket* socket_ = nullptr;
    QIODevice* io_ = nullptr; // whichever of the two is open
    std::unique_ptr<TelnetComPort> telnet_;
    PortSettings settings_; // of a network connection
    TlsFiles tls_;          // of a TLS connection
    bool secured_ = false;  // the TLS handshake ended well
    bool heard_ = false;    // the far end has sent a byte

    std::optional<std::string> pending_;
    bool sendScheduled_ = false;
    bool monitoring_ = false;
    bool lost_ = false;
    bool waiting_ = false;      // inside waitWritten: bytes stay buffered
    bool readDeferred_ = false; // bytes arrived during a wait
    bool readQueued_ = false;   // the rest of a large arrival, for the next pass of the loop
    int delivering_ = 0;        // depth of calls into the owner
    int readErrors_ = 0;
};

} // namespace mivo
