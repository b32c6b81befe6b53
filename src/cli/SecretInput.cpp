/*
 * Reads secrets from a terminal without showing them, or as a single line when standard input is a
 * pipe or file. Both readers first ask which of the two it is; on a terminal they hold a NoEcho
 * for the rest of the call, so the echo comes back on every return. What they return belongs to
 * the caller, who can wipe it with forgetSecret.
 */
#include "cli/SecretInput.h"

#include <sodium.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace mivo::cli {
namespace {

// Looks at the process's standard input, not at the stream the readers are given, so that stream
// has to be standard input for the answer to fit.
bool standardInputIsTerminal() {
#ifdef _WIN32
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
    return ::isatty(STDIN_FILENO) != 0;
#endif
}

// Turns the terminal's echo off for as long as it lives.
class NoEcho {
public:
    // Saves the terminal's mode before changing it, because the destructor puts back exactly that.
    // ok_ stays false if either step fails, and then nothing is restored.
    NoEcho() {
#ifdef _WIN32
        handle_ = GetStdHandle(STD_INPUT_HANDLE);
        ok_ = GetConsoleMode(handle_, &saved_) != 0 &&
              SetConsoleMode(handle_, saved_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
#else
        ok_ = ::tcgetattr(STDIN_FILENO, &saved_) == 0;
        if (ok_) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // TCSAFLUSH also drops input typed but not yet read, so keys pressed before the prompt
            // do not become part of the secret.
            ok_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
#endif
    }
    ~NoEcho() {
        if (ok_) {
#ifdef _WIN32
            SetConsoleMode(handle_, saved_);
#else
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
#endif
        }
    }
    // A copy would restore the terminal a second time, perhaps while another still needs the echo
    // off.
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;
    bool ok() const {
        return ok_;
    }

private:
    bool ok_ = false;
#ifdef _WIN32
    HANDLE handle_ = nullptr;
    DWORD saved_ = 0;
#else
    termios saved_{};
#endif
};

std::optional<std::string> readLine(std::istream& in) {
    std::string line;
    // Fails only when there is nothing left to read: an empty line gives an empty string, and a
    // last line without a newline still counts.
    if (!std::getline(in, line)) {
        return std::nullopt;
    }
    // Input with Windows line ends leaves a '\r' that would otherwise become part of the secret.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

} // namespace

void forgetSecret(std::string& secret) {
    if (!secret.empty()) {
        // Unlike a plain memset, sodium_memzero is not optimised away. It must run before clear,
        // which sets the size to 0.
        sodium_memzero(secret.data(), secret.size());
    }
    secret.clear();
}

std::optional<std::string> readSecret(std::istream& in, std::ostream& err,
                                      const std::string& prompt, std::string& problem) {
    if (!standardInputIsTerminal()) {
        auto line = readLine(in);
        if (!line) {
            problem = "nothing on standard input";
        }
        return line;
    }
    NoEcho quiet;
    if (!quiet.ok()) {
        problem = "the terminal's echo could not be turned off, so nothing is asked for";
        return std::nullopt;
    }
    err << prompt << ": " << std::flush;
    auto line = readLine(in);
    // The user's Enter was not echoed, so the line is ended here.
    err << '\n';
    if (!line) {
        problem = "nothing was given";
    }
    return line;
}

std::optional<std::string> readNewSecret(std::istream& in, std::ostream& err,
                                         const std::string& word, std::string& problem) {
    if (!standardInputIsTerminal()) {
        auto line = readLine(in);
        if (!line) {
            problem = "no " + word + " on standard input";
        }
        return line;
    }
    NoEcho quiet;
    if (!quiet.ok()) {
        problem =
            "the terminal's echo could not be turned off, so the " + word + " is not asked for";
        return std::nullopt;
    }
    err << "New " << word << ": " << std::flush;
    auto first = readLine(in);
    err << "\nThe same " << word << " again: " << std::flush;
    auto second = readLine(in);
    err << '\n';
    if (!first || !second) {
        problem = "no " + word + " was given";
    } else if (*first != *second) {
        problem = "the two entries differ";
    }
    // `problem` doubles as the failure mark and is not cleared here, so it must be empty on entry.
    // Both entries are wiped on failure; on success only the second is, and the first goes to the
    // caller.
    if (!problem.empty()) {
        if (first) {
            forgetSecret(*first);
        }
        if (second) {
            forgetSecret(*second);
        }
        return std::nullopt;
    }
    forgetSecret(*second);
    return first;
}

} // namespace mivo::cli
