#pragma once

#include "link/ConsoleState.h"
#include "link/LinkInterfaces.h"
#include "link/LinkSequencer.h"
#include "serial/LinkOutcome.h"
#include "serial/OpenProblem.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

class PortDirectory;

// What the driver and the sequencer told the owner of a link during one transfer, and the
// result it comes to. Every link host keeps one, so that a failure reads the same from the
// command line, a venue run and a server. `directory` names the devices; without one, nothing
// is named.
class LinkRecorder {
public:
    LinkRecorder(const ConsoleState& console, const LinkSequencer& sequencer,
                 const SerialPortInterface& line, PortDirectory* directory)
        : console_(console), sequencer_(sequencer), line_(line), directory_(directory) {}

    // Forgets the last transfer.
    void clear();

    void message(std::string_view text) { messages_.emplace_back(text); }
    void serialError(const std::string& text) { serialErrors_.push_back(text); }
    void openFailed(const OpenProblem& problem) { openProblems_.push_back(problem); }
    // A network port that connected but did not answer the greeting.
    // A network port that connected and did not answer the greeting in time; `noise` when
    // characters came all the same.
    void portSilent(int portNumber, bool noise = false);
    void portLost() { lost_ = true; }
    // Sees every armed timer; true the first time in a transfer that the write's main block has
    // been handed to the port.
    bool blockSentWith(int timerId);

    bool lost() const { return lost_; }
    // A goodbye's own messages are not the link's: the owner drops those after `count`.
    void keepMessages(std::size_t count);

    // The outcome of a transfer that `ended` (or ran past `limit`) in `succeeded`.
    LinkResult result(bool writing, bool ended, bool succeeded,
                      std::chrono::milliseconds limit) const;

    const std::vector<std::string>& messages() const { return messages_; }
    const std::vector<std::string>& serialErrors() const { return serialErrors_; }
    // The device of the port the sequencer tried last, when there is one.
    std::optional<std::string> currentDevice() const;

private:
    // What a lost port did, naming the device and, during a write, the processor's state.
    std::string lostMessage(bool writing) const;
    // The failure of a transfer that did not succeed, in kinds.
    LinkFailure failure(bool ended) const;
    std::optional<std::string> deviceOf(int portNumber) const;
    // The devices named on the command line.
    std::vector<std::string> preferred() const;

    const ConsoleState& console_;
    const LinkSequencer& sequencer_;
    const SerialPortInterface& line_;
    PortDirectory* directory_;
    bool lost_ = false;
    bool blockSent_ = false;
    std::vector<std::string> messages_;
    std::vector<std::string> serialErrors_;
    std::vector<OpenProblem> openProblems_;
};

} // namespace mivo
