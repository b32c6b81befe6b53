#pragma once

#include "serial/OpenProblem.h"

#include <string>
#include <string_view>

namespace mivo {

// What a window (or anything else that shows the link) hears from a LinkHost: the calls the
// connection sequencer makes of its user interface, and the driver's reports. Every call comes
// on the host's thread, as it happens; a host keeps its own account of them whether or not it
// has an observer. Each does nothing unless overridden.
class LinkObserver {
public:
    virtual ~LinkObserver() = default;

    // The sequencer's calls, as LinkUi describes them.
    virtual void setButtonEnabled(int /*id*/, bool /*enabled*/) {}
    // A modal box with caption linktext::kCaption; the sequencer carries on once it returns.
    virtual void showMessage(std::string_view /*text*/) {}
    virtual void refreshAllPages() {}
    virtual void refreshMicPage() {}
    virtual void sequenceEnded(bool /*succeeded*/) {}
    // A port across a network connected but did not answer the greeting in time; `noise` when
    // characters came all the while, none of them the reply.
    virtual void portSilent(int /*portNumber*/, bool /*noise*/) {}

    // The driver's reports, as SerialOwner describes them. A failure of the driver, composed
    // by composeErrorReport, shown under kSerialErrorCaption.
    virtual void serialError(const std::string& /*text*/) {}
    // The network connection of the open port ended; portLost follows. No driver failed.
    virtual void connectionDropped(const std::string& /*device*/, const std::string& report) {
        serialError(report);
    }
    // The open port went away; the sequencer has already dropped the link.
    virtual void portLost() {}
    // A device that exists did not open, during the opening that failed.
    virtual void openFailed(const OpenProblem& /*problem*/) {}
};

} // namespace mivo
