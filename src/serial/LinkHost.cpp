/*
 * Runs a read, a write or a goodbye as one operation over the sequencer and delivers a single
 * result to a callback. begin starts the Transfer phase; the sequencer's end arrives in
 * sequenceEnded and is handled a loop pass later by ended, which either leaves the link standing
 * or goes through a Goodbye phase before finish. A time limit covers each phase. The button
 * methods drive the same sequencer without a phase, so only the observer hears their outcome. A
 * borrowed driver is claimed for a link and given back when the link rests or closes.
 */
#include "serial/LinkHost.h"

#include <QObject>
#include <QTimer>

#include <utility>

namespace mivo {
namespace {

constexpr const char* kLostBeforeGoodbye = "The link was lost before its goodbye ended";

} // namespace

// Stands alone: console_, line_ and driver_ refer to objects this host owns, and every frame
// passes through the logging port. As ownDriver_ is set, the destructor closes the port.
LinkHost::LinkHost(PortDirectory directory, std::chrono::milliseconds limit, FrameLog* log,
                   LinkObserver* observer)
    : context_(std::make_unique<QObject>()), ownConsole_(std::make_unique<ConsoleState>()),
      ownDriver_(std::make_unique<CSerialPort>(nullptr, std::move(directory))),
      ownLine_(std::make_unique<LoggedPort>(*ownDriver_, log)), console_(*ownConsole_),
      line_(*ownLine_), driver_(ownDriver_.get()), ownership_(Ownership::Keep), observer_(observer),
      limit_(limit), sequencer_(console_, line_, *this, *this),
      recorder_(console_, sequencer_, line_, &driver_->directory()),
      limitTimer_(std::make_unique<QTimer>()),
      live_(line_, driver_, [this] { return recorder_.lost(); }) {
    driver_->setOwner(this);
    driver_->setLog(log);
    if (log != nullptr) {
        console_.rxLine.setObserver([log](std::string_view text) { log->received(text); });
    }
    limitTimer_->setSingleShot(true);
    QObject::connect(limitTimer_.get(), &QTimer::timeout, context_.get(), [this] { timedOut(); });
}

// Works on the caller's objects, which must outlive the host; the destructor does not close their
// port. With Keep the driver is owned from here on, with Borrow only from claimDriver to
// releaseDriver. The driver may be null.
LinkHost::LinkHost(ConsoleState& console, SerialPortInterface& line, CSerialPort* driver,
                   Ownership ownership, LinkObserver* observer, std::chrono::milliseconds limit)
    : context_(std::make_unique<QObject>()), console_(console), line_(line), driver_(driver),
      ownership_(ownership), observer_(observer), limit_(limit),
      sequencer_(console_, line_, *this, *this),
      recorder_(console_, sequencer_, line_, driver != nullptr ? &driver->directory() : nullptr),
      limitTimer_(std::make_unique<QTimer>()),
      live_(line_, driver_, [this] { return recorder_.lost(); }) {
    if (driver_ != nullptr && ownership_ == Ownership::Keep) {
        driver_->setOwner(this);
    }
    limitTimer_->setSingleShot(true);
    QObject::connect(limitTimer_.get(), &QTimer::timeout, context_.get(), [this] { timedOut(); });
}

// Timers go first so that none fires into a half-destroyed host. Dropping context_ discards queued
// calls, including a `done` not yet run, so a host destroyed right after a link ends never reports
// it.
LinkHost::~LinkHost() {
    limitTimer_.reset();
    timers_.clear();
    if (ownDriver_) {
        ownDriver_->ClosePort();
    }
    releaseDriver();
    context_.reset();
}

bool LinkHost::read(Done done) {
    return begin(Kind::Read, std::move(done));
}

bool LinkHost::write(Done done, std::function<void()> firstBlockSent) {
    // Checked before firstBlockSent_ is replaced, or a refused write would take the callback of
    // the one under way.
    if (running()) {
        return false;
    }
    firstBlockSent_ = std::move(firstBlockSent);
    return begin(Kind::Write, std::move(done));
}

bool LinkHost::readLinked(Done done) {
    return begin(Kind::ReadLinked, std::move(done));
}

// Needs a standing link, since begin sends this kind without a new greeting.
bool LinkHost::writeWholeLinked(Done done) {
    if (!console_.linkReady || sequencer_.state() != LinkSequencer::State::Linked) {
        return false;
    }
    return begin(Kind::WriteLinked, std::move(done));
}

bool LinkHost::endLink(Done done) {
    return begin(Kind::End, std::move(done));
}

// A refusal returns false and drops `done` uncalled. After true, `done` runs on a later loop pass,
// even when there was nothing to do.
bool LinkHost::begin(Kind kind, Done done) {
    if (running()) {
        return false;
    }
    kind_ = kind;
    done_ = std::move(done);
    if (kind != Kind::Write) {
        firstBlockSent_ = {};
    }
    succeeded_ = false;
    claimDriver();
    if (kind == Kind::End) {
        // What the link came to stays: a line lost since the read fails the goodbye too.
        result_ = LinkResult{true, {}, console_.extensionEnabled, false, {}};
        const auto state = sequencer_.state();
        if (!recorder_.lost() &&
            (state == LinkSequencer::State::Linked || state == LinkSequencer::State::Stalled)) {
            sayGoodbye();
        } else {
            if (recorder_.lost()) {
                result_ = LinkResult{false, kLostBeforeGoodbye, result_.extension, false, {}};
            }
            finish(true);
        }
        return true;
    }
    result_ = {};
    recorder_.clear();
    // Phase and limit are set before the sequencer starts: an end reported from inside its call
    // would otherwise find the phase Idle, and ended would never run.
    enterPhase(Phase::Transfer);
    limitTimer_->start(limit_);
    if (kind == Kind::WriteLinked) {
        sequencer_.writeWholeWhileLinked();
        return true;
    }
    // A new greeting starts from fresh link flags and an empty receive line. Writing over a
    // standing link has returned above, as it depends on that state.
    console_.linkReady = false;
    console_.extensionEnabled = true;
    console_.rxLine.clear();
    if (kind == Kind::Write) {
        sequencer_.writeButton();
    } else {
        sequencer_.readButton();
    }
    return true;
}

void LinkHost::enterPhase(Phase phase) {
    phase_ = phase;
    // Voids ends queued for the phase before. If two ends were queued at count 5, the first moves
    // the count to 6 and the second no longer matches.
    ++phaseCount_;
}

void LinkHost::sequenceEnded(bool succeeded) {
    succeeded_ = succeeded;
    if (observer_ != nullptr) {
        observer_->sequenceEnded(succeeded);
    }
    // The delay also protects the timers: finish clears timers_, which must not happen inside the
    // signal of one of them.
    if (phase_ != Phase::Idle) {
        // Out of the sequencer's call stack: the goodbye starts a new sequence. A second end
        // of the same phase (a port lost after the end) is heard once.
        QTimer::singleShot(0, context_.get(), [this, phase = phaseCount_] {
            if (phase == phaseCount_) {
                ended();
            }
        });
    } else if (holdsDriver_ && (sequencer_.state() == LinkSequencer::State::Idle ||
                                sequencer_.state() == LinkSequencer::State::Stalled)) {
        // A sequence of the buttons has come to rest and the observer started no other.
        releaseDriver();
    }
}

void LinkHost::ended() {
    if (phase_ == Phase::Transfer) {
        const bool writing = kind_ == Kind::Write || kind_ == Kind::WriteLinked;
        result_ = recorder_.result(writing, true, succeeded_, limit_);
        const auto state = sequencer_.state();
        // A linked write leaves the link up whatever its result, a linked read only when it
        // succeeded and the state is still Linked. A plain write that ends Linked goes on to the
        // goodbye instead.
        const bool stays = kind_ == Kind::WriteLinked || (kind_ == Kind::ReadLinked && result_.ok &&
                                                          state == LinkSequencer::State::Linked);
        if (stays && !recorder_.lost()) {
            finish(false);
            return;
        }
        // A greeted processor is told goodbye whatever came of the transfer.
        if (!recorder_.lost() &&
            (state == LinkSequencer::State::Linked || state == LinkSequencer::State::Stalled)) {
            sayGoodbye();
            return;
        }
        finish(true);
    } else if (phase_ == Phase::Goodbye) {
        // The goodbye's own message is not the link's.
        recorder_.keepMessages(shownBeforeGoodbye_);
        // Only for endLink is the goodbye the result itself; a read or write keeps what its
        // transfer came to even if the line is lost now.
        if (kind_ == Kind::End && recorder_.lost()) {
            result_ = LinkResult{false, kLostBeforeGoodbye, result_.extension, false, {}};
        }
        finish(true);
    }
}

// The limit starts anew, so with a limit of 10 s a transfer and its goodbye may take about 20 s
// together. Messages are counted first so that those of the goodbye can be cut off afterwards.
void LinkHost::sayGoodbye() {
    enterPhase(Phase::Goodbye);
    shownBeforeGoodbye_ = recorder_.messages().size();
    limitTimer_->start(limit_);
    sequencer_.disconnectButton();
}

// Closes the port without a goodbye, even on a greeted link. In the goodbye phase an earlier
// failure keeps its own reason; only a good result turns into the timeout.
void LinkHost::timedOut() {
    if (phase_ == Phase::Transfer) {
        const bool writing = kind_ == Kind::Write || kind_ == Kind::WriteLinked;
        result_ = recorder_.result(writing, false, succeeded_, limit_);
    } else if (phase_ == Phase::Goodbye) {
        recorder_.keepMessages(shownBeforeGoodbye_);
        if (result_.ok) {
            result_ = LinkResult{false, "No end of the disconnect", result_.extension, false, {}};
        }
    }
    finish(true);
}

// With `close` false the port, the protocol timers and a borrowed driver stay as they are for the
// next linked operation. Otherwise the timers go before the port, so that no wait fires on a
// closed line, and the driver is given back only after the close.
void LinkHost::finish(bool close) {
    limitTimer_->stop();
    console_.rxLine.flushObserver();
    if (close) {
        timers_.clear();
        line_.ClosePort();
    }
    phase_ = Phase::Idle;
    ++phaseCount_;
    firstBlockSent_ = {};
    if (close) {
        releaseDriver();
    }
    // The host may start its next link from `done`, so nothing of it is touched afterwards.
    Done done = std::move(done_);
    done_ = nullptr;
    // The result is copied, since a link begun before this call runs resets result_.
    QTimer::singleShot(0, context_.get(), [done = std::move(done), result = result_] {
        if (done) {
            done(result);
        }
    });
}

// Starts no phase: there is no time limit, no callback and no automatic goodbye.
void LinkHost::readButton() {
    recorder_.clear();
    claimDriver();
    sequencer_.readButton();
}

void LinkHost::writeButton() {
    // On a standing link the write continues it, so the record and the driver claim are kept.
    if (!console_.linkReady) {
        recorder_.clear();
        claimDriver();
    }
    sequencer_.writeButton();
}

void LinkHost::disconnectButton() {
    claimDriver();
    sequencer_.disconnectButton();
}

bool LinkHost::writeWholeWhileLinked() {
    return sequencer_.writeWholeWhileLinked();
}

// The holdsDriver_ check matters on a second claim, which would otherwise save this host as its
// own previous owner.
void LinkHost::claimDriver() {
    if (ownership_ != Ownership::Borrow || driver_ == nullptr || holdsDriver_) {
        return;
    }
    previousOwner_ = driver_->owner();
    driver_->setOwner(this);
    holdsDriver_ = true;
}

void LinkHost::releaseDriver() {
    if (!holdsDriver_) {
        return;
    }
    holdsDriver_ = false;
    // If another owner took the driver meanwhile, it is left there and the remembered one is
    // forgotten.
    if (driver_->owner() == this) {
        driver_->setOwner(std::exchange(previousOwner_, nullptr));
    }
    previousOwner_ = nullptr;
}

// False means nothing was sent and `sent` will not be called.
bool LinkHost::sendLive(std::string_view frame, Sent sent) {
    if (!console_.linkReady || recorder_.lost() || (driver_ != nullptr && !driver_->isOpen())) {
        return false;
    }
    live_.send(frame, std::move(sent));
    return true;
}

std::optional<std::string> LinkHost::currentDevice() const {
    return recorder_.currentDevice();
}

void LinkHost::serialChar(std::uint8_t byte, int) {
    console_.rxLine.feed(static_cast<char>(byte));
}

void LinkHost::serialError(const std::string& text) {
    // The recorder comes before the observer here and in the reports below: an observer may answer
    // by starting a new link, which clears the record, and this report must not land in the new
    // one.
    recorder_.serialError(text);
    if (observer_ != nullptr) {
        observer_->serialError(text);
    }
}

void LinkHost::connectionDropped(const std::string& device, const std::string& report) {
    recorder_.serialError(report);
    if (observer_ != nullptr) {
        observer_->connectionDropped(device, report);
    }
}

void LinkHost::portLost() {
    // Noted before the sequencer hears of it, so whatever that does in answer finds the loss on
    // record.
    recorder_.portLost();
    sequencer_.portLost();
    if (observer_ != nullptr) {
        observer_->portLost();
    }
}

void LinkHost::openFailed(const OpenProblem& problem) {
    recorder_.openFailed(problem);
    if (observer_ != nullptr) {
        observer_->openFailed(problem);
    }
}

// Each id has one timer, made at first use; arming it again restarts the wait. The first-block
// callback is emptied before it runs, so it is called once per write. It runs before the timer
// starts: if it takes 20 ms, a 100 ms wait ends 120 ms after this call.
void LinkHost::arm(int id, int ms) {
    if (recorder_.blockSentWith(id) && firstBlockSent_) {
        std::exchange(firstBlockSent_, {})();
    }
    auto& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        // The protocol's waits are exact; a coarse timer may fire 5 % early.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, context_.get(),
                         [this, id] { sequencer_.timerFired(id); });
    }
    timer->start(ms);
}

void LinkHost::setButtonEnabled(int id, bool enabled) {
    if (observer_ != nullptr) {
        observer_->setButtonEnabled(id, enabled);
    }
}

void LinkHost::showMessage(std::string_view text) {
    recorder_.message(text);
    if (observer_ != nullptr) {
        observer_->showMessage(text);
    }
}

void LinkHost::refreshAllPages() {
    if (observer_ != nullptr) {
        observer_->refreshAllPages();
    }
}

void LinkHost::refreshMicPage() {
    if (observer_ != nullptr) {
        observer_->refreshMicPage();
    }
}

void LinkHost::portSilent(int portNumber) {
    recorder_.portSilent(portNumber);
    if (observer_ != nullptr) {
        observer_->portSilent(portNumber, false);
    }
}

// Shares the observer's portSilent call with a silent port; the flag true tells noise from
// silence.
void LinkHost::portNoisy(int portNumber) {
    recorder_.portSilent(portNumber, true);
    if (observer_ != nullptr) {
        observer_->portSilent(portNumber, true);
    }
}

} // namespace mivo
