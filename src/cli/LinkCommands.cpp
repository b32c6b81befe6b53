#include "cli/Commands.h"

#include "model/ParameterImage.h"
#include "presets/NativeFile.h"
#include "presets/PresetFile.h"
#include "serial/LinkSession.h"

namespace mivo::cli {
namespace {

int runRead(const CliArgs& args, std::ostream& out, std::ostream& err) {
    const auto device = args.option("--port");
    const auto file = args.option("-o");
    if (!device || !file || !args.positional.empty()) {
        err << "usage: mivo-cli read --port DEVICE -o FILE\n";
        return kExitUsage;
    }
    ParameterImage image;
    image.ResetToDefaults();
    const LinkResult result = LinkSession::read(*device, image);
    if (!result.ok) {
        err << "mivo-cli: " << result.message << '\n';
        return kExitFailure;
    }
    // Only a complete read reaches the file.
    const PresetResult saved = savePreset(native::pathFromUtf8(*file), image);
    if (!saved.ok()) {
        err << "mivo-cli: " << saved.message << '\n';
        return kExitFailure;
    }
    if (!result.extension) {
        out << "note: the processor has no extension block; the microphone tone bands in " << *file
            << " are the console's\n";
    }
    return kExitOk;
}

int runWrite(const CliArgs& args, std::ostream& out, std::ostream& err) {
    const auto device = args.option("--port");
    if (!device || args.positional.size() != 1) {
        err << "usage: mivo-cli write FILE --port DEVICE\n";
        return kExitUsage;
    }
    ParameterImage image;
    if (!loadPresetForCli(args.positional[0], image, err)) {
        return kExitFailure;
    }
    const LinkResult result = LinkSession::write(*device, image);
    if (!result.ok) {
        err << "mivo-cli: " << result.message << '\n';
        return kExitFailure;
    }
    if (!result.extension) {
        out << "note: the processor has no extension block; the microphone tone bands were not "
               "written\n";
    }
    return kExitOk;
}

} // namespace

const std::vector<Command>& linkCommands() {
    static const std::vector<Command> commands = {
        {"read",
         "read --port DEVICE -o FILE",
         {"--port", "-o"},
         runRead,
         "read the processor's whole setting into a preset file (written only after a complete "
         "read)"},
        {"write",
         "write FILE --port DEVICE",
         {"--port"},
         runWrite,
         "write a preset into the processor"},
    };
    return commands;
}

} // namespace mivo::cli
