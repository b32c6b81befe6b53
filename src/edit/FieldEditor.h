#pragma once

#include "link/ConsoleState.h"
#include "link/LinkInterfaces.h"
#include "model/ParameterImage.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

// What one edit did: the byte it changed, the bytes the rules changed with it, and the live
// frames that carry it to the processor, in the order they go out.
struct EditOutcome {
    bool accepted = false;
    std::string refusal; // why nothing changed, when refused
    std::size_t offset = 0;
    std::vector<std::size_t> tied; // the main level a lowered maximum pulled, a group-link twin
    std::vector<std::string> frames;

    bool changed(std::size_t at) const;
};

// The rules that decide a byte's new value, for the pages and for scripts alike: bounds, the
// main level under its maximum, the microphone group-link twins, the effect-mode record, and
// the frame an edit sends. Every operation stores into the image before it builds its frames,
// so a frame always carries what the image holds.
class FieldEditor {
public:
    explicit FieldEditor(ParameterImage& image) : image_(image) {}

    // One press of a byte's arrows: delta < 0 is up. Acts at a bound too (the frame goes again).
    EditOutcome step(std::size_t offset, int delta);
    // A fader or gain slider at a new value. The main level may reach its maximum, not pass it:
    // refused then, with nothing stored.
    EditOutcome moveTo(std::size_t offset, int value);
    // The type button of the band whose type byte is at `offset`.
    EditOutcome cycleType(std::size_t offset);
    // A frequency box losing the focus: the typed text, or none when the box still shows what it
    // last wrote (the stored index stays, brought into 1..121).
    EditOutcome commitFrequency(std::size_t offset, std::optional<std::string_view> typed);
    // The mode button: 0 and 1 swap; any other code (from a file) stays and sends nothing.
    EditOutcome toggleFullFunction();

    // A script's change to a code: refused, with the reason and nothing changed, where no page
    // could make it; otherwise stored with the page's ties and frames.
    EditOutcome set(std::size_t offset, int value);

private:
    // Stores `value` and applies the ties; `lowered` says whether a maximum level was lowered.
    EditOutcome store(std::size_t offset, int value, bool lowered);
    std::string refusal(std::size_t offset, int value) const;
    std::string scriptRefusal(std::size_t offset, int value) const;

    ParameterImage& image_;
};

// Sends an edit's frames while the console is linked; nothing is sent or queued otherwise.
void sendWhileLinked(const ConsoleState& console, FrameSink& sink, const EditOutcome& edit);

// Why no page could store `value` in the byte at `offset`, whatever the image holds: a byte no
// page edits live, a code outside what its control keeps. Empty when a page could; the image
// may still refuse it (`FieldEditor::set`).
std::string fieldRefusal(std::size_t offset, int value);

} // namespace mivo
