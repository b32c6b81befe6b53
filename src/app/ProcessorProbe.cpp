/*
 * Runs one read of the processor through a LinkHost with its own ConsoleState, then disconnects.
 * start() begins the read; when sequenceEnded() finds the link up, it starts the goodbye and
 * passes the image to done_. A later end, or a failed read, clears running_ and calls finished_.
 */
#include "app/ProcessorProbe.h"

#include "serial/CSerialPort.h"

namespace mivo {

ProcessorProbe::ProcessorProbe(SerialPortInterface& port,
                               std::function<void(std::string_view)> message, Silent silent,
                               QObject* parent)
    : QObject(parent), host_(console_, port, nullptr, LinkHost::Ownership::Borrow, this),
      message_(std::move(message)), silent_(std::move(silent)) {}

ProcessorProbe::ProcessorProbe(SerialPortInterface& port, CSerialPort& driver,
                               std::function<void(std::string_view)> message, Silent silent,
                               QObject* parent)
    : QObject(parent), host_(console_, port, &driver, LinkHost::Ownership::Borrow, this),
      message_(std::move(message)), silent_(std::move(silent)) {}

ProcessorProbe::~ProcessorProbe() {
    if (running_) {
        host_.viewDestroyed();
    }
}

void ProcessorProbe::start(Done done, std::function<void()> finished) {
    done_ = std::move(done);
    finished_ = std::move(finished);
    running_ = true;
    host_.readButton();
}

void ProcessorProbe::showMessage(std::string_view text) {
    // The read and the goodbye are the probe's own business; failures are the user's.
    if (text == linktext::kReadDone || text == linktext::kDisconnected) {
        return;
    }
    message_(text);
}

void ProcessorProbe::sequenceEnded(bool succeeded) {
    const LinkSequencer::State state = host_.sequencer().state();
    if (succeeded && state == LinkSequencer::State::Linked) {
        // Copied before the disconnect, so done_ gets the values as read, whatever happens to
        // console_ meanwhile.
        const ParameterImage image = console_.image;
        host_.disconnectButton();
        if (done_) {
            done_(image);
        }
        return;
    }
    // The goodbye is still under way, so finished_ has to wait for a later end.
    if (state == LinkSequencer::State::Disconnecting) {
        return;
    }
    // Cleared first, so that finished_ already sees running() as false.
    running_ = false;
    if (finished_) {
        finished_();
    }
}

} // namespace mivo
