#pragma once

#include "edit/FieldEditor.h"
#include "link/ConsoleState.h"
#include "link/LinkInterfaces.h"
#include "widgets/FocusSink.h"

#include <cstddef>
#include <functional>

class QWidget;

namespace mivo {

class ChangeMarks;
class FrameThrottle;

// What a page's controls share: the image they edit, the rules that edit it, the line they send
// on, the page's graph.
struct PageContext {
    PageContext(ConsoleState& state, FrameSink& frameSink, std::function<void()> redraw,
                ChangeMarks* changeMarks = nullptr)
        : console(state), sink(frameSink), redrawGraph(std::move(redraw)), marks(changeMarks) {}

    ConsoleState& console;
    FrameSink& sink;
    std::function<void()> redrawGraph;
    // The marks beside the value boxes; every control watches the byte its box shows.
    ChangeMarks* marks = nullptr;
    // Told of every edit once it is stored and sent: the view keeps its undo history with it.
    std::function<void(const EditOutcome&)> edited;
    // While a band point is dragged on the graph, its frames go out paced by this.
    FrameThrottle* throttle = nullptr;

    ParameterImage& image() const { return console.image; }
    FieldEditor editor() const { return FieldEditor(console.image); }
    // Sends an edit's frames while linked; nothing is sent or queued otherwise.
    void send(const EditOutcome& edit) const;
    // A value box showing the byte `offset` gives: marked while that byte differs from the
    // reference image.
    void watch(QWidget* box, std::function<std::size_t()> offset) const;
};

// Where a control's byte lives right now: effect-page fields follow the effect mode.
using OffsetFn = std::function<std::size_t()>;
inline OffsetFn fixedOffset(std::size_t offset) {
    return [offset] { return offset; };
}

// Numeric control ids are the object names that tests and the layout find controls by.
void setControlId(QWidget* widget, int id);

} // namespace mivo
