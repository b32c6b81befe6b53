/*
 * Records an edit as byte changes and replays it in either direction. fromEdit() and between()
 * compare two images; absorb() merges a later step into an earlier one. Undo and redo share
 * apply(), which stores the bytes first and then has liveFramesFor() build frames from the updated
 * image, so the frames carry the restored values.
 */
#include "edit/EditStep.h"

#include "edit/DeviceMirror.h"
#include "edit/EditRules.h"
#include "edit/ImageDifference.h"
#include "link/CommandFrame.h"

#include <algorithm>

namespace mivo {
namespace {

std::vector<ByteChange> differences(const ParameterImage& before, const ParameterImage& after) {
    std::vector<ByteChange> out;
    for (const std::size_t i : differingFields(before, after)) {
        out.push_back({i, before[i], after[i]});
    }
    return out;
}

void addOnce(std::vector<std::size_t>& list, std::size_t offset) {
    if (std::find(list.begin(), list.end(), offset) == list.end()) {
        list.push_back(offset);
    }
}

} // namespace

std::vector<std::string> liveFramesFor(const ParameterImage& image,
                                       const std::vector<std::size_t>& offsets) {
    std::vector<std::string> frames;
    for (const std::size_t at : offsets) {
        if (!sentLive(image, at)) {
            continue;
        }
        // A byte without a live frame is skipped, and when two offsets yield the same frame it
        // goes out once, at the place of the first.
        auto frame = liveFrame(image, at);
        if (frame && std::find(frames.begin(), frames.end(), *frame) == frames.end()) {
            frames.push_back(std::move(*frame));
        }
    }
    return frames;
}

EditStep EditStep::fromEdit(const ParameterImage& before, const ParameterImage& after,
                            const EditOutcome& edit) {
    EditStep step;
    step.control_ = edit.offset;
    step.sends_ = Sends::AsEdited;
    step.changes_ = differences(before, after);
    // Which of the edit's bytes its frames carried: a lowered maximum may send only its own.
    std::vector<std::size_t> candidates{edit.offset};
    // The edited byte stands first, so it is the one recorded when a tied byte would give the same
    // frame.
    candidates.insert(candidates.end(), edit.tied.begin(), edit.tied.end());
    for (const std::string& frame : edit.frames) {
        for (const std::size_t at : candidates) {
            if (liveFrame(after, at) == frame) {
                addOnce(step.sentBytes_, at);
                break;
            }
        }
    }
    return step;
}

EditStep EditStep::between(const ParameterImage& before, const ParameterImage& after, Sends sends) {
    EditStep step;
    step.sends_ = sends;
    step.changes_ = differences(before, after);
    // An empty step reports control 0, which is also a valid offset; empty() tells the two apart.
    step.control_ = step.changes_.empty() ? 0 : step.changes_.front().offset;
    return step;
}

void EditStep::absorb(const EditStep& later) {
    for (const ByteChange& c : later.changes_) {
        auto it = std::find_if(changes_.begin(), changes_.end(),
                               [&](const ByteChange& own) { return own.offset == c.offset; });
        if (it == changes_.end()) {
            changes_.push_back(c);
        } else {
            // The earlier `before` stays: 10 to 12 followed by 12 to 15 becomes 10 to 15. If the
            // later step returns to 10, the entry ends as 10 to 10 and is erased below.
            it->after = c.after;
        }
    }
    std::erase_if(changes_, [](const ByteChange& c) { return c.before == c.after; });
    // Appended changes may lie at lower offsets than the existing ones, so the offset order is
    // restored here.
    std::sort(changes_.begin(), changes_.end(),
              [](const ByteChange& a, const ByteChange& b) { return a.offset < b.offset; });
    for (const std::size_t at : later.sentBytes_) {
        addOnce(sentBytes_, at);
    }
}

EditOutcome EditStep::undo(ParameterImage& image) const {
    return apply(image, false);
}

EditOutcome EditStep::redo(ParameterImage& image) const {
    return apply(image, true);
}

EditOutcome EditStep::apply(ParameterImage& image, bool forward) const {
    EditOutcome out;
    out.accepted = true;
    out.offset = control_;
    for (const ByteChange& c : changes_) {
        // Every byte is stored before a frame is built. sentLive() checks the image's effect mode,
        // so a restored mode must already be in place when record bytes are filtered.
        image.set(c.offset, forward ? c.after : c.before);
        if (c.offset != control_) {
            out.tied.push_back(c.offset);
        }
    }
    std::vector<std::size_t> toSend;
    switch (sends_) {
    case Sends::Nothing:
        break;
    case Sends::AllLive:
        // The effect mode goes first, so that the records it selects follow it.
        for (const ByteChange& c : changes_) {
            toSend.push_back(c.offset);
        }
        break;
    case Sends::AsEdited:
        // A redo repeats just the bytes whose frames the edit sent; a main level pulled down by
        // its maximum follows on the processor by itself.
        toSend = sentBytes_;
        if (!forward) {
            // A maximum raised back does not raise the main level the processor pulled down with
            // it: every changed byte a page sends goes back.
            for (const ByteChange& c : changes_) {
                addOnce(toSend, c.offset);
            }
        }
        break;
    }
    out.frames = liveFramesFor(image, toSend);
    return out;
}

} // namespace mivo
