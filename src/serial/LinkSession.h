#pragma once

#include "link/ConsoleState.h"
#include "link/FrameLog.h"
#include "link/LinkSequencer.h"
#include "link/LoggedPort.h"
#include "serial/CSerialPort.h"
#include "serial/LinkOutcome.h"
#include "serial/LinkRecorder.h"
#include "serial/PortDirectory.h"
#include "serial/SerialOwner.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QEventLoop;
class QTimer;

namespace mivo {

// One whole link without a window: finds the processor, greets it, reads or writes the whole
// parameter image, says goodbye and closes. The connection sequencer runs against a CSerialPort
// with real one-shot timers inside a Qt event loop on the calling thread, which must be the
// thread of the running QCoreApplication (one is made for the call when there is none).
class LinkSession final : private SerialOwner, private LinkTimers, private LinkUi {
public:
    // A sequence that has not ended by then has failed; the protocol's own waits add up to
    // a little over two seconds.
    static constexpr std::chrono::milliseconds kDefaultLimit{20000};

    // With a log, every frame sent and every reply assembled goes into it.
    explicit LinkSession(PortDirectory directory, std::chrono::milliseconds limit = kDefaultLimit,
                         FrameLog* log = nullptr);
    ~LinkSession() override;
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    // On the processor at `device` alone. `image` changes only after a complete read.
    static LinkResult read(const std::string& device, ParameterImage& image,
                           FrameLog* log = nullptr);
    // `firstBlockSent` hears when the main block has been handed to the port: from then on the
    // processor holds part of the new setting until the write ends.
    static LinkResult write(const std::string& device, const ParameterImage& image,
                            FrameLog* log = nullptr, std::function<void()> firstBlockSent = {});

    // On the first port of the directory whose processor answers.
    LinkResult read(ParameterImage& image);
    LinkResult write(const ParameterImage& image, std::function<void()> firstBlockSent = {});

    // A read that leaves the processor linked, for live frames; again while linked it reads the
    // processor once more. Without success the link is ended as after `read`. The caller keeps
    // a QCoreApplication from here to `endLink`.
    LinkResult readLinked(ParameterImage& image);
    // Hands one live frame to the linked port and waits until the driver has sent it, so that
    // the next frame does not replace it. False when it could not go out.
    bool sendLive(std::string_view frame);
    // Says goodbye to a linked processor and closes the port. False when the goodbye did not
    // end or the link was lost before it had.
    bool endLink();
    // Whether the driver lost the port during the last run or since (a live frame's link that
    // dropped): nothing sent since the last reply may have arrived.
    bool lost() const { return recorder_.lost(); }

    // Driver error texts of the last run, in order.
    const std::vector<std::string>& serialErrors() const { return recorder_.serialErrors(); }
    LinkSequencer::State state() const { return sequencer_.state(); }
    const std::vector<std::string>& messages() const { return recorder_.messages(); }

private:
    LinkResult run(bool writing);
    // The read or write sequence up to its rest, without the goodbye.
    LinkResult transfer(bool writing);
    // A greeted processor is told goodbye whatever came of the transfer; then the port closes.
    void goodbye(LinkResult& result);
    // Runs the event loop until the sequencer comes to rest or the limit passes; false then.
    bool waitForEnd();

    // SerialOwner
    void serialChar(std::uint8_t byte, int portNumber) override;
    void serialError(const std::string& text) override;
    void portLost() override;
    void openFailed(const OpenProblem& problem) override;
    // LinkTimers
    void arm(int id, int ms) override;
    // LinkUi
    void setButtonEnabled(int, bool) override {}
    void showMessage(std::string_view text) override;
    void refreshAllPages() override {}
    void refreshMicPage() override {}
    void sequenceEnded(bool succeeded) override;
    void portSilent(int portNumber) override;
    void portNoisy(int portNumber) override;

    ConsoleState console_;
    CSerialPort port_;
    LoggedPort logged_; // what the sequencer writes through
    LinkSequencer sequencer_;
    std::chrono::milliseconds limit_;
    std::map<int, std::unique_ptr<QTimer>> timers_;
    QEventLoop* loop_ = nullptr;
    bool ended_ = false;
    bool succeeded_ = false;
    LinkRecorder recorder_{console_, sequencer_, port_};
    std::function<void()> firstBlockSent_;
};

} // namespace mivo
