#pragma once

#include "link/ConsoleState.h"
#include "link/FrameLog.h"
#include "link/LinkSequencer.h"
#include "link/LoggedPort.h"
#include "serial/CSerialPort.h"
#include "serial/LinkOutcome.h"
#include "serial/LinkRecorder.h"
#include "serial/SerialOwner.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QObject;
class QTimer;

namespace mivo {

// One whole read or write of the processor on one port, without blocking: greeting, transfer,
// goodbye and close run on the calling thread's event loop, and a completion call reports the
// outcome. Many jobs run side by side in one event loop, one per port.
class LinkJob final : private SerialOwner, private LinkTimers, private LinkUi {
public:
    enum class Kind { Read, Write };
    using Done = std::function<void(const LinkResult&)>;

    // A link that has not ended by then has failed; the protocol's own waits add up to a
    // little over two seconds.
    static constexpr std::chrono::milliseconds kDefaultLimit{20000};

    explicit LinkJob(std::string device, std::chrono::milliseconds limit = kDefaultLimit,
                     FrameLog* log = nullptr);
    ~LinkJob() override;
    LinkJob(const LinkJob&) = delete;
    LinkJob& operator=(const LinkJob&) = delete;

    // Starts a link unless one runs. `done` is called once, from the event loop (never from
    // inside start), after the port has closed; it may start the next link of this job.
    bool start(Kind kind, const ParameterImage& image, Done done);
    bool running() const { return phase_ != Phase::Idle; }
    // Called once when the next write's main block has gone out: from then on the processor
    // holds part of the new setting until the write ends.
    void setFirstBlockSent(std::function<void()> firstBlockSent) {
        firstBlockSent_ = std::move(firstBlockSent);
    }

    // After a completed read: the processor's setting.
    const ParameterImage& image() const { return console_.image; }

private:
    enum class Phase { Idle, Transfer, Goodbye };

    void ended();
    void timedOut();
    void finish();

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

    std::chrono::milliseconds limit_;
    // Owns the timers and the queued calls, so that none acts once the job is gone.
    std::unique_ptr<QObject> context_;
    std::function<void()> firstBlockSent_;
    ConsoleState console_;
    CSerialPort port_;
    LoggedPort logged_;
    LinkSequencer sequencer_;
    std::unique_ptr<QTimer> limitTimer_;
    std::map<int, std::unique_ptr<QTimer>> timers_;

    Phase phase_ = Phase::Idle;
    Kind kind_ = Kind::Read;
    Done done_;
    LinkResult result_;
    bool succeeded_ = false;
    LinkRecorder recorder_{console_, sequencer_, port_};
};

} // namespace mivo
