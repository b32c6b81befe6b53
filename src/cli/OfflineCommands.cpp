#include "cli/Commands.h"

#include "model/DisplayTexts.h"
#include "model/FieldTable.h"
#include "presets/PresetFile.h"

namespace mivo::cli {

bool loadPresetForCli(const std::string& path, ParameterImage& image, std::ostream& err) {
    const PresetResult r = loadPreset(path, image);
    if (r.ok()) {
        return true;
    }
    if (r.status == PresetStatus::InvalidLength) {
        err << "mivo-cli: " << path << ": " << r.message << " (a preset holds 204 or 188 bytes)\n";
    } else {
        err << "mivo-cli: " << r.message << '\n';
    }
    return false;
}

namespace {

int usage(std::ostream& err, const char* text) {
    err << "usage: mivo-cli " << text << '\n';
    return kExitUsage;
}

int runDefaults(const CliArgs& args, std::ostream&, std::ostream& err) {
    const auto file = args.option("-o");
    if (!file || !args.positional.empty()) {
        return usage(err, "defaults -o FILE");
    }
    ParameterImage image;
    image.ResetToDefaults();
    const PresetResult r = savePreset(*file, image);
    if (!r.ok()) {
        err << "mivo-cli: " << r.message << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

int runShow(const CliArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 1) {
        return usage(err, "show FILE");
    }
    ParameterImage image;
    if (!loadPresetForCli(args.positional[0], image, err)) {
        return kExitFailure;
    }
    for (const FieldInfo& f : FieldTable()) {
        const std::uint8_t code = image[f.offset];
        out << int(f.offset) << '\t' << f.name << '\t' << int(code) << '\t' << fieldText(f, code)
            << '\n';
    }
    return kExitOk;
}

int runDiff(const CliArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 2) {
        return usage(err, "diff A B");
    }
    ParameterImage a;
    ParameterImage b;
    if (!loadPresetForCli(args.positional[0], a, err) ||
        !loadPresetForCli(args.positional[1], b, err)) {
        return kExitFailure;
    }
    bool same = true;
    for (const FieldInfo& f : FieldTable()) {
        if (a[f.offset] != b[f.offset]) {
            same = false;
            out << int(f.offset) << '\t' << f.name << '\t' << int(a[f.offset]) << '\t'
                << int(b[f.offset]) << '\n';
        }
    }
    return same ? kExitOk : kExitFailure;
}

} // namespace

const std::vector<Command>& offlineCommands() {
    static const std::vector<Command> commands = {
        {"defaults", "defaults -o FILE", {"-o"}, runDefaults},
        {"show", "show FILE", {}, runShow},
        {"diff", "diff A B", {}, runDiff},
    };
    return commands;
}

} // namespace mivo::cli
