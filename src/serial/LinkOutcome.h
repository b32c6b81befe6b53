#pragma once

#include "link/LinkFailure.h"
#include "link/LinkSequencer.h"
#include "link/Replies.h"

#include <string>
#include <string_view>

namespace mivo {

struct LinkResult {
    bool ok = false;
    // The sequencer's last message ("Device Not Found!....", the completion text) or, for a
    // failure without one, what went wrong; after a failure, followed by a line on each device
    // that exists but did not open (refused, busy).
    std::string message;
    // False when the processor did not handle the extension block.
    bool extension = true;
    // A write that failed after its main block went out; the message then says that the
    // processor may hold a mix of the old and new setting.
    bool partialWrite = false;
    // The failure of the port tried last, for a front-end that words it itself.
    LinkFailure failure;
};

// What a sequence that failed without a message of its own came to; `rx` is what had arrived.
inline std::string stalledMessage(LinkSequencer::State state, bool writing, std::string_view rx) {
    if (state == LinkSequencer::State::Stalled && isUnfinishedReadReply(rx)) {
        return "The processor's reply to the block read was incomplete when its wait ran out (" +
               std::to_string(rx.size()) +
               " characters had arrived): the line or the processor is too slow";
    }
    if (state == LinkSequencer::State::Stalled) {
        return "The processor's reply to the block read failed its test";
    }
    if (writing && state == LinkSequencer::State::Linked) {
        return "The processor did not confirm the main block write";
    }
    return "The link ended in state " + std::string(stateName(state));
}

} // namespace mivo
