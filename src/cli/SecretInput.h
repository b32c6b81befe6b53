#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace mivo::cli {

// Reads a new PIN or password. On a terminal it asks twice without echo, prompting on `err`;
// otherwise it takes one line from `in`, for scripts. Nothing when it was not given, or the
// two entries differ; `problem` then says which.
std::optional<std::string> readNewSecret(std::istream& in, std::ostream& err,
                                         const std::string& word, std::string& problem);

// Reads a secret once: on a terminal without echo after `prompt` on `err`, otherwise one line
// from `in`. Nothing when none was given; `problem` then says why.
std::optional<std::string> readSecret(std::istream& in, std::ostream& err,
                                      const std::string& prompt, std::string& problem);

// Overwrites a secret's characters before the string lets go of them.
void forgetSecret(std::string& secret);

} // namespace mivo::cli
