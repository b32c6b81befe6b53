/*
 * Sorts the words of a command line into positional words, options with values and bare flags, in
 * one pass from left to right. Names keep their dashes, so lookups use "--port", not "port". The
 * first bad word ends the parse with a message in `error`; on success `error` is left untouched.
 */
#include "cli/CliArgs.h"

#include <algorithm>

namespace mivo::cli {

std::optional<std::string> CliArgs::option(const std::string& name) const {
    const auto it = options.find(name);
    if (it == options.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<CliArgs> parseArgs(const std::vector<std::string>& words,
                                 const std::vector<std::string>& valued, std::string& error,
                                 const std::vector<std::string>& flags) {
    CliArgs args;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        const bool negativeNumber = w.size() >= 2 && w[0] == '-' && w[1] >= '0' && w[1] <= '9';
        if (w.size() < 2 || w[0] != '-' || negativeNumber) {
            args.positional.push_back(w);
            continue;
        }
        if (std::find(flags.begin(), flags.end(), w) != flags.end()) {
            args.flags.insert(w);
            continue;
        }
        if (std::find(valued.begin(), valued.end(), w) == valued.end()) {
            error = "unknown option " + w;
            return std::nullopt;
        }
        if (i + 1 >= words.size()) {
            error = "option " + w + " needs a value";
            return std::nullopt;
        }
        if (args.options.count(w) != 0) {
            error = "option " + w + " given twice";
            return std::nullopt;
        }
        // `++i` takes the next word whatever it looks like, so "-o -" stores "-" as the value and
        // "--port --log" makes "--log" the device.
        args.options[w] = words[++i];
    }
    return args;
}

} // namespace mivo::cli
