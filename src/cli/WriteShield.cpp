/*
 * Carries the shield's state in two atomics at file scope, since a signal handler cannot be given
 * an object; two shields at once would share them. The constructor clears both before installing
 * the handler, raise() switches the handler from stopping to noting, and lower() takes it out
 * again and returns what was noted.
 */
#include "cli/WriteShield.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace mivo::cli {
namespace {

std::atomic<bool> gShielded{false};
std::atomic<int> gNoted{0}; // the first signal that came while shielded

constexpr const char* kFinishing =
    "mivo-cli: the write has begun; it finishes first (about a second). Interrupt again to stop "
    "at once.\n";
constexpr const char* kCut = "mivo-cli: write interrupted: the processor may hold a mix of the "
                             "old and new setting: write again\n";

// Only what a signal handler may call.
void say(const char* text) {
#ifdef _WIN32
    (void)!_write(2, text, static_cast<unsigned>(std::strlen(text)));
#else
    (void)!::write(2, text, std::strlen(text));
#endif
}

extern "C" void onWriteInterrupt(int signal) {
    if (!gShielded.load()) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    int none = 0;
    // Only the first signal finds 0 and is stored; the next one fails the exchange and ends the
    // program, with status 130 for SIGINT (128 + 2).
    if (gNoted.compare_exchange_strong(none, signal)) {
        say(kFinishing);
        return;
    }
    say(kCut);
    std::_Exit(128 + signal);
}

} // namespace

WriteShield::WriteShield() {
    gShielded = false;
    gNoted = 0;
    std::signal(SIGINT, onWriteInterrupt);
    std::signal(SIGTERM, onWriteInterrupt);
}

WriteShield::~WriteShield() {
    lower();
}

void WriteShield::raise() {
    gShielded = true;
}

int WriteShield::lower() {
    // The handler goes first, so no signal can be noted after the note is read. Reading clears it,
    // so the destructor may call this again.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    gShielded = false;
    const int noted = gNoted.exchange(0);
    return noted != 0 ? 128 + noted : 0;
}

} // namespace mivo::cli
