#include "app/ProcessorProbe.h"

namespace mivo {

ProcessorProbe::ProcessorProbe(SerialPortInterface& port,
                               std::function<void(std::string_view)> message, Silent silent,
                               QObject* parent)
    : QObject(parent), sequencer_(console_, port, *this, *this), message_(std::move(message)),
      silent_(std::move(silent)) {}

ProcessorProbe::~ProcessorProbe() {
    if (running_) {
        sequencer_.viewDestroyed();
    }
}

void ProcessorProbe::start(Done done, std::function<void()> finished) {
    done_ = std::move(done);
    finished_ = std::move(finished);
    running_ = true;
    sequencer_.readButton();
}

void ProcessorProbe::portLost() {
    sequencer_.portLost();
}

void ProcessorProbe::showMessage(std::string_view text) {
    // The read and the goodbye are the probe's own business; failures are the user's.
    if (text == linktext::kReadDone || text == linktext::kDisconnected) {
        return;
    }
    message_(text);
}

void ProcessorProbe::sequenceEnded(bool succeeded) {
    if (succeeded && sequencer_.state() == LinkSequencer::State::Linked) {
        const ParameterImage image = console_.image;
        sequencer_.disconnectButton();
        if (done_) {
            done_(image);
        }
        return;
    }
    if (sequencer_.state() == LinkSequencer::State::Disconnecting) {
        return;
    }
    running_ = false;
    if (finished_) {
        finished_();
    }
}

} // namespace mivo
