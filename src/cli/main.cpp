#include "cli/Cli.h"

#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>

namespace {

// The words as UTF-8, like a POSIX terminal's: Windows hands `argv` over in the ANSI code
// page, which loses every character of a file name outside it.
std::vector<std::string> utf8Words(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) {
        return {argv + 1, argv + argc};
    }
    std::vector<std::string> words;
    for (int i = 1; i < count; ++i) {
        const int size =
            ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string word(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, word.data(), size, nullptr, nullptr);
        word.resize(word.size() - 1); // the terminating null
        words.push_back(std::move(word));
    }
    ::LocalFree(wide);
    return words;
}

// Messages and names go out as UTF-8; the console shows them as such while we run.
struct Utf8Console {
    UINT previous = ::GetConsoleOutputCP();
    Utf8Console() { ::SetConsoleOutputCP(CP_UTF8); }
    ~Utf8Console() { ::SetConsoleOutputCP(previous); }
};

} // namespace

int main(int argc, char** argv) {
    const Utf8Console console;
    return mivo::cli::runCli(utf8Words(argc, argv), std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    return mivo::cli::runCli(words, std::cout, std::cerr);
}
#endif
