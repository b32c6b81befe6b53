#include "serial/LinkSession.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <optional>

namespace mivo {
namespace {

// Holds a QCoreApplication for one call when the caller has none.
class AppGuard {
public:
    AppGuard() {
        if (QCoreApplication::instance() == nullptr) {
            app_.emplace(argc_, argv_);
        }
    }

private:
    int argc_ = 1;
    char name_[8] = "mivo";
    char* argv_[2] = {name_, nullptr};
    std::optional<QCoreApplication> app_;
};

// A live frame is 14 or 23 characters, a few milliseconds on the line; the limit only guards
// against a line that never takes it.
constexpr int kHandOverLimitMs = 2000;

} // namespace

LinkSession::LinkSession(PortDirectory directory, std::chrono::milliseconds limit, FrameLog* log)
    : port_(this, std::move(directory)), logged_(port_, log),
      sequencer_(console_, logged_, *this, *this), limit_(limit) {
    port_.setLog(log);
    if (log != nullptr) {
        console_.rxLine.setObserver([log](std::string_view text) { log->received(text); });
    }
}

LinkSession::~LinkSession() {
    timers_.clear();
    port_.ClosePort();
}

LinkResult LinkSession::read(const std::string& device, ParameterImage& image, FrameLog* log) {
    const AppGuard app;
    LinkSession session(PortDirectory({device}, PortDirectory::SystemPorts::Exclude), kDefaultLimit,
                        log);
    return session.read(image);
}

LinkResult LinkSession::write(const std::string& device, const ParameterImage& image, FrameLog* log,
                              std::function<void()> firstBlockSent) {
    const AppGuard app;
    LinkSession session(PortDirectory({device}, PortDirectory::SystemPorts::Exclude), kDefaultLimit,
                        log);
    return session.write(image, std::move(firstBlockSent));
}

LinkResult LinkSession::read(ParameterImage& image) {
    console_.image = image;
    LinkResult result = run(false);
    if (result.ok) {
        image = console_.image;
    }
    return result;
}

LinkResult LinkSession::write(const ParameterImage& image, std::function<void()> firstBlockSent) {
    console_.image = image;
    firstBlockSent_ = std::move(firstBlockSent);
    LinkResult result = run(true);
    firstBlockSent_ = {};
    return result;
}

LinkResult LinkSession::readLinked(ParameterImage& image) {
    console_.image = image;
    LinkResult result = transfer(false);
    if (!result.ok) {
        goodbye(result);
        return result;
    }
    image = console_.image;
    return result;
}

bool LinkSession::sendLive(std::string_view frame) {
    if (!console_.linkReady || recorder_.lost() || !port_.isOpen()) {
        return false;
    }
    logged_.Write(frame);
    return port_.waitForPendingWrite(kHandOverLimitMs) && !recorder_.lost();
}

bool LinkSession::endLink() {
    LinkResult result{true, {}, console_.extensionEnabled, false, {}};
    goodbye(result);
    return result.ok && !recorder_.lost();
}

LinkResult LinkSession::run(bool writing) {
    const AppGuard app; // one application for the transfer and the goodbye
    LinkResult result = transfer(writing);
    goodbye(result);
    return result;
}

LinkResult LinkSession::transfer(bool writing) {
    const AppGuard app;
    recorder_.clear();
    console_.linkReady = false;
    console_.extensionEnabled = true;
    console_.rxLine.clear();

    ended_ = false;
    if (writing) {
        sequencer_.writeButton();
    } else {
        sequencer_.readButton();
    }
    const bool ended = waitForEnd();
    return recorder_.result(writing, ended, succeeded_, limit_);
}

void LinkSession::goodbye(LinkResult& result) {
    const AppGuard app;
    const auto state = sequencer_.state();
    if (ended_ && !recorder_.lost() &&
        (state == LinkSequencer::State::Linked || state == LinkSequencer::State::Stalled)) {
        const std::size_t shown = recorder_.messages().size();
        ended_ = false;
        sequencer_.disconnectButton();
        if (!waitForEnd() && result.ok) {
            result = LinkResult{false, "No end of the disconnect", result.extension, false, {}};
        }
        recorder_.keepMessages(shown);
    }
    console_.rxLine.flushObserver();
    timers_.clear();
    port_.ClosePort();
}

bool LinkSession::waitForEnd() {
    if (ended_) {
        return true; // ended without waiting for anything, e.g. no port at all
    }
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(limit_);
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
    return ended_;
}

void LinkSession::serialChar(std::uint8_t byte, int) {
    console_.rxLine.feed(static_cast<char>(byte));
}

void LinkSession::serialError(const std::string& text) {
    recorder_.serialError(text);
}

void LinkSession::portLost() {
    recorder_.portLost();
    sequencer_.portLost();
}

void LinkSession::openFailed(const OpenProblem& problem) {
    recorder_.openFailed(problem);
}

void LinkSession::portSilent(int portNumber) {
    recorder_.portSilent(portNumber);
}

void LinkSession::portNoisy(int portNumber) {
    recorder_.portSilent(portNumber, true);
}

void LinkSession::arm(int id, int ms) {
    if (recorder_.blockSentWith(id) && firstBlockSent_) {
        firstBlockSent_();
    }
    auto& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] { sequencer_.timerFired(id); });
    }
    timer->start(ms);
}

void LinkSession::showMessage(std::string_view text) {
    recorder_.message(text);
}

void LinkSession::sequenceEnded(bool succeeded) {
    ended_ = true;
    succeeded_ = succeeded;
    if (loop_ != nullptr) {
        loop_->quit();
    }
}

} // namespace mivo
