#pragma once

#include "link/ConsoleState.h"
#include "link/FrameLog.h"
#include "link/LinkSequencer.h"
#include "link/LoggedPort.h"
#include "serial/CSerialPort.h"
#include "serial/LinkObserver.h"
#include "serial/LinkOutcome.h"
#include "serial/LinkRecorder.h"
#include "serial/LiveFrameQueue.h"
#include "serial/PortDirectory.h"
#include "serial/SerialOwner.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QTimer;

namespace mivo {

// Hosts one connection sequencer on the calling thread's event loop: its one-shot timers, the
// driver's owner and the sequencer's user interface, in one place for every front-end.
//
// Links without a window (a venue's rooms, the command line, a server's line) are started with
// read, write, readLinked, writeWholeLinked and endLink; each reports its end once through its
// `done`, from the event loop, never from inside the call that started it. `done` may start the
// host's next link but must not destroy the host. A greeted processor is told goodbye whatever
// came of the transfer, unless the link is meant to stay up. The limit runs from the start of a
// transfer and again from the start of its goodbye.
//
// The window uses it as its sequencer's host: one LinkHost on the window's console, the line
// its pages write through (the driver, or a log or mirror in front of it) and the application's
// CSerialPort, with Ownership::Keep, so that it is the driver's owner for good and received
// bytes reach the window's console. The window is its LinkObserver: button states, page
// refreshes and modal messages arrive there as the sequencer makes them, serialError texts are
// shown under "Application Error" naming currentDevice(), connectionDropped gets the window's
// own warning. The buttons call readButton, writeButton, disconnectButton and
// writeWholeWhileLinked; the window's going calls viewDestroyed. The Compare read is a second
// host on its own console, the same line and the same driver, with Ownership::Borrow: it is the
// driver's owner only from the start of its link to its rest, and then hands the driver back
// to the window's host (which must outlive that link); ProcessorProbe takes the driver for
// that. The pages' live frames go to the line as they do now: sendLive is for hosts that must
// know that a frame went out.
//
// A host on a line without a driver (a fake line in tests) is told of bytes and a lost port by
// whoever owns the driver, through the SerialOwner calls.
class LinkHost final : public SerialOwner, private LinkTimers, private LinkUi {
public:
    using Done = std::function<void(const LinkResult&)>;
    using Sent = LiveFrameQueue::Sent;

    enum class Ownership {
        Keep,   // the driver's owner from construction on
        Borrow, // its owner from the start of a link to its rest, then the one before again
    };

    // A link that has not ended by then has failed; the protocol's own waits add up to a
    // little over two seconds.
    static constexpr std::chrono::milliseconds kDefaultLimit{20000};

    // Its own console and its own driver over these devices. With a log, every frame sent and
    // every reply assembled goes into it.
    explicit LinkHost(PortDirectory directory, std::chrono::milliseconds limit = kDefaultLimit,
                      FrameLog* log = nullptr, LinkObserver* observer = nullptr);
    // On a console, a line and a driver given, which must outlive it; `driver` may be none.
    LinkHost(ConsoleState& console, SerialPortInterface& line, CSerialPort* driver,
             Ownership ownership, LinkObserver* observer = nullptr,
             std::chrono::milliseconds limit = kDefaultLimit);
    ~LinkHost() override;
    LinkHost(const LinkHost&) = delete;
    LinkHost& operator=(const LinkHost&) = delete;

    // Whole links. False, with nothing reported, while a link or a sequence runs.
    //
    // Finds the processor, reads the whole image into console().image, says goodbye, closes.
    bool read(Done done);
    // The same writing console().image; `firstBlockSent` hears when the main block has been
    // handed to the port: from then on the processor holds part of the new setting.
    bool write(Done done, std::function<void()> firstBlockSent = {});
    // A read that leaves the processor linked, for live frames; again while linked it reads the
    // processor once more. Without success the link is ended as after `read`.
    bool readLinked(Done done);
    // While linked and at rest: the whole image as the write's link sends it, without a new
    // greeting; the link stays up whatever the replies said.
    bool writeWholeLinked(Done done);
    // Says goodbye to a linked processor and closes the port; fails when the goodbye did not
    // end or the line was lost before it had.
    bool endLink(Done done);
    // Whether a link started here is under way.
    bool running() const { return phase_ != Phase::Idle; }

