#pragma once

#include "link/ForwardingPort.h"
#include "model/ParameterImage.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace mivo {

// What the processor holds as far as the console knows: the image last read from it or
// written to it whole, and every live frame handed to the line since. A byte no live frame
// carries (a hidden twin, a record of another effect mode, a bulk-only byte) keeps what the
// processor had, whatever the console holds: only a whole write brings it over.
class DeviceMirror {
public:
    // After a read or a whole write: the processor holds `image`.
    void reset(const ParameterImage& image) { image_ = image; }
    // The link ended, or a transfer left the processor's setting unknown.
    void forget() { image_.reset(); }
    const std::optional<ParameterImage>& image() const { return image_; }

    // A frame built from `console` went to the processor. Frames that carry no field (the
    // bulk blocks, the greeting) change nothing.
    void frameSent(std::string_view frame, const ParameterImage& console);

private:
    std::optional<ParameterImage> image_;
};

// Whether a live frame can carry the byte at `offset` from `image` to the processor: false for
// a byte no page sends, and for a record of an effect mode other than the current one (the
// processor applies effect frames to the record of its current mode).
bool sentLive(const ParameterImage& image, std::size_t offset);

// A port that tells a mirror of every frame handed to it, as built from `console`.
class MirroringPort final : public ForwardingPort {
public:
    MirroringPort(SerialPortInterface& port, const ParameterImage& console, DeviceMirror& mirror)
        : ForwardingPort(port), console_(console), mirror_(mirror) {}

    void Write(std::string_view frame) override {
        ForwardingPort::Write(frame);
        mirror_.frameSent(frame, console_);
    }

private:
    const ParameterImage& console_;
    DeviceMirror& mirror_;
};

} // namespace mivo
