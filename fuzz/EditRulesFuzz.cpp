// The edit rules on any image (a file may hold anything) with any sequence of edits.
#include "FuzzInput.h"

#include "edit/FieldEditor.h"
#include "model/FieldTable.h"
#include "model/ValueScales.h"

// Fills a whole image from the input and reads edits from what is left, each from a field byte, a
// value byte and an operation byte, with more for a typed frequency. The field byte is reduced to
// a row of the field table, so the offset is one the table knows. An operation whose condition
// does not hold is skipped and leaves a default outcome, which goes through the same closing
// checks as the others.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mivo;
    fuzz::FuzzInput in(data, size);
    ParameterImage image;
    for (std::size_t i = 0; i < layout::kImageSize; ++i) {
        image.set(i, in.byte());
    }
    FieldEditor editor(image);
    const auto& table = FieldTable();
    // An input no longer than the image makes no edit. One that ends after a field byte reads
    // value 0 and operation 0, a step of +1.
    while (!in.empty()) {
        const std::size_t offset = table[in.byte() % table.size()].offset;
        const std::uint8_t value = in.byte();
        EditOutcome out;
        switch (in.byte() % 6) {
        case 0:
            out = editor.step(offset, (value & 1) != 0 ? -1 : 1);
            break;
        case 1:
            // moveTo gets only values the field does not refuse, while set below takes any value
            // and decides for itself.
            if (fieldRefusal(offset, value).empty()) {
                out = editor.moveTo(offset, value);
            }
            break;
        case 2:
            out = editor.set(offset, value);
            if (out.accepted) {
                MIVO_FUZZ_CHECK(image[offset] == value);
            }
            break;
        case 3:
            if (fieldAt(offset).frame == FrameKind::Band && offset == fieldAt(offset).bandStart) {
                out = editor.cycleType(offset);
            }
            break;
        case 4:
            if (fieldAt(offset).text == TextKind::BandFreq) {
                out = editor.commitFrequency(offset, in.text(12));
                // Checked whether or not the text was accepted: the stored byte may have been out
                // of range before, and must not be afterwards.
                MIVO_FUZZ_CHECK(image[offset] >= kMinFrequencyIndex &&
                                image[offset] <= kMaxFrequencyIndex);
            }
            break;
        default:
            out = editor.toggleFullFunction();
            break;
        }
        MIVO_FUZZ_CHECK(out.accepted || out.frames.empty());
        for (const std::string& frame : out.frames) {
            MIVO_FUZZ_CHECK(frame.size() >= 6 && frame.size() <= 23);
            MIVO_FUZZ_CHECK(frame.front() == '(' && frame.back() == ')');
        }
        // A main level pulled by its maximum goes out in a frame of its own, after it.
        for (const std::size_t tied : out.tied) {
            if (tied == layout::kMicMainLevel || tied == layout::kMusMainLevel) {
                MIVO_FUZZ_CHECK(out.frames.size() == 2 && image[tied] <= image[offset]);
            }
        }
    }
    return 0;
}
