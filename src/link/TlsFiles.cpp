/*
 * Keeps one process-wide set of default TLS files and a map of per-port overrides, and merges the
 * two at each lookup. Setters and lookup hold the same mutex, and the lookup hands back a merged
 * copy, so a later change does not alter a result already taken.
 */
#include "link/TlsFiles.h"

#include <map>
#include <mutex>

namespace mivo {
namespace {

struct Registry {
    std::mutex mutex;
    TlsFiles defaults;
    std::map<std::string, TlsFiles> ports;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

void setDefaultTlsFiles(const TlsFiles& files) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    r.defaults = files;
}

void setPortTlsFiles(const std::string& port, const TlsFiles& files) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    // An entry with every field empty would override nothing, so it is erased and the port falls
    // back to the defaults.
    if (files == TlsFiles{}) {
        r.ports.erase(port);
    } else {
        r.ports[port] = files;
    }
}

TlsFiles tlsFilesFor(const std::string& port) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    TlsFiles files = r.defaults;
    if (const auto own = r.ports.find(port); own != r.ports.end()) {
        if (!own->second.ca.empty()) {
            files.ca = own->second.ca;
        }
        // A certificate goes with its own key, never with the key of another.
        if (!own->second.cert.empty()) {
            // The key is copied even when empty: a port with only a certificate then fails
            // tlsFilesProblem instead of borrowing the default key.
            files.cert = own->second.cert;
            files.key = own->second.key;
        }
    }
    return files;
}

std::string tlsFilesProblem(const TlsFiles& files) {
    if (!files.cert.empty() && files.key.empty()) {
        return "a client certificate needs its key";
    }
    if (files.cert.empty() && !files.key.empty()) {
        return "a key needs its client certificate";
    }
    return {};
}

} // namespace mivo
