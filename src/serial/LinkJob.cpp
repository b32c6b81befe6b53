#include "serial/LinkJob.h"

#include "serial/PortDirectory.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace mivo {

LinkJob::LinkJob(std::string device, std::chrono::milliseconds limit, FrameLog* log)
    : device_(std::move(device)), limit_(limit), context_(std::make_unique<QObject>()),
      port_(this, PortDirectory({device_}, PortDirectory::SystemPorts::Exclude)),
      logged_(port_, log), sequencer_(console_, logged_, *this, *this),
      limitTimer_(std::make_unique<QTimer>()) {
    port_.setLog(log);
    if (log != nullptr) {
        console_.rxLine.setObserver([log](std::string_view text) { log->received(text); });
    }
    limitTimer_->setSingleShot(true);
    QObject::connect(limitTimer_.get(), &QTimer::timeout, context_.get(), [this] { timedOut(); });
}

LinkJob::~LinkJob() {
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
    lost_ = false;
    messages_.clear();
    serialErrors_.clear();
    openProblems_.clear();
    console_.image = image;
    console_.linkReady = false;
    console_.extensionEnabled = true;
    console_.rxLine.clear();
    phase_ = Phase::Transfer;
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
        result_ = transferResult(true);
        const auto state = sequencer_.state();
        // A greeted processor is told goodbye whatever came of the transfer.
        if (!lost_ &&
            (state == LinkSequencer::State::Linked || state == LinkSequencer::State::Stalled)) {
            phase_ = Phase::Goodbye;
            const std::size_t shown = messages_.size();
            sequencer_.disconnectButton();
            messages_.resize(std::min(shown, messages_.size()));
            return;
        }
        finish();
    } else if (phase_ == Phase::Goodbye) {
        finish();
    }
}

void LinkJob::timedOut() {
    if (phase_ == Phase::Transfer) {
        result_ = transferResult(false);
    } else if (phase_ == Phase::Goodbye && result_.ok) {
        result_ = LinkResult{false, "No end of the disconnect", result_.extension};
    }
    finish();
}

LinkResult LinkJob::transferResult(bool ended) const {
    const bool writing = kind_ == Kind::Write;
    LinkResult result;
    result.ok = ended && succeeded_;
    result.extension = console_.extensionEnabled;
    if (result.ok) {
        result.message = messages_.empty() ? std::string() : messages_.back();
    } else if (!ended) {
        result.message = "No end of the link within " + std::to_string(limit_.count()) + " ms";
    } else if (lost_) {
        // The explanation first: a report shows a failure's first line.
        result.message = lostDuring(writing);
        if (!serialErrors_.empty()) {
            result.message += '\n' + serialErrors_.front();
        }
    } else if (!messages_.empty()) {
        result.message = messages_.back();
    } else {
        result.message = stalledMessage(sequencer_.state(), writing, console_.rxLine.text());
    }
    if (!result.ok && !openProblems_.empty()) {
        result.message += '\n' + explainOpenProblems(openProblems_);
    }
    return result;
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
    serialErrors_.push_back(text);
}

void LinkJob::portLost() {
    lost_ = true;
    sequencer_.portLost();
}

void LinkJob::openFailed(const OpenProblem& problem) {
    openProblems_.push_back(problem);
}

void LinkJob::portSilent(int) {
    OpenProblem problem;
    problem.kind = OpenProblem::Kind::Unreachable;
    problem.device = device_;
    problem.reason =
        "no answer within " + std::to_string(linktimer::kNetworkGreetingLimitMs / 1000) + " s";
    openProblems_.push_back(problem);
}

void LinkJob::arm(int id, int ms) {
    if (id == linktimer::kWriteMain.id && firstBlockSent_) {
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
    timer->start(ms);
}

void LinkJob::showMessage(std::string_view text) {
    messages_.emplace_back(text);
}

} // namespace mivo
