/*
 * Reads, checks and writes the TOML list of the venue server's users. Loading pulls the whole file
 * into memory, parses it, then hands the users one by one to a Reader, which appends a UserEntry
 * once its keys have passed; the first problem ends the load with its message in `error`. Saving
 * renders the same layout from the entries alone, so comments and formatting of the old file are
 * not carried over, and swaps the result in through a temporary file.
 */
#include "access/UsersFile.h"

#include "access/Secrets.h"
#include "presets/NativeFile.h"

#include "venue/CheckedToml.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace mivo {
namespace {

constexpr std::string_view kUsersKey = "users";
// 4 MiB, or 4194304 bytes; a file of exactly this size is still accepted.
constexpr std::size_t kMaxFileBytes = 4u << 20;
constexpr std::size_t kMaxNameBytes = 64;

int lineOf(const toml::node& node) {
    return static_cast<int>(node.source().begin.line);
}
int lineOf(const toml::key& key) {
    return static_cast<int>(key.source().begin.line);
}

// A TOML basic string.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and compare below
        // 0x20; as unsigned it goes out unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            static constexpr char kDigits[] = "0123456789ABCDEF";
            out += "\\u00";
            out += kDigits[u >> 4];
            out += kDigits[u & 0x0f];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Turns one user's table into a UserEntry and holds the message of the latest failure. One Reader
// serves the whole file, so its messages all start with the same path.
class Reader {
public:
    explicit Reader(std::string shown) : shown_(std::move(shown)) {}

    // The result is false whatever the reason, so a check can record its message and leave user()
    // in one statement.
    bool fail(int line, const std::string& reason) {
        error_ = shown_ + ":" + std::to_string(line) + ": " + reason;
        return false;
    }
    const std::string& error() const { return error_; }

    // Builds the entry aside and moves it into `file` last, so a rejected user leaves `file.users`
    // as it was. The name is checked first because the later messages quote it.
    bool user(const toml::key& key, const toml::node& node, UsersFile& file) {
        UserEntry entry;
        entry.name = std::string(key.str());
        if (const std::string problem = userNameProblem(entry.name); !problem.empty()) {
            return fail(lineOf(key), problem);
        }
        if (file.find(entry.name) != nullptr) {
            return fail(lineOf(key), "user '" + entry.name + "' is listed twice");
        }
        const toml::table* table = node.as_table();
        if (table == nullptr) {
            return fail(lineOf(node), "user '" + entry.name + "' must be a table");
        }
        // entry.role starts as Viewer, so its value can't tell a missing `role` from a viewer's.
        // The hash needs no flag: an empty one means it was not given.
        bool hasRole = false;
        for (const auto& [k, v] : *table) {
            if (k == "role") {
                const auto* text = v.as_string();
                const auto role = text != nullptr ? parseRole(text->get()) : std::nullopt;
                if (!role) {
                    return fail(lineOf(v), "'role' must be \"viewer\", \"staff\", \"manager\" or "
                                           "\"installer\"");
                }
                entry.role = *role;
                hasRole = true;
            } else if (k == "rooms") {
                // Leaving the key out and writing `rooms = []` both give an empty list, which
                // mayReach takes as every room.
                const auto* list = v.as_array();
                if (list == nullptr) {
                    return fail(lineOf(v), "'rooms' must be a list of room names");
                }
                for (const toml::node& room : *list) {
                    const auto* text = room.as_string();
                    if (text == nullptr) {
                        return fail(lineOf(room), "'rooms' must be a list of room names");
                    }
                    entry.rooms.push_back(text->get());
                }
            } else if (k == "hash") {
                const auto* text = v.as_string();
                if (text == nullptr || !looksLikeSecretHash(text->get())) {
                    return fail(lineOf(v), "'hash' must be an Argon2id hash made by mivo-cli user");
                }
                entry.hash = text->get();
            } else {
                // Refusing unknown keys keeps a misspelt `rooms` from silently giving the user
                // every room.
                return fail(lineOf(k), "unknown key '" + std::string(k.str()) +
                                           "' (a user has role, rooms and hash)");
            }
        }
        if (!hasRole || entry.hash.empty()) {
            return fail(lineOf(key), "user '" + entry.name + "' needs a role and a hash");
        }
        file.users.push_back(std::move(entry));
        return true;
    }

private:
    std::string shown_;
    std::string error_;
};

} // namespace

// Names are compared byte for byte, so "Room 1" and "room 1" are different rooms.
bool UserEntry::mayReach(const std::string& room) const {
    return rooms.empty() || std::find(rooms.begin(), rooms.end(), room) != rooms.end();
}

// Scans from the front and gives null when no name matches exactly. The pointer leads into
// `users`, so adding or removing entries can leave it dangling.
UserEntry* UsersFile::find(const std::string& name) {
    const auto it = std::find_if(users.begin(), users.end(),
                                 [&](const UserEntry& u) { return u.name == name; });
    return it == users.end() ? nullptr : &*it;
}

// The cast lets both overloads share one search; the other find changes nothing, and the result
// goes out as const again.
const UserEntry* UsersFile::find(const std::string& name) const {
    return const_cast<UsersFile*>(this)->find(name);
}

