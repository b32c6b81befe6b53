#pragma once

namespace mivo::cli {

// Keeps SIGINT and SIGTERM from cutting a whole write in half. Until raise() an interrupt stops
// the program at once, as always: nothing has reached the processor. From the first block on, the
// first interrupt is noted and the write goes on (it takes about a second); a second one stops at
// once, saying that the processor may hold a mix of the old and new setting. One at a time.
class WriteShield {
public:
    WriteShield();
    ~WriteShield();
    WriteShield(const WriteShield&) = delete;
    WriteShield& operator=(const WriteShield&) = delete;

    // The first block is on its way.
    void raise();
    // Back to the default handling; the exit status an interrupt noted meanwhile asks for
    // (128 + the signal), 0 when none came.
    int lower();
};

} // namespace mivo::cli
