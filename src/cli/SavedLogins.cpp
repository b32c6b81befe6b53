/*
 * Keeps each server's login as a small JSON file in the user's config folder and reads it back on
 * demand. Saving, loading and forgetting build the path from the same two helpers, loginsFolder
 * and fileNameOf, so they meet at the same file. Saving fills a side file and renames it into
 * place; loading looks at the permissions before it opens anything, then at the content, then at
 * the expiry.
 */
#include "cli/SavedLogins.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivo::cli {
namespace {

namespace fs = std::filesystem;

// "mivos://venue:8443" -> "mivos_venue_8443": a file name on every system.
std::string fileNameOf(const std::string& server) {
    // "://" becomes "___" and then "_". Only runs of three are shortened, so four underscores end
    // as two. Two servers can share a name ("a:1" and "a_1" both give "a_1.json"), which is why
    // loadLogin compares the server stored inside.
    std::string name;
    for (const char c : server) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' ? c : '_';
    }
    while (name.find("___") != std::string::npos) {
        name.replace(name.find("___"), 3, "_");
    }
    return name + ".json";
}

bool othersMayRead(const fs::path& path) {
    // Any group or other bit counts, not just the read bits: 0640 leaves 0040 and is refused, and
    // so is a folder of 0711.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

std::string otherwiseReadable(const fs::path& path) {
    return path.string() + " may be read by others: make it the user's alone (chmod " +
           std::string(fs::is_directory(path) ? "700" : "600") + ") or remove it";
}

} // namespace

fs::path loginsFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_CONFIG_HOME counts as unset. With no HOME either, the path is relative to the
    // working directory.
    const fs::path base = config != nullptr && *config != '\0' ? fs::path(config)
                          : home != nullptr                    ? fs::path(home) / ".config"
                                                               : fs::path(".config");
    return base / "mivo" / "logins";
}

bool saveLogin(const SavedLogin& login, std::string& problem) {
    const fs::path folder = loginsFolder();
    std::error_code error;
    fs::create_directories(folder.parent_path(), error);
    // Only a folder made here gets 0700; an existing one keeps its mode and must pass the test
    // below. A failed create_directories shows up here too, since mkdir then lacks its parent.
    if (!fs::exists(folder) && ::mkdir(folder.c_str(), 0700) != 0) {
        problem = "cannot make " + folder.string();
        return false;
    }
    if (othersMayRead(folder)) {
        problem = otherwiseReadable(folder);
        return false;
    }
    const fs::path file = folder / fileNameOf(login.server);
    const fs::path part = file.string() + ".part";
    // The expiry is cut to whole seconds: 100.9 is stored as 100, so a reloaded login ends
    // slightly early.
    const QJsonObject object{
        {"server", QString::fromStdString(login.server)},
        {"user", QString::fromStdString(login.user)},
        {"token", QString::fromStdString(login.token)},
        {"expires", static_cast<qint64>(std::chrono::duration_cast<std::chrono::seconds>(
                                            login.expires.time_since_epoch())
                                            .count())}};
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact) + "\n";
    ::unlink(part.c_str());
    // Made the user's alone before the token goes in.
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem = "cannot write " + part.string();
        return false;
    }
    // A short write counts as a failure. The sync comes before the rename, so the final name is
    // not given to unflushed data.
    const bool written =
        ::write(fd, text.constData(), static_cast<std::size_t>(text.size())) == text.size() &&
        ::fsync(fd) == 0;
    ::close(fd);
    // The rename replaces the old file in one step; until then the earlier login stays whole.
    if (!written || ::rename(part.c_str(), file.c_str()) != 0) {
        ::unlink(part.c_str());
        problem = "cannot write " + file.string();
        return false;
    }
    return true;
}

std::optional<SavedLogin> loadLogin(const std::string& server, std::string& problem,
                                    std::chrono::system_clock::time_point now) {
    problem.clear();
    const fs::path folder = loginsFolder();
    const fs::path file = folder / fileNameOf(server);
    if (!fs::exists(file)) {
        return std::nullopt;
    }
    for (const fs::path& path : {folder, file}) {
        if (othersMayRead(path)) {
            problem = otherwiseReadable(path);
            return std::nullopt;
        }
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Text that does not parse gives an empty object, whose missing fields read as empty strings
    // and end in the damaged case below.
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(text.str())).object();
    SavedLogin login;
    login.server = object.value("server").toString().toStdString();
    login.user = object.value("user").toString().toStdString();
    login.token = object.value("token").toString().toStdString();
    login.expires = std::chrono::system_clock::time_point(
        std::chrono::seconds(object.value("expires").toInteger()));
    if (login.server != server || login.token.empty()) {
        problem =
            file.string() + " is damaged: log in again (mivo-cli login " + server + " --user NAME)";
        return std::nullopt;
    }
    // A login that expires exactly now is already expired.
    if (login.expires <= now) {
        problem = "the login of " + login.user + " to " + server +
                  " has expired: log in again (mivo-cli login " + server + " --user NAME)";
        return std::nullopt;
    }
    return login;
}

bool forgetLogin(const std::string& server) {
    std::error_code error;
    return fs::remove(loginsFolder() / fileNameOf(server), error);
}

} // namespace mivo::cli
