#pragma once

namespace mivo::cli {

// Said by a command that an interrupt let finish, when it has.
inline constexpr const char* kInterruptedAfterWrite =
    "mivo-cli: interrupted; the write was let finish first, and the processor holds the whole "
    "new setting\n";

// Keeps SIGINT and SIGTERM from cutting a write in half; every command that writes to a
// processor holds one. Until raise() an interrupt stops the program at once, as always: nothing
// has reached the processor. From the first block or frame on, the first interrupt is noted and
// the write goes on (it takes about a second); a second one stops at once, saying that the
// processor may hold a mix of the old and new setting. One at a time.
class WriteShield {
public:
    enum class Before {
        Stops,   // an interrupt before raise() ends the program at once
        IsNoted, // it is noted too: the command asks interrupted() and stops between steps
    };

    explicit WriteShield(Before before = Before::Stops);
    ~WriteShield();
    WriteShield(const WriteShield&) = delete;
    WriteShield& operator=(const WriteShield&) = delete;

    // The first block is on its way.
    void raise();
    // Whether an interrupt has come and been noted.
    static bool interrupted();
    // Back to the default handling; the exit status an interrupt noted meanwhile asks for
    // (128 + the signal), 0 when none came.
    int lower();
};

} // namespace mivo::cli
