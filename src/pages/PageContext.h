#pragma once

#include "edit/FieldEditor.h"
#include "link/ConsoleState.h"
#include "link/LinkInterfaces.h"
#include "widgets/FocusSink.h"

#include <cstddef>
#include <functional>

class QWidget;

namespace mivo {

// What a page's controls share: the image they edit, the rules that edit it, the line they send
// on, the page's graph.
struct PageContext {
    ConsoleState& console;
    FrameSink& sink;
    std::function<void()> redrawGraph;

    ParameterImage& image() const { return console.image; }
    FieldEditor editor() const { return FieldEditor(console.image); }
    // Sends an edit's frames while linked; nothing is sent or queued otherwise.
    void send(const EditOutcome& edit) const;
};

// Where a control's byte lives right now: effect-page fields follow the effect mode.
using OffsetFn = std::function<std::size_t()>;
inline OffsetFn fixedOffset(std::size_t offset) {
    return [offset] { return offset; };
}

// Numeric control ids are the object names that tests and the layout find controls by.
void setControlId(QWidget* widget, int id);

} // namespace mivo
