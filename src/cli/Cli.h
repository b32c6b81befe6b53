#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace mivo::cli {

// Runs one mivo-cli command line (without the program name): 0 success, 1 failure with a
// message on `err`, 2 usage.
int runCli(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

} // namespace mivo::cli
