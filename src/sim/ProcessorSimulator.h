#pragma once

#include "model/ParameterImage.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

// Ways the simulated processor misbehaves, for the tests of the console's link.
struct SimulatorFaults {
    bool silent = false;      // answers nothing (it still applies what it receives)
    bool noExtension = false; // neither answers nor stores "q1" and "p1": an older processor
    bool wrongLength = false; // announces 375 hex characters in its main block reply
    bool shortBlock = false;  // announces 376 but sends its main block one hex digit short
    bool extraChar = false;   // sends a carriage return after every reply
    // Leaves the line when a main block write arrives, storing none of it: a cable pulled in
    // the middle of a write.
    bool dropOnWrite = false;
    std::chrono::milliseconds delay{0}; // replies leave this much later (the transport waits)
    // Replies leave one character at a time, this far apart: a line far slower than 38400 baud.
    std::chrono::milliseconds byteGap{0};
};

// The processor's protocol side, without any line: bytes in, replies out. It keeps its own
// 204-byte image and applies the console's frames to it through the field table.
class ProcessorSimulator {
public:
    using Log = std::function<void(std::string_view)>;
    using ImageChanged = std::function<void(const ParameterImage&)>;

    // The longest frame the console sends is 384 characters; anything longer is line noise.
    static constexpr std::size_t kMaxFrameLength = 512;
    // How many of the latest frames `recentFrames` keeps.
    static constexpr std::size_t kRecentFrames = 256;

    // Starts with the start-up defaults.
    explicit ProcessorSimulator(SimulatorFaults faults = {});

    const SimulatorFaults& faults() const { return faults_; }
    const ParameterImage& image() const { return image_; }
    void setImage(const ParameterImage& image) { image_ = image; }
    void setLog(Log log) { log_ = std::move(log); }
    // Called after every frame that stored something.
    void setImageChanged(ImageChanged changed) { changed_ = std::move(changed); }

    // Takes bytes as they come off the line, in any split; returns the replies due, in order.
    std::vector<std::string> receive(std::string_view bytes);

    // The latest well-formed frames received, oldest first.
    const std::deque<std::string>& recentFrames() const { return recent_; }
    // Gone from the line (dropOnWrite): hears and answers nothing more.
    bool dropped() const { return dropped_; }

private:
    // The reply to one complete frame "(" .. ")", empty when none is due.
    std::string handle(std::string_view frame);
    bool applyLive(std::string_view frame);
    bool applyOneByte(std::string_view frame);
    bool applyBand(std::string_view frame);
    bool storeBlock(std::string_view frame, std::string_view prefix, std::size_t offset,
                    std::size_t count);
    void setByte(std::size_t offset, std::uint8_t value);
    std::string reply(std::string text) const;
    void log(std::string_view what, std::string_view text) const;
    void changed() const;

    SimulatorFaults faults_;
    ParameterImage image_;
    Log log_;
    ImageChanged changed_;
    std::string partial_;
    bool inFrame_ = false;
    bool dropped_ = false;
    std::deque<std::string> recent_;
};

} // namespace mivo
