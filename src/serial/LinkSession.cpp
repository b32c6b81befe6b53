/*
 * Turns the callback-driven LinkHost into calls that block. Each operation passes a starter to
 * `runLoop`, which spins a local event loop until the host's completion callback quits it; `run`
 * adds the capture of the LinkResult on top. Parameter data travels through the image held by the
 * host's console, copied in before a link starts and, for reads, copied out only on success.
 */
#include "serial/LinkSession.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <optional>
#include <utility>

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
    // Declared last so that it is destroyed first: QCoreApplication keeps a reference to argc_ and
    // uses argv_ for as long as it exists.
    std::optional<QCoreApplication> app_;
};

} // namespace

LinkSession::LinkSession(PortDirectory directory, std::chrono::milliseconds limit, FrameLog* log)
    : host_(std::move(directory), limit, log) {}

LinkResult LinkSession::read(const std::string& device, ParameterImage& image, FrameLog* log) {
    // Made before the session and so destroyed after it; the guard inside `runLoop` then finds
    // this instance and creates none.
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
    host_.console().image = image;
    LinkResult result = run([this](LinkHost::Done done) { return host_.read(std::move(done)); });
    if (result.ok) {
        image = host_.console().image;
    }
    return result;
}

LinkResult LinkSession::write(const ParameterImage& image, std::function<void()> firstBlockSent) {
    host_.console().image = image;
    // Capturing by reference and moving out are fine here, since `run` calls this starter once,
    // before it returns.
    return run([&](LinkHost::Done done) {
        return host_.write(std::move(done), std::move(firstBlockSent));
    });
}

LinkResult LinkSession::readLinked(ParameterImage& image) {
    host_.console().image = image;
    LinkResult result =
        run([this](LinkHost::Done done) { return host_.readLinked(std::move(done)); });
    if (result.ok) {
        image = host_.console().image;
    }
    return result;
}

bool LinkSession::sendLive(std::string_view frame) {
    bool sent = false;
    runLoop([&](const std::function<void()>& quit) {
        // `quit` is captured by copy because the function it refers to is a temporary that is gone
        // once the start call returns, before the loop runs. If the host refuses to start, `sent`
        // stays false.
        return host_.sendLive(frame, [&sent, quit](bool ok) {
            sent = ok;
            quit();
        });
    });
    return sent;
}

bool LinkSession::endLink() {
    return run([this](LinkHost::Done done) { return host_.endLink(std::move(done)); }).ok;
}

LinkResult LinkSession::run(const std::function<bool(LinkHost::Done)>& start) {
    std::optional<LinkResult> result;
    const bool started = runLoop([&](const std::function<void()>& quit) {
        return start([&result, quit](const LinkResult& r) {
            result = r;
            quit();
        });
    });
    if (!started) {
        return LinkResult{false, "A link is already under way", true, false, {}};
    }
    // The loop can also end without a result, for instance when the application quits; a default
    // LinkResult is returned then.
    return result.value_or(LinkResult{});
}

bool LinkSession::runLoop(const std::function<bool(const std::function<void()>&)>& start) {
    const AppGuard app;
    // The serial layer's one loop of its own: the host reports every end from the event loop,
    // never from inside the call that starts it, so the loop is running when it comes.
    QEventLoop loop;
    if (!start([&loop] { loop.quit(); })) {
        return false;
    }
    loop.exec();
    return true;
}

} // namespace mivo
