#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mivo::cli {

// Exit codes shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Positional words and "--name value" / "-o value" options of one command line.
struct CliArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;

    std::optional<std::string> option(const std::string& name) const;
};

// Splits the words after the command name. `valued` lists the options that take a value;
// any other word starting with '-' is an error, reported in `error`.
std::optional<CliArgs> parseArgs(const std::vector<std::string>& words,
                                 const std::vector<std::string>& valued, std::string& error);

} // namespace mivo::cli
