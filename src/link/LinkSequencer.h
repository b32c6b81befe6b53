#pragma once

#include "link/ConsoleState.h"
#include "link/LinkInterfaces.h"

#include "model/TranslationMark.h"
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

namespace mivo {

// The view's command buttons, by control id.
namespace button {
inline constexpr int kOpenPreset = 1201;
inline constexpr int kSavePreset = 1202; // never disabled
inline constexpr int kRead = 1203;
inline constexpr int kWrite = 1204;
inline constexpr int kMode = 1205; // never disabled
inline constexpr int kDisconnect = 1206;
} // namespace button

struct LinkTimer {
    int id;
    int ms;
};

// One-shot waits for a reply; the reply is tested only when its wait runs out. A character
// takes about 0.26 ms on the line at 38400 baud, so each delay covers the reply's transfer
// with room for the processor to act.
namespace linktimer {
inline constexpr LinkTimer kGreeting{1, 280};  // 11-character reply
inline constexpr LinkTimer kReadMain{2, 400};  // 384-character reply, ~100 ms on the line
inline constexpr LinkTimer kWriteMain{3, 800}; // 384 characters out, then the device stores them
inline constexpr LinkTimer kWriteExtension{8, 200}; // 41 characters out, 9 back
inline constexpr LinkTimer kReadExtension{9, 280};  // 41-character reply
inline constexpr LinkTimer kDisconnect{100, 280};   // lets "(01bye)" leave before the close
// A processor that has sent nothing at all when an extension wait runs out may be slow rather
// than without the block: its reply is awaited this much longer, looked at every step, before
// the console concludes that it has none. One that answers in time waits no longer.
inline constexpr int kLateExtensionMs = 800;
inline constexpr int kLateExtensionStepMs = 50;
// A port across a network adds a delay of its own (Wi-Fi, a VPN, a device server that packs the
// line's bytes before sending them). There the greeting's reply is looked for every poll, up to
// the limit, and every later wait of that link is lengthened by the time the reply took.
inline constexpr LinkTimer kNetworkGreetingPoll{10, 20};
inline constexpr int kNetworkGreetingLimitMs = 3000;
} // namespace linktimer

// Message boxes of the link: caption "Message", information icon, OK button.
namespace linktext {
inline constexpr std::string_view kCaption = MIVO_TRANSLATE_NOOP("mivo::CoreText", "Message");
inline constexpr std::string_view kNoSerialPort =
    MIVO_TRANSLATE_NOOP("mivo::CoreText", "SerialPort Not Found!....");
// The two "not found" texts differ on purpose: none of the ports opens, or none answers.
inline constexpr std::string_view kNoPortOpens =
    MIVO_TRANSLATE_NOOP("mivo::CoreText", "Device Not Found...");
inline constexpr std::string_view kNoDeviceAnswers =
    MIVO_TRANSLATE_NOOP("mivo::CoreText", "Device Not Found!....");
inline constexpr std::string_view kReadDone =
    MIVO_TRANSLATE_NOOP("mivo::CoreText", "已联机并成功读取设备数据!"); // linked, data read
inline constexpr std::string_view kWriteDone =
    MIVO_TRANSLATE_NOOP("mivo::CoreText", "已成功向设备写入配置!"); // setting written
inline constexpr std::string_view kDisconnected =
    MIVO_TRANSLATE_NOOP("mivo::CoreText", "已成功断开设备连接!"); // link closed
} // namespace linktext

// The view's one-shot timers, as the sequencer sees them.
class LinkTimers {
public:
    virtual ~LinkTimers() = default;
    // The owner calls LinkSequencer::timerFired(id) once, `ms` later, on the same thread.
    // Arming an id that is still armed restarts it, as a window timer does.
    virtual void arm(int id, int ms) = 0;
    // A steady clock. The longer waits are measured on it, not by counting the steps armed: a
    // peer that floods the line keeps the loop busy, and every step fires late.
    virtual std::chrono::milliseconds now() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};

// The view, as the sequencer sees it.
class LinkUi {
public:
    virtual ~LinkUi() = default;
    virtual void setButtonEnabled(int id, bool enabled) = 0;
    // A modal box with caption linktext::kCaption and the information icon; returns once it
    // has been closed, and the sequencer carries on.
    virtual void showMessage(std::string_view text) = 0;
    virtual void refreshAllPages() = 0;
    // The microphone page enables its tone bands from ConsoleState::extensionEnabled.
    virtual void refreshMicPage() = 0;
    // A sequence has come to rest (Idle, Stalled or Linked; a completed read, write or
    // disconnect reports true): `succeeded` is false for every failure, the silent ones included (a
    // Stalled read, a write whose "P" reply failed, a lost port). The window needs nothing beyond
    // its messages; a command-line tool exits on it.
    virtual void sequenceEnded(bool /*succeeded*/) {}
    // A port across a network connected but its processor did not answer the greeting within
    // linktimer::kNetworkGreetingLimitMs; the scan goes on. Lets the owner name it.
    virtual void portSilent(int /*portNumber*/) {}
    // The same, but characters came all the while, none of them the reply.
    virtual void portNoisy(int portNumber) { portSilent(portNumber); }
};

// Finds the processor, greets it, reads or writes the whole parameter image, keeps
// ConsoleState::linkReady and ends the link. Runs on the user-interface thread only. A port
// whose opening goes on is waited for as a reply is: the scan goes on from its end.
class LinkSequencer : private PortOpenListener {
public:
    enum class State {
        Idle,
        Greeting,
        ReadingMain,
        ReadingExtension,
        WritingMain,
        WritingExtension,
        Linked,
        Stalled,
        Disconnecting,
    };

