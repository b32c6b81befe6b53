#pragma once

#include "app/SequencerTimers.h"
#include "link/ConsoleState.h"
#include "link/LinkInterfaces.h"
#include "link/LinkSequencer.h"

#include <QObject>

#include <functional>
#include <string_view>

namespace mivo {

// Reads the processor's whole setting into an image of its own and ends the link again, so that
// the console's setting and link stay as they were. Runs on the same port as the view's
// sequencer, while that one is idle; the view hands it the received bytes meanwhile.
class ProcessorProbe : public QObject, private LinkUi, private LinkTimers {
    Q_OBJECT
public:
    using Done = std::function<void(const ParameterImage&)>;
    // A network port that connected but did not answer the greeting (`noise` when characters
    // came all the same).
    using Silent = std::function<void(int portNumber, bool noise)>;
    // Failures are shown through `message`, with the link's caption; `silent` names the ports
    // for its details.
    ProcessorProbe(SerialPortInterface& port, std::function<void(std::string_view)> message,
                   Silent silent, QObject* parent = nullptr);
    ~ProcessorProbe() override;

    // `done` runs with the image read; `finished` once the port is released, read or not.
    void start(Done done, std::function<void()> finished);
    bool running() const { return running_; }
    // The ports its read tries, for the failure's details.
    const LinkSequencer& sequencer() const { return sequencer_; }

    void feed(std::uint8_t byte) { console_.rxLine.feed(static_cast<char>(byte)); }
    void portLost();

private:
    void setButtonEnabled(int, bool) override {}
    void showMessage(std::string_view text) override;
    void refreshAllPages() override {}
    void refreshMicPage() override {}
    void sequenceEnded(bool succeeded) override;
    void portSilent(int portNumber) override { silent_(portNumber, false); }
    void portNoisy(int portNumber) override { silent_(portNumber, true); }
    void arm(int id, int ms) override { timers_.arm(id, ms); }

    ConsoleState console_;
    LinkSequencer sequencer_;
    std::function<void(std::string_view)> message_;
    Silent silent_;
    SequencerTimers timers_{*this, [this](int id) { sequencer_.timerFired(id); }};
    Done done_;
    std::function<void()> finished_;
    bool running_ = false;
};

} // namespace mivo
