#pragma once

// The core has no Qt, yet the window translates the fixed texts the core hands it. This marks
// such a text where it is defined: lupdate collects it (as QT_TRANSLATE_NOOP) in the given
// context, and the program gets the text as it is. The window translates core texts in the
// context "mivo::CoreText".
#define MIVO_TRANSLATE_NOOP(context, text) text
