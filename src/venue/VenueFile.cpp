#include "venue/VenueFile.h"

#include "history/SnapshotStore.h"
#include "presets/NativeFile.h"
#include "presets/PresetFile.h"

#include "venue/CheckedToml.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

namespace mivo {
namespace {

constexpr std::string_view kRoomsKey = "rooms";
constexpr std::string_view kNameKey = "name";
constexpr std::string_view kHistoryKey = "history";
constexpr std::string_view kPortKey = "port";
constexpr std::string_view kPresetKey = "preset";

// A venue file of a hundred rooms is a few kilobytes; anything much larger is not one.
constexpr std::size_t kMaxFileBytes = 4u << 20;

struct Refusal {
    std::string text;
};

class Parser {
public:
    Parser(const std::filesystem::path& file, const HostResolver& resolve)
        : folder_(file.parent_path()), shown_(native::utf8Name(file)), resolve_(resolve) {}

    std::string where(int line) const { return shown_ + ":" + std::to_string(line) + ": "; }

    bool fail(int line, const std::string& reason) {
        error_ = where(line) + reason;
        return false;
    }
    const std::string& error() const { return error_; }

    static int lineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }
    static int lineOf(const toml::key& key) { return static_cast<int>(key.source().begin.line); }

    std::filesystem::path resolve(std::string_view text) const {
        const std::filesystem::path p = native::pathFromUtf8(text);
        return p.is_absolute() ? p : folder_ / p;
    }

    bool text(const toml::node& node, std::string_view key, std::string& out) {
        const auto* value = node.as_string();
        if (value == nullptr) {
            return fail(lineOf(node), "'" + std::string(key) + "' must be a text in quotes");
        }
        out = value->get();
        return true;
    }

    bool top(const toml::table& doc, Venue& venue) {
        for (const auto& [key, node] : doc) {
            const std::string_view k = key.str();
            if (k != kNameKey && k != kHistoryKey && k != kRoomsKey) {
                return fail(lineOf(key), "unknown key '" + std::string(k) +
                                             "' (a venue has name, history and rooms)");
            }
        }
        if (const toml::node* n = doc.get(kNameKey);
            n != nullptr && !text(*n, kNameKey, venue.name)) {
            return false;
        }
        if (const toml::node* n = doc.get(kHistoryKey)) {
            std::string history;
            if (!text(*n, kHistoryKey, history)) {
                return false;
            }
            if (history.empty()) {
                return fail(lineOf(*n), "'history' names no folder");
            }
            venue.history = resolve(history);
        }
        const toml::node* rooms = doc.get(kRoomsKey);
        if (rooms == nullptr || rooms->as_table() == nullptr || rooms->as_table()->empty()) {
            return fail(rooms != nullptr ? lineOf(*rooms) : 1,
                        "the venue has no rooms ([rooms.NAME] with a port)");
        }
        for (const auto& [key, node] : *rooms->as_table()) {
            if (!room(key, node, venue)) {
                return false;
            }
        }
        std::sort(venue.rooms.begin(), venue.rooms.end(),
                  [](const VenueRoom& a, const VenueRoom& b) { return a.line < b.line; });
        return shared(venue);
    }

    bool room(const toml::key& key, const toml::node& node, Venue& venue) {
        VenueRoom room;
        room.name = std::string(key.str());
        room.line = lineOf(key);
        const std::string named = "room '" + room.name + "'";
        const auto* table = node.as_table();
        if (table == nullptr) {
            return fail(room.line, named + " must be a table: [rooms." + room.name + "]");
        }
        for (const auto& [k, value] : *table) {
            if (k.str() != kPortKey && k.str() != kPresetKey) {
                return fail(lineOf(k), named + ": unknown key '" + std::string(k.str()) +
                                           "' (a room has port and preset)");
            }
        }
        const toml::node* port = table->get(kPortKey);
        if (port == nullptr) {
            return fail(room.line, named + " has no port");
        }
        if (!text(*port, kPortKey, room.port)) {
            return false;
        }
        if (room.port.empty()) {
            return fail(lineOf(*port), named + " has an empty port");
        }
        if (const toml::node* preset = table->get(kPresetKey)) {
            std::string presetText;
            if (!text(*preset, kPresetKey, presetText)) {
                return false;
            }
            room.preset = resolve(presetText);
            ParameterImage image;
            image.ResetToDefaults();
            const PresetResult loaded = loadPreset(room.preset, image);
            if (!loaded.ok()) {
                const std::string why = loaded.status == PresetStatus::InvalidLength
                                            ? "is not a preset (204 or 188 bytes)"
                                            : "cannot be read";
                return fail(lineOf(*preset),
                            named + ": the preset " + native::utf8Name(room.preset) + " " + why);
            }
            room.presetImage = image;
        }
        venue.rooms.push_back(std::move(room));
        return true;
    }

