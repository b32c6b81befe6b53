#include "cli/Cli.h"
#include "presets/NativeFile.h"

#include <iostream>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <string>

namespace {

// Messages and names go out as UTF-8; the console shows them as such while we run.
struct Utf8Console {
    UINT previous = ::GetConsoleOutputCP();
    Utf8Console() { ::SetConsoleOutputCP(CP_UTF8); }
    ~Utf8Console() { ::SetConsoleOutputCP(previous); }
};

} // namespace

int main(int argc, char** argv) {
    const Utf8Console console;
    const auto words = mivo::native::utf8Arguments(argc, argv);
    // "-o -" puts a preset or a PNG on stdout: its bytes must pass unchanged.
    if (std::find(words.begin(), words.end(), std::string("-")) != words.end()) {
        _setmode(_fileno(stdout), _O_BINARY);
    }
    return mivo::cli::runCli(words, std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
    return mivo::cli::runCli(mivo::native::utf8Arguments(argc, argv), std::cout, std::cerr);
}
#endif
