#pragma once

#include "app/AppOptions.h"

#include <memory>

namespace mivo {

// The application object: the console state, the serial driver, the optional simulator and
// the main window, built in that order and torn down in reverse.
class CMivoApp {
public:
    CMivoApp(int& argc, char** argv);
    ~CMivoApp();
    int run(const AppOptions& options);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace mivo
