/*
 * Collects what the driver and the sequencer report during one transfer and turns it into a
 * LinkResult on request. The reporting calls only store; result() weighs the stored facts together
 * with the live state of the sequencer and the console. It therefore has to be called while these
 * still describe the transfer, and clear() must run before the next one. The text in the message
 * and the kinds in LinkFailure are derived separately from the same facts.
 */
#include "serial/LinkRecorder.h"

#include "link/NetworkPortName.h"
#include "serial/PortDirectory.h"
#include "serial/SerialOwner.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace mivo {
namespace {
constexpr const char* kMixedSetting =
    "the processor may hold a mix of the old and new setting: write again";
} // namespace

void LinkRecorder::clear() {
    lost_ = false;
    blockSent_ = false;
    messages_.clear();
    serialErrors_.clear();
    openProblems_.clear();
}

void LinkRecorder::portSilent(int portNumber, bool noise) {
    OpenProblem problem;
    problem.kind = OpenProblem::Kind::Unreachable;
    // Without a directory, or with a number it cannot name, port 3 is reported as "port 3".
    problem.device = deviceOf(portNumber).value_or("port " + std::to_string(portNumber));
    // The wait quoted is the time measured since the opening began; the greeting limit stands in
    // only when the line has no such time.
    problem.reason = noise ? kOnlyNoise
                           : noAnswerWithin(line_.sinceOpenBegan().value_or(
                                 std::chrono::milliseconds(linktimer::kNetworkGreetingLimitMs)));
    openProblems_.push_back(problem);
}

bool LinkRecorder::blockSentWith(int timerId) {
    // Armed right after the main block was handed to the port.
    if (timerId != linktimer::kWriteMain.id || blockSent_) {
        // A rewrite that arms the same timer again is not a second first block, so the flag stays
        // set until clear().
        return false;
    }
    blockSent_ = true;
    return true;
}

void LinkRecorder::keepMessages(std::size_t count) {
    // The minimum matters because resize() with a larger count would add empty messages.
    messages_.resize(std::min(count, messages_.size()));
}

LinkResult LinkRecorder::result(bool writing, bool ended, bool succeeded,
                                std::chrono::milliseconds limit) const {
    LinkResult result;
    // Success needs both: a transfer cut off by the limit fails even if succeeded is true.
    result.ok = ended && succeeded;
    result.extension = console_.extensionEnabled;
    // The order of the cases is their priority. A timeout outranks a lost port, which outranks the
    // sequencer's last message; the stalled text is used only when nothing else was said. With a
    // limit of 20000 and no known device, the timeout reads "No end of the link within 20000 ms".
    if (result.ok) {
        result.message = messages_.empty() ? std::string() : messages_.back();
    } else if (!ended) {
        const std::optional<std::string> device = currentDevice();
        result.message = "No end of the link" + (device ? " to " + *device : std::string()) +
                         " within " + std::to_string(limit.count()) + " ms";
    } else if (lost_) {
        result.message = lostMessage(writing);
    } else if (!messages_.empty()) {
        result.message = messages_.back();
    } else {
        result.message = stalledMessage(sequencer_.state(), writing, console_.rxLine.text());
    }
    result.partialWrite = writing && !result.ok && blockSent_;
    // A lost link says so in its own words; any other failure after the block says it here.
    if (result.partialWrite && !lost_) {
        // The parts are appended in a fixed order: a failed write with message M becomes "M: the
        // processor may hold a mix...", and the open problems follow on a new line.
        result.message += std::string(": ") + kMixedSetting;
    }
    if (!result.ok && !openProblems_.empty()) {
        result.message += '\n' + explainOpenProblems(openProblems_);
    }
    if (!result.ok) {
        result.failure = failure(ended);
    }
    // No port at all: the devices asked for by name were not there.
    if (!result.ok && openProblems_.empty() && result.message == linktext::kNoSerialPort) {
        for (const std::string& device : preferred()) {
            std::error_code error;
            // Network names are skipped since they have no file to look for. The error_code
            // overload does not throw; a path that cannot be examined yields false and is listed
            // as missing too.
            if (!parseNetworkPortName(device) && !std::filesystem::exists(device, error)) {
                result.message += "; " + device + ": no such device";
            }
        }
    }
    return result;
}

LinkFailure LinkRecorder::failure(bool ended) const {
    LinkFailure failure;
    if (!ended) {
        // A timeout keeps the default failure, so a front-end has only the message to go by.
        return failure;
    }
    if (lost_) {
        failure.kind = LinkFailure::Kind::Lost;
        failure.device = currentDevice().value_or(std::string());
        return failure;
    }
    const std::string_view said = messages_.empty() ? std::string_view() : messages_.back();
    // Only a scan that found no processor failed for its ports' sake.
    if (said != linktext::kNoSerialPort && said != linktext::kNoPortOpens &&
        said != linktext::kNoDeviceAnswers) {
        return failure;
    }
    if (!openProblems_.empty()) {
        failure.kind = LinkFailure::Kind::Problem;
        // The last problem stands for the port tried last, whereas the message explains all of
        // them.
        failure.problem = openProblems_.back();
        failure.device = failure.problem.device;
    } else if (said == linktext::kNoDeviceAnswers) {
        failure.kind = LinkFailure::Kind::NoAnswer;
        // The scan has gone past its last port: that one was greeted last.
        const auto& found = sequencer_.foundPorts();
        if (!found.empty()) {
            failure.device = deviceOf(found.back()).value_or(std::string());
        }
    } else if (said == linktext::kNoSerialPort) {
        for (const std::string& device : preferred()) {
            std::error_code error;
            if (!parseNetworkPortName(device) && !std::filesystem::exists(device, error)) {
                failure.kind = LinkFailure::Kind::Missing;
                failure.device = device;
                // Only the first missing device is named here, while result() lists each one in
                // its text.
                break;
            }
        }
    }
    return failure;
}

std::optional<std::string> LinkRecorder::currentDevice() const {
    const auto& found = sequencer_.foundPorts();
    // The cast turns a negative index into a huge one, so the single comparison below rejects it
    // as well as an index past the last port. With two ports found, index 2 gives no device.
    const auto index = static_cast<std::size_t>(sequencer_.currentPortIndex());
    return index < found.size() ? deviceOf(found[index]) : std::nullopt;
}

std::optional<std::string> LinkRecorder::deviceOf(int portNumber) const {
    return directory_ != nullptr ? directory_->device(portNumber) : std::nullopt;
}

std::vector<std::string> LinkRecorder::preferred() const {
    return directory_ != nullptr ? directory_->preferred() : std::vector<std::string>{};
}

std::string LinkRecorder::lostMessage(bool writing) const {
    const std::optional<std::string> device = currentDevice();
    std::string text = "The link to " + device.value_or("the processor") + " was lost during the ";
    if (!writing) {
        text += "read: nothing was read";
    } else if (blockSent_) {
        // Here the mixed setting warning is part of the sentence, which is why result() does not
        // append it for a lost link.
        text += std::string("write: ") + kMixedSetting;
    } else {
        text += "write, before a block went out: nothing was written";
    }
    // The driver's own words, without its "Port: n" line: the device was named above.
    if (!serialErrors_.empty()) {
        // The first error is quoted, not the latest, as later ones may merely follow from it.
        text += " (" + errorReportText(serialErrors_.front()) + ")";
    }
    return text;
}

} // namespace mivo
