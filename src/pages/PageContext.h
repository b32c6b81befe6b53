#pragma once

#include "link/ConsoleState.h"
#include "link/LinkInterfaces.h"
#include "widgets/FocusSink.h"

#include <cstddef>
#include <functional>

class QWidget;

namespace mivo {

// What a page's controls share: the image they edit, the line they send on, the page's graph.
struct PageContext {
    ConsoleState& console;
    FrameSink& sink;
    std::function<void()> redrawGraph;

    ParameterImage& image() const { return console.image; }
    // Sends the live frame of the byte at `offset`, built from the image, while linked; nothing
    // is sent or queued otherwise.
    void LiveSend(std::size_t offset) const;
    // Sends a frame that is not a field's own (the fixed commands), while linked.
    void sendFrame(std::string_view frame) const;
};

// Where a control's byte lives right now: effect-page fields follow the effect mode.
using OffsetFn = std::function<std::size_t()>;
inline OffsetFn fixedOffset(std::size_t offset) {
    return [offset] { return offset; };
}

// Numeric control ids are the object names that tests and the layout find controls by.
void setControlId(QWidget* widget, int id);

} // namespace mivo
