#pragma once

#include "link/ConsoleState.h"
#include "link/LinkInterfaces.h"
#include "link/LinkSequencer.h"
#include "serial/LinkHost.h"
#include "serial/LinkObserver.h"

#include <QObject>

#include <functional>
#include <string_view>

namespace mivo {

class CSerialPort;

// Reads the processor's whole setting into an image of its own and ends the link again, so that
// the console's setting and link stay as they were. Runs on the same port as the view's
// sequencer, while that one is idle.
class ProcessorProbe : public QObject, private LinkObserver {
    Q_OBJECT
public:
    using Done = std::function<void(const ParameterImage&)>;
    // A network port that connected but did not answer the greeting (`noise` when characters
    // came all the same).
    using Silent = std::function<void(int portNumber, bool noise)>;
    // Failures are shown through `message`, with the link's caption; `silent` names the ports
    // for its details. The view hands it the received bytes and a lost port meanwhile.
    ProcessorProbe(SerialPortInterface& port, std::function<void(std::string_view)> message,
                   Silent silent, QObject* parent = nullptr);
    // On the driver behind `port` itself: it is the driver's owner from the start of its read to
    // its end, and then hands it back to the owner it had.
    ProcessorProbe(SerialPortInterface& port, CSerialPort& driver,
                   std::function<void(std::string_view)> message, Silent silent,
                   QObject* parent = nullptr);
    ~ProcessorProbe() override;

    // `done` runs with the image read; `finished` once the port is released, read or not.
    void start(Done done, std::function<void()> finished);
    bool running() const { return running_; }
    // The ports its read tries, for the failure's details.
    const LinkSequencer& sequencer() const { return host_.sequencer(); }

    void feed(std::uint8_t byte) { host_.serialChar(byte, 0); }
    void portLost() { host_.portLost(); }

private:
    // LinkObserver
    void showMessage(std::string_view text) override;
    void sequenceEnded(bool succeeded) override;
    void portSilent(int portNumber, bool noise) override { silent_(portNumber, noise); }

    ConsoleState console_;
    LinkHost host_;
    std::function<void(std::string_view)> message_;
    Silent silent_;
    Done done_;
    std::function<void()> finished_;
    bool running_ = false;
};

} // namespace mivo
