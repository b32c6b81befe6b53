#pragma once

#include "cli/CliArgs.h"
#include "model/UiLanguage.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace mivo {
class ParameterImage;
struct FieldInfo;
struct PresetResult;
} // namespace mivo

namespace mivo::cli {

struct Command {
    const char* name;
    const char* usage;
    std::vector<std::string> valuedOptions;
    int (*run)(const CliArgs& args, std::ostream& out, std::ostream& err);
    // What it does, one line of the help (and of the manual page made from it).
    const char* summary = nullptr;
    std::vector<std::string> flags = {};
};

// Commands that work on files alone.
const std::vector<Command>& offlineCommands();
// Read from and write to a processor on a serial device.
const std::vector<Command>& linkCommands();
// Changes single fields of a linked processor as the pages do.
Command setCommand();
// Renders a page's response panel to a PNG.
const Command& plotCommand();
// The snapshots of a device or room, and writing one back.
const std::vector<Command>& historyCommands();
// One command over every room of a venue at the same time.
const Command& venueCommand();
// The venue server's users file and audit trail.
const std::vector<Command>& accessCommands();
// Logging in to a venue server for the rooms reached through it, and out again.
const std::vector<Command>& loginCommands();
// Filter files fitted into an equaliser section, and a section exported as filter text.
const Command& eqCommand();
// Every command, in the order the help lists them.
const std::vector<const Command*>& allCommands();

// "usage: mivo-cli USAGE": the first line of the command's --help and the last of its usage
// errors.
void printUsage(std::ostream& os, const std::string& usage);
// A usage error of the running command: the problem, when there is one, then its usage.
// Returns the usage exit status.
int usageError(const CliArgs& args, std::ostream& err, const std::string& problem = {});

// Loads a preset (a UTF-8 name) as the console would, or with `asStored` its bytes as they
// stand; on failure prints why on `err`. A preset with codes outside their fields' ranges loads,
// with a warning on `err` naming them unless `warnRange` is false.
bool loadPresetForCli(const std::string& path, ParameterImage& image, std::ostream& err,
                      bool asStored = false, bool warnRange = true);

// "N fields hold codes outside their range: NAME CODE (MIN to MAX), ... and M more"; empty when
// every code lies in its field's range.
std::string outOfRangeSummary(const ParameterImage& image);

// `show`'s line for one field: offset, name, code and text, tab-separated.
void printField(std::ostream& out, const FieldInfo& field, std::uint8_t code, Language language);
// `diff`'s line for a field that differs: offset, name, code in A, code in B, text in A, text
// in B.
void printDifference(std::ostream& out, const FieldInfo& field, std::uint8_t a, std::uint8_t b,
                     Language language);

// Why a preset could not be saved as FILE, for stderr: the system's reason where the console's
// own message gives none (a short write on a full disk).
std::string saveFailure(const std::string& file, const PresetResult& result);

// The image's 204 bytes as they stand, for "-o -".
void writeImage(std::ostream& out, const ParameterImage& image);

// Whether "-o FILE" names the standard output ("-o -").
bool isStandardOutput(const std::string& file);

} // namespace mivo::cli
