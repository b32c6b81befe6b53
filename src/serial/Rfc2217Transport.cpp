/*
 * Layers telnet over a stream transport and holds back the report of an open line until the
 * negotiation is through. The phases run Connecting, Offered, Framing, Open, and the stream's
 * callbacks, the phase timer and the blocking waitForOpen() all drive them through advance() and
 * phaseOver(). Received bytes pass through takeInput(), which feeds telnet_; advance() then reads
 * telnet_'s state to decide the next step. Both outcomes of the negotiation leave through
 * endNegotiation().
 */
#include "serial/Rfc2217Transport.h"

#include "serial/TcpTransport.h"

#include <algorithm>

namespace mivo {
namespace {

// The far end's acknowledgements of the speed and framing of the line.
constexpr int kComPortLimitMs = 1000;
// What one purge takes at most, as a plain connection does.
constexpr int kPurgeBytes = 64 * 1024;

} // namespace

Rfc2217Transport::Rfc2217Transport(std::string device, std::unique_ptr<PortTransport> stream)
    : PortTransport(std::move(device)), stream_(std::move(stream)) {
    stream_->setListener(this);
    phaseLimit_.setSingleShot(true);
    QObject::connect(&phaseLimit_, &QTimer::timeout, this, [this] { phaseOver(); });
}

Rfc2217Transport::~Rfc2217Transport() {
    phaseLimit_.stop();
    stream_.reset(); // may still finish a close, and tells this layer nothing of it
}

PortTransport::Opening Rfc2217Transport::open(const PortSettings& settings,
                                              std::optional<OpenProblem>& problem) {
    settings_ = settings;
    // The line's setting counts against the connection's own limit.
    connectDeadline_ = QDeadlineTimer(kConnectLimitMs);
    phase_ = Phase::Connecting;
    switch (stream_->open(settings, problem)) {
    case Opening::Failed:
        phase_ = Phase::Closed;
        return Opening::Failed;
    case Opening::Opened:
        transportOpened();
        break;
    case Opening::Pending:
        break;
    }
    // A stream that opened at once still has the negotiation ahead, so the result is Pending.
    // Closed here means the stream was already gone when the offer went out.
    return phase_ == Phase::Closed ? Opening::Failed : Opening::Pending;
}

void Rfc2217Transport::transportOpened() {
    if (phase_ != Phase::Connecting) {
        return;
    }
    stream_->write(TelnetComPort::offer());
    // The offer gets what connecting left of the limit, and at least 1 ms: with 200 ms left it
    // waits 200 ms, with none left 1 ms, and then phaseOver() takes over.
    enterPhase(Phase::Offered,
               std::max<int>(1, static_cast<int>(connectDeadline_.remainingTime())));
}

void Rfc2217Transport::transportFailed(const std::optional<OpenProblem>& problem) {
    if (phase_ != Phase::Connecting) {
        return;
    }
    phase_ = Phase::Closed;
    listener().transportFailed(problem);
}

// Keeps the limit twice: the timer serves an opening run by the event loop, the deadline serves
// waitForOpen(), which blocks that loop. The closing advance() catches a connection that is
// already gone or an answer that is already in.
void Rfc2217Transport::enterPhase(Phase phase, int limitMs) {
    phase_ = phase;
    phaseDeadline_ = QDeadlineTimer(limitMs);
    phaseLimit_.start(limitMs);
    advance();
}

// Leaves phase_ out, unlike usable(), because it has to hold true during the negotiation as well.
bool Rfc2217Transport::connected() {
    return stream_->usable() && telnet_.protocolError().empty();
}

// Safe to call after any event, as it moves on only when something is settled. One call can go
// through two phases: askForTheLine() enters Framing, and enterPhase() calls back here.
void Rfc2217Transport::advance() {
    if (!negotiating()) {
        return;
    }
    if (!connected()) {
        endNegotiation();
    } else if (phase_ == Phase::Offered &&
               telnet_.comPortOffer() != TelnetComPort::Offer::Pending) {
        askForTheLine();
    } else if (phase_ == Phase::Framing && telnet_.framingSettled()) {
        endNegotiation();
    }
}

// Running out of time is no failure in itself: silence after the offer leads to the settings being
// sent, and silence after those leads to endNegotiation(), which opens the line if the connection
// still stands.
void Rfc2217Transport::phaseOver() {
    if (phase_ == Phase::Offered) {
        askForTheLine();
    } else if (phase_ == Phase::Framing) {
        endNegotiation();
    }
}

void Rfc2217Transport::askForTheLine() {
    // A refused option still ends in an open line while the connection stands; the settings are
    // then not sent.
    if (!connected() || telnet_.comPortOffer() == TelnetComPort::Offer::Refused) {
        endNegotiation();
        return;
    }
    if (telnet_.comPortOffer() == TelnetComPort::Offer::Pending) {
        transportNote("no answer to the COM-PORT-OPTION offer: setting the line all the same");
    }
    stream_->write(telnet_.lineRequests(settings_));
    // The modem lines are not waited for (ser2net never acknowledges RTS): their answers are
    // taken as they come, and what stayed unanswered is noted at the close.
    enterPhase(Phase::Framing, kComPortLimitMs);
}

void Rfc2217Transport::endNegotiation() {
    phaseLimit_.stop();
    noteAnswers();
    if (connected()) {
        // The phase changes before the listener is told, since usable() asked from within its
        // callback needs Open.
        phase_ = Phase::Open;
        listener().transportOpened();
        return;
    }
    // The reason is read before abort() ends the stream. A protocol error comes first, as the
    // stream itself may know nothing of it.
    const std::string ended = stream_->whyEnded();
    const std::string reason = !telnet_.protocolError().empty() ? telnet_.protocolError()
                               : !ended.empty()                 ? ended
                                                : "connection dropped while the line was being set";
    stream_->abort();
    phase_ = Phase::Closed;
    OpenProblem problem;
    problem.kind = OpenProblem::Kind::Unreachable;
    problem.device = device();
    problem.reason = reason;
    listener().transportFailed(problem);
}

bool Rfc2217Transport::waitForOpen() {
    if (phase_ == Phase::Connecting && !stream_->waitForOpen()) {
        return false;
    }
    // The stream's waits call back into transportReadable(), which moves phase_ on and so ends
    // this loop. A wait that fails on a usable stream just goes round again until the deadline has
    // passed.
    while (negotiating()) {
        const auto left = static_cast<int>(phaseDeadline_.remainingTime());
        if (left <= 0) {
            phaseOver();
        } else if (!stream_->waitForInput(left) && !stream_->usable()) {
            advance();
        }
    }
    return phase_ == Phase::Open;
}

void Rfc2217Transport::transportReadable() {
    if (negotiating()) {
        // Purging drops the data only: the bytes still go through telnet_, which is how the
        // answers advance() looks for get there.
        purgeInput(); // data before the start of monitoring is purged anyway
        advance();
    } else if (phase_ == Phase::Open) {
        listener().transportReadable();
    }
}

void Rfc2217Transport::transportWritten() {
    if (phase_ == Phase::Open) {
        listener().transportWritten();
    }
}

void Rfc2217Transport::transportLost(const char* operation, const std::string& text) {
    if (negotiating()) {
        // A loss during the negotiation becomes a failed open: advance() finds the stream
        // unusable, and the listener hears transportFailed instead.
        advance();
    } else if (phase_ == Phase::Open) {
        listener().transportLost(operation, text);
    }
}

void Rfc2217Transport::transportDropped(const std::string& text) {
    if (negotiating()) {
        advance();
    } else if (phase_ == Phase::Open) {
        listener().transportDropped(text);
    }
}

void Rfc2217Transport::transportError(const char* operation, const std::string& text) {
    listener().transportError(operation, text);
}

void Rfc2217Transport::transportNote(const std::string& text) {
    listener().transportNote(text);
}

void Rfc2217Transport::transportClosed() {
    listener().transportClosed();
}

void Rfc2217Transport::write(std::string_view bytes) {
    // Byte 255 starts a command in telnet, so as data it has to go out as 255 255.
    stream_->write(TelnetComPort::escape(bytes));
}

// Can return nothing although bytes arrived, when they were all telnet commands. Replies telnet_
// asks for are written at once.
std::string Rfc2217Transport::takeInput() {
    const std::string raw = stream_->takeInput();
    std::string data;
    std::string answer;
    const bool wasBroken = !telnet_.protocolError().empty();
    telnet_.receive(raw, data, answer);
    if (!answer.empty()) {
        stream_->write(answer);
    }
    // Reports a protocol error once, on the read that brought it, and only on an open line; before
    // that, connected() turns it into a failed open. broken_ is set first so that usable() is
    // already false in the callback.
    if (!wasBroken && !telnet_.protocolError().empty() && phase_ == Phase::Open) {
        broken_ = true;
        listener().transportLost("read()", device() + ": " + telnet_.protocolError());
    }
    return data;
}

void Rfc2217Transport::purgeInput() {
    // Counts 4096 for each pass, whatever the pass took: 65536 / 4096 gives 16 passes at most.
    for (int taken = 0; stream_->hasInput() && !broken_ && taken < kPurgeBytes; taken += 4096) {
        takeInput();
    }
}

bool Rfc2217Transport::usable() {
    return phase_ == Phase::Open && !broken_ && stream_->usable();
}

bool Rfc2217Transport::close() {
    phaseLimit_.stop();
    // From here the stream's losses and written bytes are no longer passed on, but
    // transportClosed() still is, which a close that goes on needs.
    phase_ = Phase::Closed;
    return stream_->close();
}

void Rfc2217Transport::abort() {
    phaseLimit_.stop();
    phase_ = Phase::Closed;
    stream_->abort();
}

void Rfc2217Transport::noteLeftovers() {
    noteAnswers();
    for (const std::string& name : telnet_.unacknowledged()) {
        transportNote("the far end did not acknowledge " + name);
    }
}

void Rfc2217Transport::noteAnswers() {
    for (const std::string& text : telnet_.takeNotes()) {
        transportNote(text);
    }
}

} // namespace mivo
