#pragma once

#include "link/Replies.h"
#include "model/ParameterImage.h"

namespace mivo {

// What the console shares between the view, the pages and the link: one per application,
// handed around by reference so that every test builds its own.
struct ConsoleState {
    ParameterImage image;
    // Set only by the connection sequencer; every sender of a live frame tests it first.
    bool linkReady = false;
    // Whether the microphone tone bands (the extension block) may be edited.
    bool extensionEnabled = true;
    RxLine rxLine;
};

} // namespace mivo
