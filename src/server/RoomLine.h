#pragma once

#include "model/ParameterImage.h"
#include "serial/LinkOutcome.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

// Where the server's hold on a room's line stands.
enum class LineState {
    Linking,     // the first read, or a retry, is under way
    Linked,      // read and kept linked: live frames go out
    Unreachable, // the processor did not answer or the line dropped; retried after a wait
    Paused,      // lent to an installer's own link; not tried until taken back
};

// "linked", "unreachable", "paused": the words of the API. A line being linked is not
// reachable yet.
std::string_view lineStateName(LineState state);

// One room's line as the venue server holds it: linked at start and kept linked by whoever
// implements it. Every completion is called once, from the event loop, never from inside the
// call that started it. One operation at a time: the caller queues them.
class RoomLine {
public:
    using Sent = std::function<void(bool ok)>;
    using Read = std::function<void(const LinkResult&)>;

    virtual ~RoomLine() = default;

    virtual LineState state() const = 0;
    // What the processor holds as far as the server knows: the last read or whole write, and
    // every live frame sent since. Nothing while not linked.
    virtual const std::optional<ParameterImage>& mirror() const = 0;
    // Whether the processor answered for its extension block at the last read.
    virtual bool extension() const = 0;

    // Live frames built from `builtFrom`, in order; `done(false)` when the line failed before
    // all of them went out (then any of them may be lost).
    virtual void sendLive(const std::vector<std::string>& frames, const ParameterImage& builtFrom,
                          Sent done) = 0;
    // Reads the processor again, staying linked; the mirror becomes what was read.
    virtual void reread(Read done) = 0;
    // Writes `image` whole, staying linked; the mirror becomes `image` once it is confirmed.
    virtual void writeWhole(const ParameterImage& image, Read done) = 0;

    // Lends the port to another link (an installer's, relayed): the server's link ends as a
    // goodbye ends it, and the line stays Paused, untried, until takeBack. `done(true)` once the
    // port is free; `done(false)` leaves the line as it was. A line that cannot be lent says
    // so at once.
    virtual void lend(Sent done) { done(false); }
    // Links again after a lend, with a read; the mirror becomes what was read.
    virtual void takeBack(Read done) { done(LinkResult{false, "not lent", true, false, {}}); }
    // The port the line is opened on, for whoever borrows it.
    virtual std::string device() const { return {}; }

    // Told of every change of state(), from the event loop.
    void setStateObserver(std::function<void()> observer) { observer_ = std::move(observer); }

protected:
    void stateChanged() {
        if (observer_) {
            observer_();
        }
    }

private:
    std::function<void()> observer_;
};

} // namespace mivo
