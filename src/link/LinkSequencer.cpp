#include "link/LinkSequencer.h"

#include "link/CommandFrame.h"
#include "link/HexBlock.h"
#include "link/Replies.h"

#include <algorithm>
#include <string>
#include <utility>

namespace mivo {
namespace {

using State = LinkSequencer::State;

// The timer each waiting state waits for; 0 for states that wait for none.
int awaitedTimer(State state) {
    switch (state) {
    case State::Greeting:
        return linktimer::kGreeting.id;
    case State::ReadingMain:
        return linktimer::kReadMain.id;
    case State::ReadingExtension:
        return linktimer::kReadExtension.id;
    case State::WritingMain:
        return linktimer::kWriteMain.id;
    case State::WritingExtension:
        return linktimer::kWriteExtension.id;
    case State::Disconnecting:
        return linktimer::kDisconnect.id;
    case State::Idle:
    case State::Linked:
    case State::Stalled:
        break;
    }
    return 0;
}

} // namespace

std::string_view stateName(State state) {
    switch (state) {
    case State::Idle:
        return "Idle";
    case State::Greeting:
        return "Greeting";
    case State::ReadingMain:
        return "ReadingMain";
    case State::ReadingExtension:
        return "ReadingExtension";
    case State::WritingMain:
        return "WritingMain";
    case State::WritingExtension:
        return "WritingExtension";
    case State::Linked:
        return "Linked";
    case State::Stalled:
        return "Stalled";
    case State::Disconnecting:
        return "Disconnecting";
    }
    return "?";
}

LinkSequencer::LinkSequencer(ConsoleState& console, SerialPortInterface& port, LinkTimers& timers,
                             LinkUi& ui)
    : console_(console), port_(port), timers_(timers), ui_(ui) {}

LinkSequencer::~LinkSequencer() {
    port_.forgetOpenListener(this);
}

void LinkSequencer::readButton() {
    writeMode_ = 0;
    startLink();
}

void LinkSequencer::writeButton() {
    if (console_.linkReady) {
        port_.Write(frame::kStore);
        return;
    }
    writeMode_ = 1;
    startLink();
}

bool LinkSequencer::writeWholeWhileLinked() {
    if (!console_.linkReady || state_ != State::Linked) {
        return false;
    }
    writeMode_ = 1;
    port_.Write(mainBlockWriteFrame(console_.image));
    arm(linktimer::kWriteMain);
    enter(State::WritingMain);
    return true;
}

void LinkSequencer::startLink() {
    scan_ = Scan::None;
    ui_.setButtonEnabled(button::kRead, false);
    scanPorts();
    if (foundPorts_.empty()) {
        ui_.showMessage(linktext::kNoSerialPort);
        ui_.setButtonEnabled(button::kRead, true);
        finish(State::Idle, false);
        return;
    }
    lastPortIndex_ = static_cast<int>(foundPorts_.size()) - 1;
    currentPortIndex_ = 0;
    openFromCurrent(Scan::First);
}

void LinkSequencer::openFromCurrent(Scan scan) {
    scan_ = Scan::None;
    for (;;) {
        port_.setOpenListener(this);
        if (port_.OpenPort(foundPorts_[static_cast<std::size_t>(currentPortIndex_)],
                           PortSettings{})) {
            if (port_.openPending()) {
                scan_ = scan;
            } else {
                greet();
            }
            return;
        }
        if (currentPortIndex_ >= lastPortIndex_) {
            noPortLeft(scan);
            return;
        }
        ++currentPortIndex_;
    }
}

void LinkSequencer::portOpenEnded(bool opened) {
    const Scan scan = std::exchange(scan_, Scan::None);
    if (scan == Scan::None) {
        return; // the sequence that waited for it has ended
    }
    if (opened) {
        greet();
    } else if (currentPortIndex_ < lastPortIndex_) {
        ++currentPortIndex_;
        openFromCurrent(scan);
    } else {
        noPortLeft(scan);
    }
}

void LinkSequencer::noPortLeft(Scan scan) {
    if (scan == Scan::First) {
        ui_.showMessage(linktext::kNoPortOpens);
        ui_.setButtonEnabled(button::kRead, true);
    } else {
        ui_.setButtonEnabled(button::kRead, true);
        ui_.showMessage(linktext::kNoDeviceAnswers);
    }
    finish(State::Idle, false);
}

void LinkSequencer::scanPorts() {
    foundPorts_.clear();
    for (int n = kFirstPort; n <= kLastPort && foundPorts_.size() < kMaxFoundPorts; ++n) {
        if (port_.PortExists(n)) {
            foundPorts_.push_back(n);
        }
    }
}

void LinkSequencer::greet() {
    port_.StartMonitor();
    receivedAtGreeting_ = console_.rxLine.received();
    port_.Write(frame::kHello);
    linkDelayMs_ = 0;
    greetingSent_ = timers_.now();
    arm(port_.hasNetworkDelay() ? linktimer::kNetworkGreetingPoll : linktimer::kGreeting);
    enter(State::Greeting);
}

void LinkSequencer::disconnectButton() {
    // A read or write still waiting for a reply or an opening ends here: none of its steps may
    // act after the close, or the console would claim a link on a closed port.
    pendingTimers_.clear();
    scan_ = Scan::None;
    // Sent even without a link: pressing it again after a close runs the close once more.
    port_.Write(frame::kBye);
    arm(linktimer::kDisconnect);
    setExtensionEnabled(true);
    enter(State::Disconnecting);
}

void LinkSequencer::timerFired(int id) {
    if (pendingTimers_.erase(id) == 0) {
        return;
    }
    // A timer of an older sequence (the write button pressed during a read) still runs its
    // check; the reply it finds is not the one it waited for.
    staleTimer_ = id != awaitedTimer(state_) &&
                  !(id == linktimer::kNetworkGreetingPoll.id && state_ == State::Greeting);
    switch (id) {
    case linktimer::kGreeting.id:
        checkGreeting();
        break;
    case linktimer::kNetworkGreetingPoll.id:
        pollGreeting();
        break;
    case linktimer::kReadMain.id:
        checkMainRead();
        break;
    case linktimer::kReadExtension.id:
        checkExtensionRead();
        break;
    case linktimer::kWriteMain.id:
        checkMainWrite();
        break;
    case linktimer::kWriteExtension.id:
        checkExtensionWrite();
        break;
    case linktimer::kDisconnect.id:
        closeLink();
        break;
    default:
        break;
    }
    staleTimer_ = false;
}

void LinkSequencer::pollGreeting() {
    const auto waited = static_cast<int>((timers_.now() - greetingSent_).count());
    if (isHelloReply(console_.rxLine.text())) {
        linkDelayMs_ = std::max(waited, 0);
        port_.logNote("greeting answered within " + std::to_string(linkDelayMs_) +
                      " ms; every later wait lengthened by as much");
        checkGreeting();
        return;
    }
    if (waited < linktimer::kNetworkGreetingLimitMs) {
        arm(linktimer::kNetworkGreetingPoll);
        return;
    }
    const int portNumber = foundPorts_[static_cast<std::size_t>(currentPortIndex_)];
    const std::size_t received = console_.rxLine.received() - receivedAtGreeting_;
    if (received > 0) {
        port_.logNote("no answer to the greeting within " +
                      std::to_string(linktimer::kNetworkGreetingLimitMs) + " ms, only " +
                      std::to_string(received) + " characters of noise");
        ui_.portNoisy(portNumber);
    } else {
        port_.logNote("no answer to the greeting within " +
                      std::to_string(linktimer::kNetworkGreetingLimitMs) + " ms");
        ui_.portSilent(portNumber);
    }
    checkGreeting();
}

void LinkSequencer::checkGreeting() {
    if (isHelloReply(console_.rxLine.text())) {
        if (writeMode_ == 0) {
            port_.Write(frame::kReadMain);
            arm(linktimer::kReadMain);
            enter(State::ReadingMain);
        } else {
            port_.Write(mainBlockWriteFrame(console_.image));
            arm(linktimer::kWriteMain);
            enter(State::WritingMain);
        }
        return;
    }
    // Opening the next port closes this one; the last port tried stays open until the next
    // opening or close.
    if (currentPortIndex_ < lastPortIndex_) {
        ++currentPortIndex_;
        openFromCurrent(Scan::Next);
        return;
    }
    noPortLeft(Scan::Next);
}

void LinkSequencer::checkMainRead() {
    const std::string& rx = console_.rxLine.text();
    // A block that is not exactly its announced hex digits and ")" is refused whole, as a
    // wrong length is: the image stays untouched and the read stalls.
    if (isCompleteMainReadReply(rx) &&
        DecodeHexBlock(rx, frame::kMainReadHexStart, console_.image.MainBlock())) {
        port_.Write(frame::kReadExtension);
        armExtensionWait(linktimer::kReadExtension);
        enter(State::ReadingExtension);
        return;
    }
    if (hasMainReadPrefix(rx)) {
        console_.linkReady = false;
    }
    finish(State::Stalled, false);
}

void LinkSequencer::checkExtensionRead() {
    if (awaitLateExtensionReply(linktimer::kReadExtension.id)) {
        return;
    }
    const std::string& rx = console_.rxLine.text();
    if (hasExtensionReadPrefix(rx)) {
        // The main block decoded before stays in the image, but no page shows it.
        if (!isCompleteExtensionReadReply(rx) ||
            !DecodeHexBlock(rx, frame::kExtensionReadHexStart, console_.image.ExtensionBlock())) {
            finish(State::Stalled, false);
            return;
        }
        console_.linkReady = true;
        ui_.setButtonEnabled(button::kDisconnect, true);
        ui_.refreshAllPages();
        ui_.setButtonEnabled(button::kOpenPreset, false);
        setExtensionEnabled(true);
    } else {
        // A processor without the extension block: linked, its tone bands keep their content.
        setExtensionEnabled(false);
        console_.linkReady = true;
        ui_.setButtonEnabled(button::kDisconnect, true);
        ui_.refreshAllPages();
        ui_.setButtonEnabled(button::kOpenPreset, false);
    }
    ui_.showMessage(linktext::kReadDone);
    finish(State::Linked, true);
}

void LinkSequencer::checkMainWrite() {
    // The processor has the main block whatever it answered, so live frames may go.
    console_.linkReady = true;
    if (isMainWriteReply(console_.rxLine.text())) {
        port_.Write(extensionBlockWriteFrame(console_.image));
        armExtensionWait(linktimer::kWriteExtension);
        enter(State::WritingExtension);
        return;
    }
    // Linked without the extension write and without a message; disconnect stays disabled.
    finish(State::Linked, false);
}

void LinkSequencer::checkExtensionWrite() {
    if (awaitLateExtensionReply(linktimer::kWriteExtension.id)) {
        return;
    }
    const bool handled = isExtensionWriteReply(console_.rxLine.text());
    if (!handled) {
        setExtensionEnabled(false);
    }
    console_.linkReady = true;
    ui_.setButtonEnabled(button::kDisconnect, true);
    ui_.setButtonEnabled(button::kRead, false);
    ui_.setButtonEnabled(button::kOpenPreset, false);
    if (handled) {
        setExtensionEnabled(true);
    }
    ui_.showMessage(linktext::kWriteDone);
    finish(State::Linked, true);
}

void LinkSequencer::closeLink() {
    // A link started while the goodbye was on its way loses its port now: forget its steps,
    // and the close decides the state whatever the console was doing.
    pendingTimers_.clear();
    staleTimer_ = false;
    scan_ = Scan::None;
    console_.linkReady = false;
    port_.ClosePort();
    // Disconnect stays enabled too: pressing it again repeats the close harmlessly.
    ui_.setButtonEnabled(button::kDisconnect, true);
    ui_.setButtonEnabled(button::kRead, true);
    ui_.setButtonEnabled(button::kWrite, true);
    ui_.setButtonEnabled(button::kOpenPreset, true);
    ui_.showMessage(linktext::kDisconnected);
    console_.extensionEnabled = true; // the microphone page was refreshed on the button press
    finish(State::Idle, true);
}

void LinkSequencer::viewDestroyed() {
    if (console_.linkReady) {
        port_.Write(frame::kBye);
    }
}

void LinkSequencer::portLost() {
    pendingTimers_.clear();
    scan_ = Scan::None;
    console_.linkReady = false;
    ui_.setButtonEnabled(button::kOpenPreset, true);
    ui_.setButtonEnabled(button::kRead, true);
    ui_.setButtonEnabled(button::kWrite, true);
    // No link to end; a press would only send "(01bye)" to a port that is gone.
    ui_.setButtonEnabled(button::kDisconnect, false);
    setExtensionEnabled(true);
    // The driver has shown the loss already and owns its cleanup: closing from here could
    // re-enter it while it reports.
    state_ = State::Idle;
    ui_.sequenceEnded(false);
}

void LinkSequencer::armExtensionWait(LinkTimer timer) {
    receivedAtExtensionRequest_ = console_.rxLine.received();
    lateExtension_ = false;
    arm(timer);
}

bool LinkSequencer::awaitLateExtensionReply(int timerId) {
    if (staleTimer_) {
        return false;
    }
    const bool arrived = console_.rxLine.received() != receivedAtExtensionRequest_;
    const bool inTime = !lateExtension_;
    if (inTime) {
        lateExtension_ = true;
        lateExtensionSince_ = timers_.now();
    }
    // In time, whatever arrived is judged now; late, a reply is taken once its ")" is in.
    if ((inTime && arrived) || (arrived && console_.rxLine.text().ends_with(')')) ||
        timers_.now() - lateExtensionSince_ >=
            std::chrono::milliseconds(linktimer::kLateExtensionMs)) {
        return false;
    }
    arm(LinkTimer{timerId, linktimer::kLateExtensionStepMs});
    return true;
}

void LinkSequencer::arm(LinkTimer timer) {
    pendingTimers_.insert(timer.id);
    const bool greeting =
        timer.id == linktimer::kGreeting.id || timer.id == linktimer::kNetworkGreetingPoll.id;
    timers_.arm(timer.id, timer.ms + (greeting ? 0 : linkDelayMs_));
}

void LinkSequencer::setExtensionEnabled(bool enabled) {
    console_.extensionEnabled = enabled;
    ui_.refreshMicPage();
}

void LinkSequencer::enter(State next) {
    if (!staleTimer_) {
        state_ = next;
    }
}

void LinkSequencer::finish(State next, bool succeeded) {
    if (staleTimer_) {
        return;
    }
    state_ = next;
    ui_.sequenceEnded(succeeded);
}

} // namespace mivo
