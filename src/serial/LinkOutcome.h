#pragma once

#include "link/LinkSequencer.h"

#include <string>

namespace mivo {

struct LinkResult {
    bool ok = false;
    // The sequencer's last message ("Device Not Found!....", the completion text) or, for a
    // failure without one, what went wrong; after a failure, followed by a line on each device
    // that exists but did not open (refused, busy).
    std::string message;
    // False when the processor did not handle the extension block.
    bool extension = true;
};

// What a sequence that failed without a message of its own came to.
inline std::string stalledMessage(LinkSequencer::State state, bool writing) {
    if (state == LinkSequencer::State::Stalled) {
        return "The processor's reply to the block read failed its test";
    }
    if (writing && state == LinkSequencer::State::Linked) {
        return "The processor did not confirm the main block write";
    }
    return "The link ended in state " + std::string(stateName(state));
}

} // namespace mivo
