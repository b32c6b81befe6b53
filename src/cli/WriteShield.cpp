/*
 * Lets a write finish when SIGINT or SIGTERM arrives. The state is process-wide because a signal
 * handler is given no object: the shield sets the flags, the handler reads them and records the
 * signal in gNoted, and the command learns of it through interrupted() or lower().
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
std::atomic<bool> gNoteBefore{false}; // an interrupt before the first block is noted too
std::atomic<int> gNoted{0};           // the first signal that came while shielded
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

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
    const bool shielded = gShielded.load();
    if (!shielded && !gNoteBefore.load()) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    int none = 0;
    // Exchanging against 0 keeps the first signal: after a noted SIGINT, a SIGTERM fails here and
    // falls through to the exit.
    if (gNoted.compare_exchange_strong(none, signal)) {
        if (shielded && !gNoteBefore.load()) {
            say(kFinishing); // a command that notes interrupts earlier says what it does itself
        }
        return;
    }
    if (shielded) {
        say(kCut);
    }
    // _Exit runs no destructors or exit handlers, which could deadlock inside a signal handler.
    std::_Exit(128 + signal);
}

} // namespace

WriteShield::WriteShield(Before before) {
    gShielded = false;
    gNoteBefore = before == Before::IsNoted;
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

bool WriteShield::interrupted() {
    return gNoted.load() != 0;
}

int WriteShield::lower() {
    // The handlers go before the flags, so no interrupt is noted after the exchange below and then
    // lost. A noted SIGINT (2) gives 130; a repeated call gives 0.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    gShielded = false;
    gNoteBefore = false;
    const int noted = gNoted.exchange(0);
    return noted != 0 ? 128 + noted : 0;
}

} // namespace mivo::cli