// Returns the problem as text, empty when there is none. The limit counts bytes: 22 Chinese
// characters at three UTF-8 bytes each make 66 and are refused.
std::string userNameProblem(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameBytes) {
        return "a user name has 1 to " + std::to_string(kMaxNameBytes) + " bytes";
    }
    if (std::any_of(name.begin(), name.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 0x20 || u == 0x7f;
        })) {
        return "a user name holds no control characters";
    }
    return {};
}

std::optional<UsersFile> loadUsersFile(const std::filesystem::path& path, std::string& error,
                                       bool missingIsEmpty) {
    const std::string shown = native::utf8Name(path);
    std::error_code openError;
    std::FILE* f = native::openForReading(path, openError);
    if (f == nullptr) {
        // Only a file that isn't there counts as empty; one that exists but can't be opened stays
        // an error, or its users would seem to be none.
        if (missingIsEmpty && openError == std::errc::no_such_file_or_directory) {
            return UsersFile{};
        }
        error = shown + ": " + native::reasonText(openError);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    // The size is checked after each read, so at most one 4096-byte buffer goes past the limit
    // before the loop stops and the file is refused below.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() <= kMaxFileBytes) {
        text.append(buffer, n);
    }
    // fread stops with 0 for an error as well as for the end of the file; the stream has to be
    // asked which before fclose ends its use.
    const bool readFailed = std::ferror(f) != 0;
    std::fclose(f);
    if (readFailed || text.size() > kMaxFileBytes) {
        error = shown + ": " + (readFailed ? "could not be read" : "too large for a users file");
        return std::nullopt;
    }
    checked_toml::Failure failure;
    const std::optional<toml::table> parsed = checked_toml::parse(text, failure);
    if (!parsed) {
        error = shown + ":" + std::to_string(failure.line) + ": " + failure.reason;
        return std::nullopt;
    }
    Reader reader(shown);
    UsersFile file;
    for (const auto& [key, node] : *parsed) {
        // `users` is the one top-level key allowed. An empty file skips this loop and loads as no
        // users.
        if (key != kUsersKey) {
            reader.fail(lineOf(key), "unknown key '" + std::string(key.str()) +
                                         "' (a users file holds [users.NAME] tables)");
            error = reader.error();
            return std::nullopt;
        }
        const toml::table* users = node.as_table();
        if (users == nullptr) {
            reader.fail(lineOf(node), "'users' must hold [users.NAME] tables");
            error = reader.error();
            return std::nullopt;
        }
        // toml++ keeps a table's keys sorted; the file's order is the order of their lines.
        std::vector<std::pair<const toml::key*, const toml::node*>> ordered;
        for (const auto& [k, v] : *users) {
            ordered.emplace_back(&k, &v);
        }
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
            return lineOf(*a.first) < lineOf(*b.first);
        });
        for (const auto& [k, v] : ordered) {
            if (!reader.user(*k, *v, file)) {
                error = reader.error();
                return std::nullopt;
            }
        }
    }
    return file;
}

bool saveUsersFile(const std::filesystem::path& path, const UsersFile& file, std::string& error) {
    std::ostringstream out;
    out << "# The venue server's users. Edit with mivo-cli user add|passwd|remove|list.\n";
    for (const UserEntry& u : file.users) {
        out << "\n[users." << quoted(u.name) << "]\n"
            << "role = " << quoted(roleName(u.role)) << '\n';
        // An empty list gets no line; it loads back as empty and so still means every room.
        if (!u.rooms.empty()) {
            out << "rooms = [";
            for (std::size_t i = 0; i < u.rooms.size(); ++i) {
                out << (i == 0 ? "" : ", ") << quoted(u.rooms[i]);
            }
            out << "]\n";
        }
        out << "hash = " << quoted(u.hash) << '\n';
    }
    const std::string text = out.str();
    const std::string shown = native::utf8Name(path);
    std::filesystem::path temp = path;
    temp += ".new";
    std::error_code ec;
    // A leftover from a save that was cut short goes first. The outcome isn't looked at here;
    // create reports through the same `ec`.
    std::filesystem::remove(temp, ec);
    native::NewFile newFile;
    if (!newFile.create(temp, path, ec)) {
        error = shown + ": " + native::reasonText(ec);
        return false;
    }
    // Hashes are not secrets, but they are what a guesser would start from.
    std::filesystem::permissions(
        temp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, ec);
    // The permissions are settled before any hash is written. The message is built first because
    // close and remove reuse `ec`.
    if (ec) {
        error = shown + ": " + native::reasonText(ec);
        newFile.close(ec);
        std::filesystem::remove(temp, ec);
        return false;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const bool written = newFile.write({bytes, text.size()}, ec) == text.size();
    // A separate code keeps the write's reason intact; when both steps fail, the write's is the
    // one shown.
    std::error_code closeError;
    const bool closed = newFile.close(closeError);
    if (!written || !closed) {
        error = shown + ": " + native::reasonText(written ? closeError : ec);
        std::filesystem::remove(temp, ec);
        return false;
    }
    // The new content takes the old file's place only here, after a full write and a successful
    // close; a failure above returns first.
    if (const std::error_code moved = native::replaceFile(temp, path)) {
        error = shown + ": " + native::reasonText(moved);
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace mivo
