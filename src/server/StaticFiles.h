#pragma once

#include "server/HttpResponse.h"

#include <optional>
#include <string>

namespace mivo {

// The staff page: files compiled into the executable, served at "/" and their own paths.
// Nothing when `path` names none of them, so the caller answers as for any unknown path.
std::optional<HttpResponse> staticFile(const std::string& path);

} // namespace mivo
