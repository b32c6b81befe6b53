/*
 * Turns the text of a TOML venue file into a Venue, or into one message saying where and why it is
 * refused. loadVenue reads the file under a size limit, makes its path absolute and hands the text
 * to parseVenue, which lets checked_toml build the table and a Parser walk it from top(). The
 * Parser's methods fill the Venue piece by piece and return false at the first error, whose text
 * waits in error_ until parseVenue copies it out. Checks that compare rooms with each other run
 * last, once the rooms are all read and sorted. loadVenue alone then registers the TLS files of an
 * accepted venue's ports. selectRooms works later on a finished Venue and hands out pointers into
 * it.
 */
#include "venue/VenueFile.h"

#include "history/CaseFolding.h"
#include "history/SnapshotStore.h"
#include "link/NetworkPortName.h"
#include "model/FieldTable.h"
#include "model/NearestNames.h"
#include "presets/NativeFile.h"
#include "presets/PresetFile.h"
#include "venue/PrintableText.h"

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
constexpr std::string_view kCaKey = "ca";
constexpr std::string_view kClientCertificateKey = "cert";
constexpr std::string_view kServerKey = "server";
constexpr std::string_view kRolesKey = "roles";
constexpr std::string_view kListenKey = "listen";
constexpr std::string_view kCertificateKey = "certificate";
// Shared by rooms and [server]. The certificate beside it is spelled differently in the two
// places: "cert" in a room, "certificate" in [server].
constexpr std::string_view kTlsKeyKey = "key";
constexpr std::string_view kUsersKey = "users";
constexpr std::string_view kCheckEveryKey = "check_every";
constexpr std::string_view kMetricsTokenKey = "metrics_token_file";

// A room's history folder is named after it, and file systems take names of at most 255 bytes
// (Linux, macOS) or 255 UTF-16 units (Windows), which a UTF-8 name of 255 bytes never exceeds.
constexpr std::size_t kMaxFolderNameBytes = 255;

// A venue file of a hundred rooms is a few kilobytes; anything much larger is not one.
constexpr std::size_t kMaxFileBytes = 4u << 20;

// A key in quotes for a message. Built forwards: GCC 12 warns (-Wrestrict) on a literal
// prepended to a temporary string.
std::string quotedKey(std::string_view key) {
    std::string text(1, '\'');
    text.append(key).push_back('\'');
    return text;
}

struct Refusal {
    std::string text;
};

// Lives for one parseVenue call. A method that returns false has already stored its message
// through fail(), so callers just pass the false up and must not call fail() again, which would
// overwrite the more exact message.
class Parser {
public:
    // Relative paths are joined to the file's parent folder, so they come out absolute only if
    // `file` is absolute; loadVenue sees to that before parsing.
    Parser(const std::filesystem::path& file, const HostResolver& resolve)
        : folder_(file.parent_path()), shown_(native::utf8Name(file)), resolve_(resolve) {}

    std::string where(int line) const { return shown_ + ":" + std::to_string(line) + ": "; }

    // Returns false in every case, so that a check can store its message and leave with a single
    // `return fail(...)`.
    bool fail(int line, const std::string& reason) {
        error_ = where(line) + reason;
        return false;
    }
    const std::string& error() const { return error_; }