    // Hands one live frame to the linked line; `sent` hears from the event loop whether it
    // went out. Frames given while one is on its way follow it in order. False, with nothing
    // reported, when not linked.
    bool sendLive(std::string_view frame, Sent sent = {});

    // The window's buttons, straight to the sequencer; ends reach the observer only.
    void readButton();
    void writeButton();
    void disconnectButton();
    bool writeWholeWhileLinked();
    // Says goodbye to a linked processor; waits for nothing.
    void viewDestroyed() { sequencer_.viewDestroyed(); }

    // SerialOwner
    void serialChar(std::uint8_t byte, int portNumber) override;
    void serialError(const std::string& text) override;
    void connectionDropped(const std::string& device, const std::string& report) override;
    void portLost() override;
    void openFailed(const OpenProblem& problem) override;

    // Who hears the sequencer's calls and the driver's reports from now on; none for nobody.
    void setObserver(LinkObserver* observer) { observer_ = observer; }

    ConsoleState& console() { return console_; }
    const ConsoleState& console() const { return console_; }
    LinkSequencer& sequencer() { return sequencer_; }
    const LinkSequencer& sequencer() const { return sequencer_; }
    // The device of the port the sequencer has open or tried last, when the driver names it.
    std::optional<std::string> currentDevice() const;
    // Whether the line was lost during the last link or since.
    bool lost() const { return recorder_.lost(); }
    // The sequencer's messages and the driver's error texts of the last link, in order.
    const std::vector<std::string>& messages() const { return recorder_.messages(); }
    const std::vector<std::string>& serialErrors() const { return recorder_.serialErrors(); }

private:
    enum class Phase { Idle, Transfer, Goodbye };
    enum class Kind { Read, Write, ReadLinked, WriteLinked, End };

    bool begin(Kind kind, Done done);
    bool atRest() const;
    void enterPhase(Phase phase);
    void ended();
    void timedOut();
    void sayGoodbye();
    // Reports the link's end; `close` releases the port and the timers.
    void finish(bool close);
    void claimDriver();
    void releaseDriver();

    // LinkTimers
    void arm(int id, int ms) override;
    // LinkUi
    void setButtonEnabled(int id, bool enabled) override;
    void showMessage(std::string_view text) override;
    void refreshAllPages() override;
    void refreshMicPage() override;
    void sequenceEnded(bool succeeded) override;
    void portSilent(int portNumber) override;
    void portNoisy(int portNumber) override;

    // Owns the timers and the queued calls, so that none acts once the host is gone.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<ConsoleState> ownConsole_;
    std::unique_ptr<CSerialPort> ownDriver_;
    std::unique_ptr<LoggedPort> ownLine_;
    ConsoleState& console_;
    SerialPortInterface& line_; // what the sequencer writes through
    CSerialPort* driver_;
    Ownership ownership_;
    LinkObserver* observer_;
    std::chrono::milliseconds limit_;
    LinkSequencer sequencer_;
    LinkRecorder recorder_;
    std::unique_ptr<QTimer> limitTimer_;
    std::map<int, std::unique_ptr<QTimer>> timers_;

    // The owner the driver had before a borrowing host took it, while it holds it.
    bool holdsDriver_ = false;
    SerialOwner* previousOwner_ = nullptr;

    Phase phase_ = Phase::Idle;
    // Counts phases, so that an end queued in one is not taken for the end of a later one.
    std::uint64_t phaseCount_ = 0;
    Kind kind_ = Kind::Read;
    Done done_;
    std::function<void()> firstBlockSent_;
    LinkResult result_;
    bool succeeded_ = false;
    std::size_t shownBeforeGoodbye_ = 0; // the link's messages, before the goodbye's own
    LiveFrameQueue live_;
};

} // namespace mivo
