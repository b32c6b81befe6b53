#pragma once

class QWidget;

namespace mivo {

// The mouse wheel changes `control` only while it has the keyboard focus; otherwise the wheel
// goes to the scroll area around it, so that scrolling a page over a fader leaves the fader (and
// the processor behind it) alone.
void takeWheelOnlyWithFocus(QWidget* control);

} // namespace mivo
