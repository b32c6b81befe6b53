/*
 * Runs one link as a chain of event loop callbacks. start() resets the state and presses the
 * sequencer's button; the sequencer then arms timers here, while port_ delivers bytes into the
 * console's receive line. Its end is queued to ended(), which either goes on to the goodbye or
 * calls finish(). The limit timer can cut in and reach finish() as well. recorder_ gathers reports
 * along the way and must be asked for the result before the goodbye changes what it reads.
 */
#include "serial/LinkJob.h"

#include "serial/PortDirectory.h"

#include <QObject>
#include <QTimer>

#include <utility>

namespace mivo {

LinkJob::LinkJob(std::string device, std::chrono::milliseconds limit, FrameLog* log)
    : limit_(limit), context_(std::make_unique<QObject>()),
      port_(this, PortDirectory({std::move(device)}, PortDirectory::SystemPorts::Exclude)),
      logged_(port_, log), sequencer_(console_, logged_, *this, *this),
      limitTimer_(std::make_unique<QTimer>()) {
    port_.setLog(log);
    if (log != nullptr) {
        // The lambda keeps the bare pointer, so the log must outlive this job.
        console_.rxLine.setObserver([log](std::string_view text) { log->received(text); });
    }
    limitTimer_->setSingleShot(true);
    QObject::connect(limitTimer_.get(), &QTimer::timeout, context_.get(), [this] { timedOut(); });
}

LinkJob::~LinkJob() {
    // The timers go first so that none can fire into a closing port, and context_ goes last.
    // Destroying it drops queued calls, so a completion still waiting there is never delivered.
    limitTimer_.reset();
    timers_.clear();
    port_.ClosePort();
    context_.reset();
}

bool LinkJob::start(Kind kind, const ParameterImage& image, Done done) {
    if (running()) {
        return false;
    }
    kind_ = kind;
    done_ = std::move(done);
    result_ = {};
    succeeded_ = false;
    recorder_.clear();
    console_.image = image;
    console_.linkReady = false;
    console_.extensionEnabled = true;
    console_.rxLine.clear();
    phase_ = Phase::Transfer;
    // One limit covers transfer and goodbye, since ended() does not restart it: with 20000 ms, a
    // transfer of 15000 ms leaves the goodbye 5000.
    limitTimer_->start(limit_);
    if (kind == Kind::Write) {
        sequencer_.writeButton();
    } else {
        sequencer_.readButton();
    }
    return true;
}

void LinkJob::sequenceEnded(bool succeeded) {
    succeeded_ = succeeded;
    // Out of the sequencer's call stack: the goodbye starts a new sequence. A second end of
    // the same phase (a port lost after the end) is heard once.
    QTimer::singleShot(0, context_.get(), [this, phase = phase_] {
        if (phase == phase_) {
            ended();
        }
    });
}

void LinkJob::ended() {
    if (phase_ == Phase::Transfer) {
        result_ = recorder_.result(kind_ == Kind::Write, true, succeeded_, limit_);
        const auto state = sequencer_.state();
        // A greeted processor is told goodbye whatever came of the transfer.
        if (!recorder_.lost() &&
            (state == LinkSequencer::State::Linked || state == LinkSequencer::State::Stalled)) {
            // Set before disconnectButton(), because sequenceEnded() captures the current phase
            // and may be called from within it.
            phase_ = Phase::Goodbye;
            const std::size_t shown = recorder_.messages().size();
            sequencer_.disconnectButton();
            recorder_.keepMessages(shown);
            return;
        }
        finish();
    } else if (phase_ == Phase::Goodbye) {
        finish();
    }
}

void LinkJob::timedOut() {
    if (phase_ == Phase::Transfer) {
        result_ = recorder_.result(kind_ == Kind::Write, false, succeeded_, limit_);
    } else if (phase_ == Phase::Goodbye && result_.ok) {
        // Only a success is overwritten; a transfer that had already failed keeps its own message.
        result_ = LinkResult{false, "No end of the disconnect", result_.extension, false, {}};
    }
    finish();
}

void LinkJob::finish() {
    limitTimer_->stop();
    console_.rxLine.flushObserver();
    timers_.clear();
    port_.ClosePort();
    phase_ = Phase::Idle;
    // The job may be started again from `done`, so nothing of it is touched afterwards.
    Done done = std::move(done_);
    done_ = nullptr;
    // The queued call holds its own copy of the result, so a start() made before it runs cannot
    // reset what the caller hears.
    QTimer::singleShot(0, context_.get(), [done = std::move(done), result = result_] {
        if (done) {
            done(result);
        }
    });
}

void LinkJob::serialChar(std::uint8_t byte, int) {
    console_.rxLine.feed(static_cast<char>(byte));
}

void LinkJob::serialError(const std::string& text) {
    recorder_.serialError(text);
}

void LinkJob::portLost() {
    recorder_.portLost();
    sequencer_.portLost();
}

void LinkJob::openFailed(const OpenProblem& problem) {
    recorder_.openFailed(problem);
}

void LinkJob::portSilent(int portNumber) {
    recorder_.portSilent(portNumber);
}

void LinkJob::portNoisy(int portNumber) {
    recorder_.portSilent(portNumber, true);
}

void LinkJob::arm(int id, int ms) {
    // blockSentWith() must come first: it also records the block for partialWrite, even when no
    // callback is set.
    if (recorder_.blockSentWith(id) && firstBlockSent_) {
        std::exchange(firstBlockSent_, {})();
    }
    auto& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, context_.get(),
                         [this, id] { sequencer_.timerFired(id); });
    }
    // Starting a timer that is already running restarts it, so arming an id again replaces its
    // earlier wait.
    timer->start(ms);
}

void LinkJob::showMessage(std::string_view text) {
    recorder_.message(text);
}

} // namespace mivo
