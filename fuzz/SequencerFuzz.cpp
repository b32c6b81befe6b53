// The connection sequencer driven by random events: button presses (while enabled, as the view
// allows), timers firing in any order, replies and garbage arriving, the port going away.
#include "FuzzInput.h"

#include "link/CommandFrame.h"
#include "link/fakes/LinkFakes.h"

#include <string>

namespace {

using namespace mivo;

// An input byte modulo the table's size picks the timer: 8 gives index 2, kWriteMain.
constexpr int kTimerIds[] = {linktimer::kGreeting.id,      linktimer::kReadMain.id,
                             linktimer::kWriteMain.id,     linktimer::kWriteExtension.id,
                             linktimer::kReadExtension.id, linktimer::kDisconnect.id};

// Builds a well-formed reply whether or not the sequencer is waiting for it: 9 gives the main
// write reply, 11 the bare ending of the default case.
std::string reply(std::uint8_t which, const ParameterImage& image) {
    switch (which % 6) {
    case 0:
        return std::string(frame::kHelloReply);
    case 1:
        return mainReadReply(image);
    case 2:
        return extensionReadReply(image);
    case 3:
        return std::string(frame::kMainWriteReply);
    case 4:
        return std::string(frame::kExtensionWriteReply);
    default:
        return ")\r";
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    ConsoleState console;
    console.image.ResetToDefaults();
    fakes::FakePort port;
    port.existing = {1, 2, 3};
    // Port 2 exists but is not openable, so the two lists disagree on purpose of the test: a port
    // that is present can still refuse.
    port.openable = {1, 3};
    fakes::FakeTimers timers;
    fakes::FakeUi ui{console};
    LinkSequencer seq{console, port, timers, ui};
    ParameterImage device;
    device.ResetToDefaults();

    // Each pass takes at least one byte, so the loop ends. An argument missing at the end reads as
    // zero: a last byte of 3 fires kTimerIds[0].
    while (!in.empty()) {
        const std::uint8_t event = in.byte();
        switch (event % 9) {
        case 0:
            if (ui.enabled[button::kRead]) {
                seq.readButton();
            }
            break;
        case 1:
            if (ui.enabled[button::kWrite]) {
                seq.writeButton();
            }
            break;
        case 2:
            if (ui.enabled[button::kDisconnect]) {
                seq.disconnectButton();
            }
            break;
        case 3:
        case 4: {
            // Nothing here asks whether the timer was started, so the sequencer also meets
            // timeouts it did not expect.
            const int id = kTimerIds[in.byte() % std::size(kTimerIds)];
            timers.elapse(id);
            seq.timerFired(id);
        } break;
        case 5:
            // Goes straight into the receive line without a call to the sequencer. `device` is
            // never changed, so read replies carry the defaults each time.
            console.rxLine.feed(reply(in.byte(), device));
            break;
        case 6:
            // The next byte modulo 65 is the length, cut to what is left: 200 asks for 5 bytes.
            console.rxLine.feed(in.text(64));
            break;
        case 7:
            seq.portLost();
            MIVO_FUZZ_CHECK(!console.linkReady);
            break;
        default:
            // The loop goes on afterwards, so later events reach a sequencer whose view is already
            // gone.
            seq.viewDestroyed();
            break;
        }
        // Checked after each event; Idle with linkReady set passes as long as a port is still
        // open.
        const auto state = seq.state();
        // A link at rest in Idle never claims to be linked.
        MIVO_FUZZ_CHECK(
            !(state == LinkSequencer::State::Idle && console.linkReady && port.openPort == 0));
    }
    return 0;
}