    // The scan stops once this many ports are found: later port numbers are never tried.
    static constexpr std::size_t kMaxFoundPorts = 200;
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 256;

    LinkSequencer(ConsoleState& console, SerialPortInterface& port, LinkTimers& timers, LinkUi& ui);
    ~LinkSequencer() override;
    LinkSequencer(const LinkSequencer&) = delete;
    LinkSequencer& operator=(const LinkSequencer&) = delete;

    // Button handlers; the owner calls them only while the button is enabled.
    void readButton();
    void writeButton();
    void disconnectButton();
    // While linked and at rest: sends the whole image as the write button's link does, without
    // a new greeting, for the bytes no live frame carries. False when not linked or busy.
    bool writeWholeWhileLinked();
    void timerFired(int id);
    // Says goodbye to a linked processor; waits for nothing.
    void viewDestroyed();
    // The driver lost the open port (and has reported it): drop the link without a message.
    void portLost();

    State state() const { return state_; }
    std::uint8_t writeMode() const { return writeMode_; }
    const std::vector<int>& foundPorts() const { return foundPorts_; }
    int currentPortIndex() const { return currentPortIndex_; }
    // What every wait after the greeting adds on the current link: 0 on a serial port.
    int linkDelayMs() const { return linkDelayMs_; }
    // Whether the scan waits for a port's opening to end.
    bool awaitingOpen() const { return scan_ != Scan::None; }

private:
    // Which part of the scan an opening belongs to: the first port that opens is greeted; once
    // a greeting went unanswered, the next. They end in different messages when none is left.
    enum class Scan { None, First, Next };

    void portOpenEnded(bool opened) override;
    void startLink();
    void scanPorts();
    // Opens the current port, or failing that the next ones; greets the first that opens, or
    // waits for one whose opening goes on.
    void openFromCurrent(Scan scan);
    void noPortLeft(Scan scan);
    void greet();

    void checkGreeting();
    void pollGreeting();
    void checkMainRead();
    void checkExtensionRead();
    void checkMainWrite();
    void checkExtensionWrite();
    void closeLink();

    // Called when an extension wait runs out: true while the reply is awaited a while longer.
    bool awaitLateExtensionReply(int timerId);
    void arm(LinkTimer timer);
    void armExtensionWait(LinkTimer timer);
    void setExtensionEnabled(bool enabled);
    void enter(State next);
    void finish(State next, bool succeeded);

    ConsoleState& console_;
    SerialPortInterface& port_;
    LinkTimers& timers_;
    LinkUi& ui_;

    State state_ = State::Idle;
    Scan scan_ = Scan::None;
    std::uint8_t writeMode_ = 0; // 0: started by the read button, 1: by the write button
    std::vector<int> foundPorts_;
    int lastPortIndex_ = -1;
    int currentPortIndex_ = 0;
    // Timers armed and not yet fired. A lost port, the disconnect button and the close forget
    // them, so that none of them acts afterwards; a timer fired twice acts once.
    std::set<int> pendingTimers_;
    // Set while a timer the current state does not wait for runs its check: the check keeps
    // all its effects, but the state follows only the sequence in progress.
    bool staleTimer_ = false;
    // Characters received when the extension block went out or was asked for, and since when
    // the late reply has been awaited (0: it is not late yet).
    std::size_t receivedAtExtensionRequest_ = 0;
    std::chrono::milliseconds lateExtensionSince_{0};
    bool lateExtension_ = false;
    std::chrono::milliseconds greetingSent_{0};
    std::size_t receivedAtGreeting_ = 0;
    int linkDelayMs_ = 0;
};

std::string_view stateName(LinkSequencer::State state);

} // namespace mivo
