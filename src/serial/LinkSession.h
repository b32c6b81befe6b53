#pragma once

#include "link/FrameLog.h"
#include "link/LinkSequencer.h"
#include "serial/LinkHost.h"
#include "serial/LinkOutcome.h"
#include "serial/PortDirectory.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

// One whole link that blocks its caller: finds the processor, greets it, reads or writes the
// whole parameter image, says goodbye and closes. A LinkHost runs it in a local event loop on
// the calling thread, which must be the thread of the running QCoreApplication (one is made for
// the call when there is none).
class LinkSession final {
public:
    // A sequence that has not ended by then has failed; the protocol's own waits add up to
    // a little over two seconds.
    static constexpr std::chrono::milliseconds kDefaultLimit = LinkHost::kDefaultLimit;

    // With a log, every frame sent and every reply assembled goes into it.
    explicit LinkSession(PortDirectory directory, std::chrono::milliseconds limit = kDefaultLimit,
                         FrameLog* log = nullptr);
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    // On the processor at `device` alone. `image` changes only after a complete read.
    static LinkResult read(const std::string& device, ParameterImage& image,
                           FrameLog* log = nullptr);
    // `firstBlockSent` hears when the main block has been handed to the port: from then on the
    // processor holds part of the new setting until the write ends.
    static LinkResult write(const std::string& device, const ParameterImage& image,
                            FrameLog* log = nullptr, std::function<void()> firstBlockSent = {});

    // On the first port of the directory whose processor answers.
    LinkResult read(ParameterImage& image);
    LinkResult write(const ParameterImage& image, std::function<void()> firstBlockSent = {});

    // A read that leaves the processor linked, for live frames; again while linked it reads the
    // processor once more. Without success the link is ended as after `read`. The caller keeps
    // a QCoreApplication from here to `endLink`.
    LinkResult readLinked(ParameterImage& image);
    // Hands one live frame to the linked port and waits until the driver has sent it, so that
    // the next frame does not replace it. False when it could not go out.
    bool sendLive(std::string_view frame);
    // Says goodbye to a linked processor and closes the port. False when the goodbye did not
    // end or the link was lost before it had.
    bool endLink();
    // Whether the driver lost the port during the last run or since (a live frame's link that
    // dropped): nothing sent since the last reply may have arrived.
    bool lost() const { return host_.lost(); }

    // Driver error texts of the last run, in order.
    const std::vector<std::string>& serialErrors() const { return host_.serialErrors(); }
    LinkSequencer::State state() const { return host_.sequencer().state(); }
    const std::vector<std::string>& messages() const { return host_.messages(); }

private:
    // Starts one link of the host and runs the event loop until it has ended.
    LinkResult run(const std::function<bool(LinkHost::Done)>& start);
    // Runs the event loop from a successful `start` until the quit it was given is called;
    // false when it did not start.
    bool runLoop(const std::function<bool(const std::function<void()>&)>& start);

    LinkHost host_;
};

} // namespace mivo
