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
    if (!console_.linkReady || lost_ || !port_.isOpen()) {
        return false;
    }
    logged_.Write(frame);
    return port_.waitForPendingWrite(kHandOverLimitMs) && !lost_;
}

bool LinkSession::endLink() {
    LinkResult result{true, {}, console_.extensionEnabled};
    goodbye(result);
    return result.ok;
}

LinkResult LinkSession::run(bool writing) {
    const AppGuard app; // one application for the transfer and the goodbye
    LinkResult result = transfer(writing);
    goodbye(result);
    return result;
}

LinkResult LinkSession::transfer(bool writing) {
    const AppGuard app;
    messages_.clear();
    serialErrors_.clear();
    openProblems_.clear();
    lost_ = false;
    blockSent_ = false;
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
    LinkResult result;
    result.ok = ended && succeeded_;
    result.extension = console_.extensionEnabled;
    if (result.ok) {
        result.message = messages_.empty() ? std::string() : messages_.back();
    } else if (!ended) {
        result.message = "No end of the link within " + std::to_string(limit_.count()) + " ms";
    } else if (lost_) {
        result.message = lostMessage(writing);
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

std::string LinkSession::lostMessage(bool writing) {
    const auto& found = sequencer_.foundPorts();
    const auto index = static_cast<std::size_t>(sequencer_.currentPortIndex());
    const std::optional<std::string> device =
        index < found.size() ? port_.directory().device(found[index]) : std::nullopt;
    std::string text = "The link to " + device.value_or("the processor") + " was lost during the ";
    if (!writing) {
        text += "read: nothing was read";
    } else if (blockSent_) {
        text += "write: the processor may hold a mix of the old and new setting: write again";
    } else {
        text += "write, before a block went out: nothing was written";
    }
    // The driver's own words, without its "Port: n" line: the device was named above.
    if (!serialErrors_.empty()) {
        std::string why = serialErrors_.front();
        const auto failed = why.find("Failed with the following error: \n");
        const auto port = why.find("\nPort: ");
        if (failed != std::string::npos && port != std::string::npos && port > failed) {
            const std::size_t from =
                failed + std::string_view("Failed with the following error: \n").size();
            why = why.substr(from, port - from);
        }
        text += " (" + why + ")";
    }
    return text;
}

void LinkSession::goodbye(LinkResult& result) {
    const AppGuard app;
    const auto state = sequencer_.state();
    if (ended_ && !lost_ &&
        (state == LinkSequencer::State::Linked || state == LinkSequencer::State::Stalled)) {
        const std::size_t shown = messages_.size();
        ended_ = false;
        sequencer_.disconnectButton();
        if (!waitForEnd() && result.ok) {
            result = LinkResult{false, "No end of the disconnect", result.extension};
        }
        messages_.resize(shown);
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
    serialErrors_.push_back(text);
}

void LinkSession::portLost() {
    lost_ = true;
    sequencer_.portLost();
}

void LinkSession::openFailed(const OpenProblem& problem) {
    openProblems_.push_back(problem);
}

void LinkSession::portSilent(int portNumber) {
    OpenProblem problem;
    problem.kind = OpenProblem::Kind::Unreachable;
    problem.device =
        port_.directory().device(portNumber).value_or("port " + std::to_string(portNumber));
    problem.reason = "no answer within 3 s";
    openProblems_.push_back(problem);
}

void LinkSession::arm(int id, int ms) {
    // Armed right after the main block was handed to the port.
    if (id == linktimer::kWriteMain.id && !blockSent_) {
        blockSent_ = true;
        if (firstBlockSent_) {
            firstBlockSent_();
        }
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
    messages_.emplace_back(text);
}

void LinkSession::sequenceEnded(bool succeeded) {
    ended_ = true;
    succeeded_ = succeeded;
    if (loop_ != nullptr) {
        loop_->quit();
    }
}

} // namespace mivo
