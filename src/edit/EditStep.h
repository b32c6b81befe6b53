#pragma once

#include "edit/FieldEditor.h"
#include "model/ParameterImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mivo {

// One byte an undoable step changed.
struct ByteChange {
    std::size_t offset = 0;
    std::uint8_t before = 0;
    std::uint8_t after = 0;
};

// What one undoable step did to the image, and which frames carry it to the processor in either
// direction. Undo and redo store the bytes and build the frames from the image, as an edit does,
// so the processor ends up holding what the console holds.
class EditStep {
public:
    enum class Sends : std::uint8_t {
        AsEdited, // a page edit: the frames the edit sent, and on undo the ties too
        Nothing,  // a preset loaded into the console: nothing goes out
        AllLive,  // values taken over at once: every byte a page could send
    };

    // The difference between two images. `control` is the byte the edit was made on (its frame
    // goes first); `edit` the outcome the rules gave, to learn which frames it sent.
    static EditStep fromEdit(const ParameterImage& before, const ParameterImage& after,
                             const EditOutcome& edit);
    static EditStep between(const ParameterImage& before, const ParameterImage& after, Sends sends);

    bool empty() const { return changes_.empty(); }
    std::size_t control() const { return control_; }
    Sends sends() const { return sends_; }
    const std::vector<ByteChange>& changes() const { return changes_; }

    // Takes a later step of the same control into this one: the bytes end as the later step
    // left them, and start as this one found them.
    void absorb(const EditStep& later);

    // Store the bytes and build the frames the change sends while linked.
    EditOutcome undo(ParameterImage& image) const;
    EditOutcome redo(ParameterImage& image) const;

private:
    EditOutcome apply(ParameterImage& image, bool forward) const;

    std::size_t control_ = 0;
    Sends sends_ = Sends::Nothing;
    std::vector<ByteChange> changes_;    // in offset order
    std::vector<std::size_t> sentBytes_; // AsEdited: the bytes whose frames the edit sent
};

// The frames that carry `offsets` to the processor, in the order given, each frame once. Bytes no
// page sends live are skipped, and so are effect record bytes of a mode other than the current
// one: the processor applies effect frames to the record of its current mode.
std::vector<std::string> liveFramesFor(const ParameterImage& image,
                                       const std::vector<std::size_t>& offsets);

} // namespace mivo