    // Two rooms on one port would each be told the other's setting; two rooms in one history
    // folder would mix their snapshots.
    bool shared(const Venue& venue) {
        std::map<std::string, const VenueRoom*> ports;
        std::map<std::string, const VenueRoom*> folders;
        std::map<std::string, std::vector<std::string>, std::less<>> hosts;
        const HostResolver resolveOnce = [&](std::string_view host) {
            auto found = hosts.find(host);
            if (found == hosts.end()) {
                found = hosts.emplace(std::string(host), resolve_(host)).first;
            }
            return found->second;
        };
        for (const VenueRoom& room : venue.rooms) {
            // One port may be spelled many ways: a host by name or address, a device through
            // a symbolic link.
            for (const std::string& key : portKeys(room.port, resolveOnce)) {
                const auto [p, newPort] = ports.emplace(key, &room);
                if (!newPort && p->second != &room) {
                    const std::string& first = p->second->port;
                    return fail(
                        room.line,
                        "rooms '" + p->second->name + "' and '" + room.name +
                            "' are both on port " + first +
                            (first == room.port ? "" : " (also written " + room.port + ")"));
                }
            }
            // Windows and macOS do not tell upper from lower case in a folder name.
            std::string folder = safeFileName(room.name);
            std::transform(folder.begin(), folder.end(), folder.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            const auto [f, newFolder] = folders.emplace(folder, &room);
            if (!newFolder) {
                return fail(room.line, "rooms '" + f->second->name + "' and '" + room.name +
                                           "' would share one history folder; rename one");
            }
        }
        return true;
    }

private:
    std::filesystem::path folder_;
    std::string shown_;
    const HostResolver& resolve_;
    std::string error_;
};

// Whether toml++ fails one of its own checks on the text.
bool breaksToml(std::string_view text) {
    try {
        (void)toml::parse(text);
    } catch (const toml::parse_error&) {
    } catch (const checked_toml::InvariantBroken&) {
        return true;
    }
    return false;
}

// toml++ tells no position when one of its checks fails: the line is the first one at which the
// file's beginning alone already fails it.
int brokenLine(std::string_view text) {
    std::vector<std::size_t> ends; // just past each line's end
    for (std::size_t at = text.find('\n'); at != std::string_view::npos;
         at = text.find('\n', at + 1)) {
        ends.push_back(at + 1);
    }
    if (ends.empty() || ends.back() != text.size()) {
        ends.push_back(text.size());
    }
    std::size_t lo = 0;
    std::size_t hi = ends.size() - 1; // the whole text fails
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (breaksToml(text.substr(0, ends[mid]))) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return static_cast<int>(lo) + 1;
}

} // namespace

VenueLoaded parseVenue(std::string_view text, const std::filesystem::path& file,
                       const HostResolver& resolve) {
    VenueLoaded loaded;
    Parser parser(file, resolve);
    toml::table doc;
    try {
        doc = toml::parse(text);
    } catch (const toml::parse_error& e) {
        loaded.error =
            parser.where(static_cast<int>(e.source().begin.line)) + std::string(e.description());
        return loaded;
    } catch (const checked_toml::InvariantBroken&) {
        loaded.error = parser.where(brokenLine(text)) + "not valid TOML";
        return loaded;
    }
    Venue venue;
    venue.file = file;
    if (!parser.top(doc, venue)) {
        loaded.error = parser.error();
        return loaded;
    }
    loaded.venue = std::move(venue);
    return loaded;
}

VenueLoaded loadVenue(const std::filesystem::path& file, const HostResolver& resolve) {
    VenueLoaded loaded;
    std::error_code error;
    std::FILE* f = native::openForReading(file, error);
    if (f == nullptr) {
        loaded.error = native::utf8Name(file) + ": " + native::reasonText(error);
        return loaded;
    }
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() <= kMaxFileBytes) {
        text.append(buffer, n);
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        loaded.error = native::utf8Name(file) + ": cannot be read";
        return loaded;
    }
    if (text.size() > kMaxFileBytes) {
        loaded.error = native::utf8Name(file) + ": too large for a venue file";
        return loaded;
    }
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return parseVenue(text, error ? file : absolute, resolve);
}

bool selectRooms(const Venue& venue, std::string_view list, std::vector<const VenueRoom*>& rooms,
                 std::string& error) {
    rooms.clear();
    if (list.empty()) {
        for (const VenueRoom& r : venue.rooms) {
            rooms.push_back(&r);
        }
        return true;
    }
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        names.emplace_back(list.substr(start, comma - start));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    for (const std::string& name : names) {
        const auto found = std::find_if(venue.rooms.begin(), venue.rooms.end(),
                                        [&](const VenueRoom& r) { return r.name == name; });
        if (found == venue.rooms.end()) {
            error = "no room '" + name + "' in " + native::utf8Name(venue.file);
            return false;
        }
    }
    for (const VenueRoom& r : venue.rooms) {
        if (std::find(names.begin(), names.end(), r.name) != names.end()) {
            rooms.push_back(&r);
        }
    }
    return true;
}

} // namespace mivo
