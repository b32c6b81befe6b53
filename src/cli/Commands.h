#pragma once

#include "cli/CliArgs.h"

#include <ostream>
#include <string>
#include <vector>

namespace mivo::cli {

struct Command {
    const char* name;
    const char* usage;
    std::vector<std::string> valuedOptions;
    int (*run)(const CliArgs& args, std::ostream& out, std::ostream& err);
};

// Commands that work on files alone.
const std::vector<Command>& offlineCommands();

} // namespace mivo::cli
