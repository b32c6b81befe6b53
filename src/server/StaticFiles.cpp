#include "server/StaticFiles.h"

#include <QFile>

#include <array>
#include <string_view>

namespace mivo {
namespace {

// Where the page's files sit among the executable's resources.
constexpr const char* kResourceFolder = ":/web/";

struct FileType {
    std::string_view suffix;
    const char* contentType;
};

// Only these kinds are served; a file of any other kind in the resources stays unreachable.
constexpr std::array<FileType, 5> kFileTypes{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
}};

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A plain file name of the page's folder: no folder part, no "..", nothing hidden.
bool plainName(std::string_view name) {
    if (name.empty() || name.front() == '.') {
        return false;
    }
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<HttpResponse> staticFile(const std::string& path) {
    if (path.empty() || path.front() != '/') {
        return std::nullopt;
    }
    const std::string name = path == "/" ? "index.html" : path.substr(1);
    if (!plainName(name)) {
        return std::nullopt;
    }
    const FileType* type = nullptr;
    for (const FileType& candidate : kFileTypes) {
        if (endsWith(name, candidate.suffix)) {
            type = &candidate;
        }
    }
    if (type == nullptr) {
        return std::nullopt;
    }
    QFile file(QString::fromLatin1(kResourceFolder) + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    HttpResponse response;
    response.contentType = type->contentType;
    response.body = file.readAll().toStdString();
    // The page runs its own files only: no inline script or style, nothing from elsewhere.
    response.headers.emplace_back("Content-Security-Policy", "default-src 'self'");
    return response;
}

} // namespace mivo
