#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mivo::cli {

// Exit codes shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// diff, compare and venue check answer as diff(1) and cmp(1) do: 0 same, 1 different, 2 trouble.
inline constexpr int kExitDiffers = 1;
inline constexpr int kExitTrouble = 2;

// Positional words, "--name value" / "-o value" options and "--name" flags of one command line.
struct CliArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::set<std::string> flags;
    // The whole command line, for the log.
    std::string commandLine;
    // The command's declared usage, which its usage errors print.
    std::string usage;

    std::optional<std::string> option(const std::string& name) const;
    bool flag(const std::string& name) const { return flags.count(name) != 0; }
};

// Splits the words after the command name. `valued` lists the options that take a value and
// `flags` those that stand alone; any other word starting with '-' is an error, reported in
// `error`, except a negative number ("-3"), which is positional.
std::optional<CliArgs> parseArgs(const std::vector<std::string>& words,
                                 const std::vector<std::string>& valued, std::string& error,
                                 const std::vector<std::string>& flags = {});

} // namespace mivo::cli
