#pragma once

class QWidget;

namespace mivo {

// The first ancestor that takes the keyboard focus: the view, above a page. A box hands the
// focus there on Enter or Escape so that its page commits.
QWidget* focusSinkOf(QWidget* widget);

} // namespace mivo
