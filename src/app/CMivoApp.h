#pragma once

#include <memory>
#include <string>
#include <vector>

namespace mivo {

// What the console is started with.
struct AppOptions {
    std::vector<std::string> ports; // tried first, in this order
    bool simulate = false;          // start the built-in processor simulator and try it first
};

enum class ParseOutcome { Run, Help, Error };
// Reads "--port DEVICE" (repeatable), "--simulate", "--help".
ParseOutcome parseAppOptions(const std::vector<std::string>& args, AppOptions& options,
                             std::string& message);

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
