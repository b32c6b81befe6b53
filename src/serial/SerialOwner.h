#pragma once

#include "serial/OpenProblem.h"

#include "model/TranslationMark.h"
#include <cstdint>
#include <string>
#include <string_view>

namespace mivo {

class CSerialPort;

// Receives what the serial driver has to tell. Every call arrives on the thread that built the
// driver (the user-interface thread), as its event loop runs.
class SerialOwner {
public:
    SerialOwner() = default;
    SerialOwner(const SerialOwner&) = delete;
    SerialOwner& operator=(const SerialOwner&) = delete;
    // Detaches from the driver it was given to, before anything of the owner beyond this base
    // is gone: a byte or a report still queued then finds no owner instead of a dead one.
    virtual ~SerialOwner();
    // One received byte. The next is not handed over before this returns.
    virtual void serialChar(std::uint8_t byte, int portNumber) = 0;
    // A driver failure, composed by composeErrorReport; shown under the caption "Application
    // Error".
    virtual void serialError(const std::string& text) = 0;
    // The network connection of the open port ended: closed by the bridge or the device server,
    // or broken on the way. `report` as serialError has it; portLost follows. No serial driver
    // failed: an owner that tells the user says so in its own words.
    virtual void connectionDropped(const std::string& device, const std::string& report) {
        (void)device;
        serialError(report);
    }
    // The open port went away (cable pulled, peer gone). The driver has already stopped
    // monitoring and closed it.
    virtual void portLost() = 0;
    // A device that exists did not open, for a reason the user can act on. Called during the
    // failing OpenPort, or just before the open listener hears that an opening which went on
    // failed, so that the owner can explain it once the link's own message is out.
    virtual void openFailed(const OpenProblem& /*problem*/) {}

private:
    friend class CSerialPort;
    CSerialPort* driver_ = nullptr; // the driver whose owner this is, if any
};

// Caption under which the owner shows serialError texts.
inline constexpr const char* kSerialErrorCaption =
    MIVO_TRANSLATE_NOOP("mivo::CoreText", "Application Error");

// "WARNING:  <operation> Failed with the following error: \n<system text>\nPort: <n>\n"
std::string composeErrorReport(std::string_view operation, std::string_view systemText,
                               int portNumber);
// The system text of a report composeErrorReport made; any other text as it stands.
std::string errorReportText(std::string_view report);

} // namespace mivo
