// Prints the language the console chooses, "en" or "zh", for the option given (if any) and the
// locale environment it runs in: the tests start it under chosen environments.
#include "app/Language.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const std::string option = argc > 1 ? argv[1] : "";
    std::cout << (mivo::chooseLanguage(option) == mivo::Language::English ? "en" : "zh") << '\n';
    return 0;
}
