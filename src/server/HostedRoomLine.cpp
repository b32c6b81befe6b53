/*
 * Keeps one processor linked through its own LinkHost and runs the server's operations on that
 * link. A read that succeeds fills the mirror and makes the line Linked; one that fails goes
 * through lose(), which starts the retry timer that leads back to link(). An operation sets busy_
 * while it runs and clears it before reporting, and a request turned down at once is answered from
 * the event loop, not from inside the call.
 */
#include "server/HostedRoomLine.h"

#include "serial/PortDirectory.h"

namespace mivo {

// host_ is built from device_, so device_ must stay declared before it.
HostedRoomLine::HostedRoomLine(std::string device, FrameLog* log)
    : device_(std::move(device)),
      host_(PortDirectory({device_}, PortDirectory::SystemPorts::Exclude), LinkHost::kDefaultLimit,
            log, this) {
    retry_.setSingleShot(true);
    QObject::connect(&retry_, &QTimer::timeout, [this] { link(); });
}

HostedRoomLine::~HostedRoomLine() {
    *alive_ = false;
    // A server that stops tells its linked processors goodbye, as the window does on closing.
    if (state_ == LineState::Linked && !host_.running()) {
        host_.viewDestroyed();
    }
}

void HostedRoomLine::start() {
    later([this] { link(); });
}

// `work` usually captures the line itself, so the shared flag, which outlives the line, is asked
// first.
void HostedRoomLine::later(std::function<void()> work) {
    QTimer::singleShot(0, &retry_, [alive = alive_, work = std::move(work)] {
        if (*alive) {
            work();
        }
    });
}

// The state is stored before stateChanged(), so whoever is told already reads the new one;
// entering the same state again tells nobody.
void HostedRoomLine::enter(LineState state) {
    if (state_ != state) {
        state_ = state;
        stateChanged();
    }
}

void HostedRoomLine::link() {
    if (busy_ || state_ == LineState::Linked || state_ == LineState::Paused) {
        return;
    }
    // The read starts from defaults, not from what an earlier link left in the image.
    host_.console().image.ResetToDefaults();
    if (!host_.readLinked([this](const LinkResult& result) { linkEnded(result); })) {
        retry_.start(delay_.next());
    }
}

void HostedRoomLine::linkEnded(const LinkResult& result) {
    if (!result.ok) {
        lose();
        return;
    }
    // Filled before enter(), so that the change to Linked is told with the new image in place.
    mirror_.reset(host_.console().image);
    extension_ = result.extension;
    delay_.reset();
    enter(LineState::Linked);
}

void HostedRoomLine::lose() {
    if (state_ == LineState::Paused) {
        return; // the borrower's link, not the server's
    }
    mirror_.forget();
    enter(LineState::Unreachable);
    // Two reports of one loss start one timer and use up one delay. Since a busy line gets no
    // retry, operations clear busy_ before they call lose().
    if (!busy_ && !retry_.isActive()) {
        retry_.start(delay_.next());
    }
}

void HostedRoomLine::portLost() {
    // While an operation runs, its own end tells of the loss.
    if (!busy_ && state_ == LineState::Linked) {
        later([this] { lose(); });
    }
}

void HostedRoomLine::lend(Sent done) {
    if (busy_ || state_ == LineState::Paused) {
        later([done] { done(false); });
        return;
    }
    // A retry firing later must not go for the port while it is lent.
    retry_.stop();
    mirror_.forget();
    // Only a linked line has a goodbye to send. If there is none, or it cannot be started, the
    // line is paused on the next pass of the loop and the loan still succeeds.
    if (state_ != LineState::Linked || !host_.endLink([this, done](const LinkResult& /*end*/) {
            // A goodbye that did not end still leaves the port closed.
            busy_ = false;
            enter(LineState::Paused);
            done(true);
        })) {
        later([this, done] {
            enter(LineState::Paused);
            done(true);
        });
        return;
    }
    busy_ = true;
}

void HostedRoomLine::takeBack(Read done) {
    if (state_ != LineState::Paused) {
        later([done] { done(LinkResult{false, "not lent", true, false, {}}); });
        return;
    }
    // Paused has to be left before the read, because lose() returns early in that state and a
    // failed read would then get no retry.
    state_ = LineState::Linking; // told as the read's end says
    busy_ = true;
    host_.console().image.ResetToDefaults();
    const bool started = host_.readLinked([this, done](const LinkResult& result) {
        busy_ = false;
        linkEnded(result);
        done(result);
    });
    if (!started) {
        later([this, done] {
            busy_ = false;
            lose();
            done(LinkResult{false, "the link is busy", extension_, false, {}});
        });
    }
}

void HostedRoomLine::sendLive(const std::vector<std::string>& frames,
                              const ParameterImage& builtFrom, Sent done) {
    if (state_ != LineState::Linked || frames.empty()) {
        // An empty list on a linked line counts as sent.
        const bool ok = state_ == LineState::Linked;
        later([done, ok] { done(ok); });
        return;
    }
    busy_ = true;
    // The callbacks share these counters, and the last one reports. Of three frames with the
    // second failing, `left` goes 3, 2, 1, 0: only the first reaches the mirror, then the line is
    // lost and done(false) follows.
    auto left = std::make_shared<std::size_t>(frames.size());
    auto failed = std::make_shared<bool>(false);
    // A copy, since the callbacks can run after the caller's reference has gone.
    auto image = std::make_shared<ParameterImage>(builtFrom);
    for (const std::string& frame : frames) {
        const bool queued =
            host_.sendLive(frame, [this, frame, left, failed, image, done](bool sent) {
                if (sent && !*failed) {
                    mirror_.frameSent(frame, *image);
                }
                *failed = *failed || !sent;
                if (--*left == 0) {
                    busy_ = false;
                    if (*failed) {
                        lose();
                    }
                    done(!*failed);
                }
            });
        if (!queued) {
            // Not linked any more: the frames queued before still report.
            *failed = true;
            *left -= 1;
            // Zero here means that no queued frame is still to report, so this branch must. With
            // two frames queued and a third turned down, `left` is 2 and the second callback ends
            // the operation.
            if (*left == 0) {
                later([this, done] {
                    busy_ = false;
                    lose();
                    done(false);
                });
                return;
            }
        }
    }
}

void HostedRoomLine::reread(Read done) {
    if (state_ != LineState::Linked) {
        later([done] { done(LinkResult{false, "not linked", true, false, {}}); });
        return;
    }
    busy_ = true;
    const bool started = host_.readLinked([this, done](const LinkResult& result) {
        busy_ = false;
        if (result.ok) {
            mirror_.reset(host_.console().image);
            extension_ = result.extension;
        } else {
            lose();
        }
        done(result);
    });
    // A read that could not start leaves the link and the mirror as they were, unlike a failed
    // one.
    if (!started) {
        later([this, done] {
            busy_ = false;
            done(LinkResult{false, "the link is busy", extension_, false, {}});
        });
    }
}

void HostedRoomLine::writeWhole(const ParameterImage& image, Read done) {
    if (state_ != LineState::Linked) {
        later([done] { done(LinkResult{false, "not linked", true, false, {}}); });
        return;
    }
    busy_ = true;
    host_.console().image = image;
    const bool started = host_.writeWholeLinked([this, image, done](const LinkResult& result) {
        busy_ = false;
        // Three ends: the mirror takes the written image, the line is lost, or the write failed on
        // a link that still stands, which stays Linked without a mirror.
        if (result.ok) {
            mirror_.reset(image);
        } else if (host_.lost() || host_.sequencer().state() != LinkSequencer::State::Linked) {
            lose();
        } else {
            mirror_.forget(); // what it holds is unknown until read again
        }
        done(result);
    });
    if (!started) {
        later([this, done] {
            busy_ = false;
            done(LinkResult{false, "the link is busy", extension_, false, {}});
        });
    }
}

} // namespace mivo