    static int lineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }
    static int lineOf(const toml::key& key) { return static_cast<int>(key.source().begin.line); }

    // With the venue file at /srv/venue/main.toml, "presets/a.bin" becomes
    // /srv/venue/presets/a.bin, while "/data/a.bin" stays as written.
    std::filesystem::path resolve(std::string_view text) const {
        const std::filesystem::path p = native::pathFromUtf8(text);
        return p.is_absolute() ? p : folder_ / p;
    }

    // Checks the type only. An empty text passes, so callers for which empty is an error test for
    // it themselves.
    bool text(const toml::node& node, std::string_view key, std::string& out) {
        const auto* value = node.as_string();
        if (value == nullptr) {
            return fail(lineOf(node), quotedKey(key) + " must be a text in quotes");
        }
        out = value->get();
        return true;
    }

    bool top(const toml::table& doc, Venue& venue) {
        // Unknown keys are looked for before any value is read, so a misspelt "romms" is reported
        // as an unknown key at its own line and not as a venue without rooms.
        for (const auto& [key, node] : doc) {
            const std::string_view k = key.str();
            if (k != kNameKey && k != kHistoryKey && k != kRoomsKey && k != kServerKey &&
                k != kRolesKey) {
                return fail(lineOf(key), "unknown key '" + std::string(k) +
                                             "' (a venue has name, history, rooms, server and "
                                             "roles)");
            }
        }
        if (const toml::node* n = doc.get(kServerKey); n != nullptr && !server(*n, venue.server)) {
            return false;
        }
        if (const toml::node* n = doc.get(kRolesKey); n != nullptr && !roles(*n, venue.roles)) {
            return false;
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
            // Resolving an empty text would give the venue file's own folder, so it is refused
            // here. A missing key is fine and leaves venue.history empty.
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
        // Runs after the sort, so that of two clashing rooms the message points at the line of the
        // later one.
        return shared(venue);
    }

    // Builds the room in a local and appends it only once its own checks have passed. Clashes with
    // other rooms are left to shared().
    bool room(const toml::key& key, const toml::node& node, Venue& venue) {
        VenueRoom room;
        room.name = std::string(key.str());
        room.line = lineOf(key);
        const std::string named = "room '" + printableText(room.name) + "'";
        const auto* table = node.as_table();
        if (table == nullptr) {
            return fail(room.line,
                        named + " must be a table: [rooms." + printableText(room.name) + "]");
        }
        // Measures the name as safeFileName returns it, since that is what the folder is called;
        // the byte count in the message is therefore of that form too.
        if (const std::size_t bytes = safeFileName(room.name).size(); bytes > kMaxFolderNameBytes) {
            return fail(room.line, named + ": the name is too long for its history folder (" +
                                       std::to_string(bytes) + " bytes, at most " +
                                       std::to_string(kMaxFolderNameBytes) + "); shorten it");
        }
        // Comes before the port is looked up, so that a misspelt "prot" is named as such and not
        // reported as a missing port.
        for (const auto& [k, value] : *table) {
            if (k.str() != kPortKey && k.str() != kPresetKey && k.str() != kCaKey &&
                k.str() != kClientCertificateKey && k.str() != kTlsKeyKey) {
                return fail(lineOf(k), named + ": unknown key '" + std::string(k.str()) +
                                           "' (a room has port, preset, and for a TLS port ca, "
                                           "cert and key)");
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
        // The preset is read while the venue is parsed, so an unreadable one refuses the file now
        // and not when the room is first compared with it.
        if (const toml::node* preset = table->get(kPresetKey)) {
            std::string presetText;
            if (!text(*preset, kPresetKey, presetText)) {
                return false;
            }
            room.preset = resolve(presetText);
            ParameterImage image;
            // Starting from the defaults gives a defined value to whatever the load leaves
            // untouched, as with the shorter preset that has no tone bands.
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
            std::error_code sizeError;
            // If the size cannot be read, file_size returns the largest uintmax_t, which differs
            // from kMainBlockSize, so the flag stays at its default of true.
            room.presetHasExtension =
                std::filesystem::file_size(room.preset, sizeError) != layout::kMainBlockSize;
        }
        // Needs room.port already filled in: tlsFiles decides from it whether these keys are
        // allowed at all.
        if (!tlsFiles(*table, named, room)) {
            return false;
        }
        venue.rooms.push_back(std::move(room));
        return true;
    }

    // Stores ca, cert and key as absolute paths in room.tls, then checks that they suit the port
    // and each other. The files must exist, but their contents are not read here.
    bool tlsFiles(const toml::table& table, const std::string& named, VenueRoom& room) {
        const std::pair<std::string_view, std::string*> keys[] = {
            {kCaKey, &room.tls.ca},
            {kClientCertificateKey, &room.tls.cert},
            {kTlsKeyKey, &room.tls.key},
        };
        const toml::node* first = nullptr;
        for (const auto& [key, into] : keys) {
            const toml::node* node = table.get(key);
            if (node == nullptr) {
                continue;
            }
            first = first != nullptr ? first : node;
            std::string value;
            if (!text(*node, key, value)) {
                return false;
            }
            if (value.empty()) {
                return fail(lineOf(*node), named + ": " + quotedKey(key) + " names no file");
            }
            const std::filesystem::path file = resolve(value).make_preferred();
            std::error_code error;
            // With an error code passed in, the test gives false instead of throwing, so a missing
            // file, a folder and a path that cannot be examined all end in the same message.
            if (!std::filesystem::is_regular_file(file, error)) {
                return fail(lineOf(*node), named + ": " + quotedKey(key) + " " +
                                               native::utf8Name(file) + " is not a file");
            }
            *into = native::utf8Name(file);
        }
        // None of the three keys is required, even for a TLS port, so a room without them passes
        // whatever its port is.
        if (first == nullptr) {
            return true;
        }
        const auto network = parseNetworkPortName(room.port);
        // Files given for a device or a network port without TLS are refused, not ignored;
        // otherwise the user could believe that the line is encrypted.
        if (!network || !network->tls) {
            return fail(lineOf(*first), named +
                                            ": ca, cert and key are for a tls:// or "
                                            "rfc2217+tls:// port, not " +
                                            room.port);
        }
        if (const std::string problem = tlsFilesProblem(room.tls); !problem.empty()) {
            return fail(lineOf(*first), named + ": " + problem + " (cert and key together)");
        }
        return true;
    }

    // Used for the files of [server]. It checks the text only, not whether the file exists, unlike
    // tlsFiles for a room.
    bool path(const toml::node& node, std::string_view key, std::filesystem::path& out) {
        std::string value;
        if (!text(node, key, value)) {
            return false;
        }
        if (value.empty()) {
            return fail(lineOf(node), quotedKey(key) + " names no file");
        }
        out = resolve(value);
        return true;
    }

    // Splits at the last colon, because an IPv6 host has colons of its own: "[::1]:8480" gives the
    // host "::1" and the port 8480. "::1:8480" is refused for want of brackets, and a bare "8480"
    // for want of a host. The server's defaults change only on success.
    bool listen(const toml::node& node, VenueServer& server) {
        std::string value;
        if (!text(node, kListenKey, value)) {
            return false;
        }
        const std::size_t colon = value.rfind(':');
        std::string host = colon == std::string::npos ? std::string() : value.substr(0, colon);
        const std::string port = colon == std::string::npos ? value : value.substr(colon + 1);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
            host = host.substr(1, host.size() - 2);
        } else if (host.find(':') != std::string::npos) {
            host.clear(); // an IPv6 address needs its brackets
        }
        // At most five digits reach stoi, so it cannot overflow; 99999 converts and then fails the
        // range check. Anything else becomes 0, which that check refuses as well. The unsigned
        // char matters because isdigit is undefined for negative values.
        const bool digits = !port.empty() && port.size() <= 5 &&
                            std::all_of(port.begin(), port.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
        const int number = digits ? std::stoi(port) : 0;
        if (host.empty() || number < 1 || number > 65535) {
            return fail(lineOf(node), "'listen' is HOST:PORT (an IPv6 address in brackets), "
                                      "PORT 1 to 65535");
        }
        server.listenHost = host;
        server.listenPort = number;
        return true;
    }

    // A whole number of minutes, or a text with its unit: "30s", "15m", "1h"; 0 for never.
    bool interval(const toml::node& node, std::chrono::seconds& out) {
        static constexpr std::int64_t kMaxSeconds = 7 * 24 * 3600;
        // Stays at -1 unless a branch below accepts the value, so a wrong type, a bad unit and an
        // interval that is too long share one message. Zero cannot mark failure, as it is a valid
        // setting.
        std::int64_t seconds = -1;
        if (const auto* minutes = node.as_integer()) {
            // The limit of 604800 seconds is compared in minutes, 10080, before multiplying, so a
            // huge number in the file cannot overflow.
            if (minutes->get() >= 0 && minutes->get() <= kMaxSeconds / 60) {
                seconds = minutes->get() * 60;
            }
        } else if (const auto* value = node.as_string()) {
            const std::string& t = value->get();
            // Counts the leading digits; the rest is the unit. "15m" gives 2 digits, the unit "m"
            // and 15 * 60 = 900 seconds. A text of "15" has an empty unit, hence scale 0, and is
            // refused, although the plain number 15 means minutes.
            const std::size_t digits = static_cast<std::size_t>(
                std::find_if(t.begin(), t.end(),
                             [](unsigned char c) { return std::isdigit(c) == 0; }) -
                t.begin());
            const std::string unit = t.substr(digits);
            const std::int64_t scale = unit == "s" ? 1 : unit == "m" ? 60 : unit == "h" ? 3600 : 0;
            // Six digits keep both stoll and the product in range: 999999 hours are about 3.6
            // billion seconds, which fits and is then refused as more than a week.
            if (digits > 0 && digits <= 6 && scale != 0) {
                const std::int64_t n = std::stoll(t.substr(0, digits)) * scale;
                seconds = n <= kMaxSeconds ? n : -1;
            }
        }
        if (seconds < 0) {
            return fail(lineOf(node), "'check_every' is a number of minutes or a text such as "
                                      "\"30s\", \"15m\", \"1h\" (0 for never, at most a week)");
        }
        out = std::chrono::seconds{seconds};
        return true;
    }

    // Keys left out keep the defaults of VenueServer. The helpers report their own errors, so a
    // false `ok` is only passed on.
    bool server(const toml::node& node, VenueServer& server) {
        const auto* table = node.as_table();
        if (table == nullptr) {
            return fail(lineOf(node), "'server' must be a table: [server]");
        }
        for (const auto& [k, value] : *table) {
            const std::string_view name = k.str();
            bool ok = true;
            if (name == kListenKey) {
                ok = listen(value, server);
            } else if (name == kCertificateKey) {
                ok = path(value, name, server.certificate);
            } else if (name == kTlsKeyKey) {
                ok = path(value, name, server.key);
            } else if (name == kUsersKey) {
                ok = path(value, name, server.users);
            } else if (name == kCheckEveryKey) {
                ok = interval(value, server.checkEvery);
            } else if (name == kMetricsTokenKey) {
                ok = path(value, name, server.metricsTokenFile);
            } else {
                return fail(lineOf(k), "[server]: unknown key '" + std::string(name) +
                                           "' (it has listen, certificate, key, users, "
                                           "check_every and metrics_token_file)");
            }
            if (!ok) {
                return false;
            }
        }
        // Tested after the loop, when both keys have had their turn. path() refuses an empty text,
        // so an empty path here means that the key was not given.
        if (server.certificate.empty() != server.key.empty()) {
            return fail(lineOf(node), "[server]: a certificate and its key go together");
        }
        return true;
    }

    bool roles(const toml::node& node, std::map<std::string, VenueRoleFields>& roles) {
        const auto* table = node.as_table();
        if (table == nullptr) {
            return fail(lineOf(node), "'roles' must hold [roles.staff] or [roles.manager] tables");
        }
        for (const auto& [roleKey, roleNode] : *table) {
            const std::string role(roleKey.str());
            // A viewer sets nothing and an installer every field: only these two have tables.
            if (role != "staff" && role != "manager") {
                return fail(lineOf(roleKey), "[roles." + role +
                                                 "]: only staff and manager have a table of the "
                                                 "fields they may set");
            }
            const auto* roleTable = roleNode.as_table();
            const toml::node* fields = roleTable != nullptr ? roleTable->get("fields") : nullptr;
            // With "fields" present, a size of 1 means that nothing stands beside it, so stray
            // keys in the role's table are refused too.
            if (fields == nullptr || fields->as_table() == nullptr || roleTable->size() != 1) {
                return fail(lineOf(roleKey),
                            "[roles." + role + "] holds fields = { FIELD = [MIN, MAX], ... }");
            }
            // Creates the role's entry even when its fields table is empty: `fields = {}` gives a
            // role that is present with no fields, while a role without a table is absent from the
            // map.
            VenueRoleFields& out = roles[role];
            for (const auto& [fieldKey, rangeNode] : *fields->as_table()) {
                if (!roleField(role, fieldKey, rangeNode, out)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Adds one field to the role's map after checking that the field exists and that the file's
    // range lies within the field's own.
    bool roleField(const std::string& role, const toml::key& key, const toml::node& node,
                   VenueRoleFields& out) {
        const std::string name(key.str());
        const FieldInfo* field = findField(name);
        if (field == nullptr) {
            // Grows into one bracket: candidates a and b give " (did you mean a, b?)". The closing
            // "?)" is added only when there was a candidate.
            std::string hint;
            for (const std::string& candidate : nearestFieldNames(name)) {
                hint += (hint.empty() ? " (did you mean " : ", ") + candidate;
            }
            return fail(lineOf(key), "[roles." + role + "]: no field '" + name + "'" +
                                         (hint.empty() ? "" : hint + "?)"));
        }
        const auto* range = node.as_array();
        // Anything but an array of exactly two integers leaves a null pointer on the way, so the
        // test below covers wrong types, wrong lengths and bad bounds together. Equal bounds are
        // allowed and pin the field to one value.
        const auto* low = range != nullptr && range->size() == 2 ? range->get(0) : nullptr;
        const auto* high = range != nullptr && range->size() == 2 ? range->get(1) : nullptr;
        const auto* lowValue = low != nullptr ? low->as_integer() : nullptr;
        const auto* highValue = high != nullptr ? high->as_integer() : nullptr;
        if (lowValue == nullptr || highValue == nullptr || lowValue->get() > highValue->get() ||
            lowValue->get() < field->min || highValue->get() > field->max) {
            return fail(lineOf(node),
                        "[roles." + role + "]: " + name + " takes [MIN, MAX] within its range " +
                            std::to_string(field->min) + " to " + std::to_string(field->max));
        }
        // The casts keep only the low 8 bits, 300 becoming 44, so they must stay behind the check
        // against the field's range.
        out.fields[name] = {static_cast<std::uint8_t>(lowValue->get()),
                            static_cast<std::uint8_t>(highValue->get())};
        return true;
    }

    // Two rooms on one port would each be told the other's setting; two rooms in one history
    // folder would mix their snapshots.
    bool shared(const Venue& venue) {
        // Both maps point into venue.rooms, which must not change while they are in use.
        std::map<std::string, const VenueRoom*> ports;
        std::map<std::string, const VenueRoom*> folders;
        // std::less<> lets the string_view be looked up without building a string first.
        std::map<std::string, std::vector<std::string>, std::less<>> hosts;
        // Looks each host name up once per venue. Rooms on the same host are thus compared by the
        // same answer, even if the name would resolve differently a moment later, and many rooms
        // on one host cost one lookup.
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
                // One key in common is enough for a clash. A room may meet its own key again when
                // portKeys lists it twice; that is not one.
                if (!newPort && p->second != &room) {
                    const std::string& first = p->second->port;
                    return fail(
                        room.line,
                        "rooms '" + p->second->name + "' and '" + room.name +
                            "' are both on port " + first +
                            (first == room.port ? "" : " (also written " + room.port + ")"));
                }
            }
            // Windows and macOS do not tell upper from lower case in a folder name, in any
            // alphabet.
            const auto [f, newFolder] = folders.emplace(foldedCase(safeFileName(room.name)), &room);
            // The key is the folded safe name, so rooms also clash when their names become equal
            // only once made safe.
            if (!newFolder) {
                return fail(room.line, "rooms '" + printableText(f->second->name) + "' and '" +
                                           printableText(room.name) +
                                           "' would share one history folder (letter case does "
                                           "not count on Windows and macOS); rename one");
            }
        }
        return true;
    }

private:
    std::filesystem::path folder_;
    std::string shown_;
    // Held by reference, so the resolver must outlive the Parser. That holds in parseVenue, where
    // the Parser is a local and the caller's argument, even a temporary one, lasts until the call
    // returns.
    const HostResolver& resolve_;
    std::string error_;
};

} // namespace

// Sets either the venue or the error, never both. Though it takes text, it still reads the presets
// and looks for the TLS files on disk. It does not register TLS files for the ports; loadVenue
// does that.
VenueLoaded parseVenue(std::string_view text, const std::filesystem::path& file,
                       const HostResolver& resolve) {
    VenueLoaded loaded;
    Parser parser(file, resolve);
    checked_toml::Failure failure;
    const std::optional<toml::table> parsed = checked_toml::parse(text, failure);
    if (!parsed) {
        loaded.error = parser.where(failure.line) + failure.reason;
        return loaded;
    }
    const toml::table& doc = *parsed;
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
    // Stops soon after the limit is passed, so a huge file is never held whole. A file of exactly
    // 4194304 bytes is accepted; one byte more takes the text over the limit and is refused below.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() <= kMaxFileBytes) {
        text.append(buffer, n);
    }
    // Must be asked before fclose ends the stream. A read error ends the loop just as the end of
    // the file does, and without this test a file cut short would be parsed as if it were whole.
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
    // A bare "venue.toml" has an empty parent path, which would leave the paths in it relative to
    // the working folder. If the absolute path cannot be had, the name is used as given.
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    loaded = parseVenue(text, error ? file : absolute, resolve);
    // Done only once the whole file is accepted, so a refused venue registers nothing.
    if (loaded.venue) {
        for (const VenueRoom& room : loaded.venue->rooms) {
            setPortTlsFiles(room.port, room.tls);
        }
    }
    return loaded;
}

// The pointers lead into venue.rooms, so the venue must outlive them and its rooms must not be
// changed meanwhile. `rooms` is filled only after the names have all been found, so it is empty on
// failure.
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
        // On the last name comma is npos, and the oversized count makes substr take the rest:
        // "A01,VIP 1" gives "A01", then from position 4 "VIP 1". Blanks are kept, so "A01, VIP 1"
        // asks for a room called " VIP 1".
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
            error = "no room '" + printableText(name) + "' in " + native::utf8Name(venue.file);
            return false;
        }
    }
    // Walking the venue and not the list keeps the venue's order and yields a room once even if it
    // is named twice.
    for (const VenueRoom& r : venue.rooms) {
        if (std::find(names.begin(), names.end(), r.name) != names.end()) {
            rooms.push_back(&r);
        }
    }
    return true;
}

} // namespace mivo
