/*
 * Keeps the history of each device as plain files, with no index: the file name carries the UTC
 * stamp, the kind and a sequence number, and listing parses the names back. Saving writes the
 * image under a temporary name and then moves it to the first free snapshot name without replacing
 * anything. A read is first compared with the newest listed snapshot, and if equal it only moves
 * on the stamp in a small file beside it. Stamps have a fixed width, so comparing them as text
 * compares times; sorting and the last-seen logic both rest on this.
 */
#include "history/SnapshotStore.h"

#include "presets/NativeFile.h"
#include "presets/PresetFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>

namespace mivo {
namespace {

// These words are written into file names and matched again by parseFileName, so changing one
// makes list pass over the snapshots already saved under it.
constexpr std::string_view kReadName = "read";
constexpr std::string_view kWriteName = "write";
constexpr std::string_view kBeforeWriteName = "before-write";

// "20261216T135220.123Z": sorts as it reads, and has no character a file system refuses.
constexpr std::size_t kStampLength = 20;
// Beside a snapshot, the stamp of the last read that found the same bytes again.
constexpr std::string_view kSeenSuffix = ".seen";
// Two snapshots in one millisecond: "…Z-read-2.cfg", "…Z-read-3.cfg" and so on.
constexpr int kMaxSameStamp = 1000;

// Splits the time into a calendar day and the time within it. Each field is padded with zeros,
// which gives exactly kStampLength characters for years 0 to 9999.
std::string stampOf(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // Rounding down keeps the time of day from going negative for moments before 1970 as well.
    const auto ms = floor<milliseconds>(when);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    const hh_mm_ss time{ms - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02d.%03dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()),
                  int(time.subseconds().count()));
    return text;
}

// Does no checking of its own: the characters must be digits within s, which isStamp makes sure of
// first. In "20261216T…", at 4 with count 2 gives 12.
int digitsAt(std::string_view s, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

// A stamp of a time that was: "20260230T…" or "…T246060…" names no moment.
bool isStamp(std::string_view s) {
    // The length is tested first, so the fixed positions read here and below exist.
    if (s.size() != kStampLength || s[8] != 'T' || s[15] != '.' || s[19] != 'Z') {
        return false;
    }
    for (std::size_t i = 0; i < kStampLength; ++i) {
        if (i != 8 && i != 15 && i != 19 && !std::isdigit(static_cast<unsigned char>(s[i]))) {
            return false;
        }
    }
    using namespace std::chrono;
    // The calendar type accepts any numbers and tells through ok() whether they name a real day,
    // leap years included.
    const year_month_day date{year{digitsAt(s, 0, 4)},
                              month{static_cast<unsigned>(digitsAt(s, 4, 2))},
                              day{static_cast<unsigned>(digitsAt(s, 6, 2))}};
    return date.ok() && digitsAt(s, 9, 2) < 24 && digitsAt(s, 11, 2) < 60 &&
           digitsAt(s, 13, 2) < 60;
}

// "2026-12-16 13:52:20.123" from a stamp.
std::string readableTime(std::string_view s) {
    // The last piece, four characters from position 15, takes the dot along with the milliseconds
    // and leaves out the 'Z'.
    std::string t;
    t.append(s.substr(0, 4)).append("-").append(s.substr(4, 2)).append("-");
    t.append(s.substr(6, 2)).append(" ").append(s.substr(9, 2)).append(":");
    t.append(s.substr(11, 2)).append(":").append(s.substr(13, 2)).append(s.substr(15, 4));
    return t;
}

// The inverse of parseFileName; the two must change together. Sequence 1 is left unwritten, so the
// usual name ends in the kind.
std::string fileNameFor(const std::string& stamp, SnapshotKind kind, int sequence) {
    // Appended piece by piece: GCC 12 misreads `"-" + std::to_string(n)` as an overlapping copy
    // (-Wrestrict) in an optimised build.
    std::string name = stamp;
    name.append("-").append(snapshotKindName(kind));
    if (sequence > 1) {
        name.append("-").append(std::to_string(sequence));
    }
    return name.append(preset::kExtension);
}

// Looks only at the other kinds, because a clash within the same kind shows up when the move in
// save reports file_exists.
bool takenByAnotherKind(const std::filesystem::path& folder, const std::string& stamp,
                        SnapshotKind kind, int sequence) {
    for (const SnapshotKind other :
         {SnapshotKind::Read, SnapshotKind::Write, SnapshotKind::BeforeWrite}) {
        std::error_code error;
        if (other != kind &&
            std::filesystem::exists(folder / fileNameFor(stamp, other, sequence), error)) {
            return true;
        }
    }
    return false;
}

struct ParsedName {
    std::string stamp;
    SnapshotKind kind;
    int sequence;
};

std::optional<ParsedName> parseFileName(const std::string& name) {
    const std::string_view ext = preset::kExtension;
    // The minimum leaves at least 21 characters before the extension, so stem[kStampLength] below
    // is within range.
    if (name.size() < kStampLength + 1 + ext.size() ||
        name.compare(name.size() - ext.size(), ext.size(), ext) != 0) {
        return std::nullopt;
    }
    const std::string_view stem(name.data(), name.size() - ext.size());
    if (!isStamp(stem.substr(0, kStampLength)) || stem[kStampLength] != '-') {
        return std::nullopt;
    }
    std::string_view rest = stem.substr(kStampLength + 1);
    int sequence = 1;
    // The whole remainder is tried before any split, since "before-write" has a dash of its own
    // and would otherwise break into "before" and "write".
    if (const auto kind = snapshotKindByName(rest)) {
        return ParsedName{std::string(stem.substr(0, kStampLength)), *kind, sequence};
    }
    // The last dash is the one before the number: "before-write-2" splits into "before-write" and
    // "2".
    const auto dash = rest.rfind('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view number = rest.substr(dash + 1);
    // Four digits hold the highest sequence save uses, 1000, and keep std::stoi from overflowing
    // or throwing.
    if (number.empty() || number.size() > 4 ||
        !std::all_of(number.begin(), number.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return std::nullopt;
    }
    sequence = std::stoi(std::string(number));
    const auto kind = snapshotKindByName(rest.substr(0, dash));
    // A written number starts at 2, so "-0" and "-1" are refused as names that save does not
    // produce.
    if (!kind || sequence < 2) {
        return std::nullopt;
    }
    return ParsedName{std::string(stem.substr(0, kStampLength)), *kind, sequence};
}

// A name no other writer picks: this process's random draw and a counter.
std::string temporaryName() {
    // The seed is drawn once per process; the atomic counter then keeps names apart between
    // threads and between calls.
    static std::atomic<unsigned> counter{0};
    static const unsigned long long seed = std::random_device{}();
    // The leading dot means the name cannot begin with a stamp, so list passes over a temporary
    // file that is still being written or was left behind.
    return ".snapshot-" + std::to_string(seed) + "-" + std::to_string(counter++) + ".tmp";
}

// Only the part before the first dot counts, without its trailing spaces and in capitals:
// "nul.txt" and "Nul .txt" both become "NUL". COM and LPT count with exactly one digit, so "COM10"
// is an ordinary name.
bool reservedOnWindows(std::string_view name) {
    const auto dot = name.find('.');
    std::string base(name.substr(0, dot));
    while (!base.empty() && (base.back() == ' ')) {
        base.pop_back();
    }
    for (char& c : base) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    static constexpr std::array<std::string_view, 6> kWhole = {"CON", "PRN",    "AUX",
                                                               "NUL", "CONIN$", "CONOUT$"};
    if (std::find(kWhole.begin(), kWhole.end(), base) != kWhole.end()) {
        return true;
    }
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '0' && base[3] <= '9';
}

std::filesystem::path seenFileOf(const std::filesystem::path& snapshot) {
    std::filesystem::path seen = snapshot;
    // Appended to the file name, not joined as a folder. The result no longer ends in the preset
    // extension, so list does not take it for a snapshot.
    seen += std::string(kSeenSuffix);
    return seen;
}

// A missing, empty or malformed file gives no value, which callers treat as never seen again.
// Reading with >> stops at the newline that markSeen writes.
std::optional<std::string> seenStamp(const std::filesystem::path& snapshot) {
    std::ifstream in(seenFileOf(snapshot), std::ios::binary);
    std::string stamp;
    if (!(in >> stamp) || !isStamp(stamp)) {
        return std::nullopt;
    }
    return stamp;
}

// Replaced whole, so that a reader finds the old stamp or the new one, never half of one.
bool markSeen(const std::filesystem::path& snapshot, const std::string& stamp) {
    // Made in the snapshot's own folder, so that the replacement does not have to cross file
    // systems.
    const std::filesystem::path temp = snapshot.parent_path() / temporaryName();
    std::error_code error;
    {
        std::ofstream out(temp, std::ios::binary);
        out << stamp << '\n';
        // Flushing brings out a write error, such as a full disk, while the old stamp is still in
        // place. The stream is closed before the removal because Windows does not normally delete
        // an open file; on success the end of the block closes it before the replacement.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(temp, error);
            return false;
        }
    }
    if (native::replaceFile(temp, seenFileOf(snapshot))) {
        std::filesystem::remove(temp, error);
        return false;
    }
    return true;
}

// The size is tested first, so a file of another length is not loaded at all. A file that is gone
// or cannot be loaded counts as different, which makes save keep a new snapshot.
bool holdsImage(const std::filesystem::path& file, const ParameterImage& image) {
    std::error_code error;
    if (std::filesystem::file_size(file, error) != layout::kImageSize || error) {
        return false;
    }
    ParameterImage kept;
    return loadImage(file, kept).ok() && kept == image;
}

} // namespace

std::string_view snapshotKindName(SnapshotKind kind) {
    switch (kind) {
    case SnapshotKind::Read:
        return kReadName;
    case SnapshotKind::Write:
        return kWriteName;
    case SnapshotKind::BeforeWrite:
        return kBeforeWriteName;
    }
    // Reached only by a value outside the enumerators.
    return kReadName;
}

// Compares with the names given by snapshotKindName, so both directions agree. The match is exact
// and case-sensitive.
std::optional<SnapshotKind> snapshotKindByName(std::string_view name) {
    for (const SnapshotKind kind :
         {SnapshotKind::Read, SnapshotKind::Write, SnapshotKind::BeforeWrite}) {
        if (name == snapshotKindName(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string safeFileName(std::string_view name) {
    std::string safe;
    safe.reserve(name.size());
    for (const char c : name) {
        // Works byte by byte: the bytes of a multi-byte UTF-8 character are all 0x80 or above and
        // match none of the refused ones. Unsigned, they also do not fall below 0x20.
        const auto u = static_cast<unsigned char>(c);
        const bool refused = u < 0x20 || u == 0x7f ||
                             std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
        safe += refused ? '_' : c;
    }
    // Windows drops a trailing dot or space, so two names would meet in one folder.
    if (!safe.empty() && (safe.back() == '.' || safe.back() == ' ')) {
        // Changing the last character is enough, as the name then ends in '_': "Hall.." becomes
        // "Hall._".
        safe.back() = '_';
    }
    // An empty name would otherwise make folderFor return the root itself and mix its files with
    // the device folders.
    if (safe.empty() || safe == "." || safe == "..") {
        safe = "_" + safe;
    }
    if (reservedOnWindows(safe)) {
        safe += '_';
    }
    return safe;
}

SnapshotStore::SnapshotStore(std::filesystem::path root) : root_(std::move(root)) {}

// Both path separators have been replaced by then, so the result is a single folder directly under
// the root. Nothing is created here; save does that when needed.
std::filesystem::path SnapshotStore::folderFor(std::string_view device) const {
    return root_ / native::pathFromUtf8(safeFileName(device));
}

SnapshotSaved SnapshotStore::save(std::string_view device, SnapshotKind kind,
                                  const ParameterImage& image,
                                  std::chrono::system_clock::time_point when) const {
    SnapshotSaved saved;
    const std::string stamp = stampOf(when);
    if (kind == SnapshotKind::Read) {
        // A watch that reads every quarter of an hour would otherwise keep 96 copies a day.
        const std::vector<Snapshot> kept = list(device);
        // Only the newest snapshot is compared, so reads of A, B and A again keep three files. It
        // is the front one because list sorts newest first.
        if (!kept.empty() && holdsImage(kept.front().file, image)) {
            const std::string fileStamp =
                native::utf8Name(kept.front().file.filename()).substr(0, kStampLength);
            const auto seen = seenStamp(kept.front().file);
            // If the clock was set back, or the same stamp comes again, the recorded time stays
            // and the read still counts as repeated.
            const bool later = stamp > fileStamp && (!seen || stamp > *seen);
            // Where the sighting cannot be noted, a snapshot of its own records it.
            if (!later || markSeen(kept.front().file, stamp)) {
                saved.ok = true;
                saved.repeated = true;
                saved.file = kept.front().file;
                return saved;
            }
        }
    }
    const std::filesystem::path folder = folderFor(device);
    std::error_code error;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(folder, error);
    if (error) {
        saved.message = "cannot make the history folder " + native::utf8Name(folder) + ": " +
                        native::reasonText(error);
        return saved;
    }
    // Written inside the target folder, so that the move to the final name stays within one file
    // system.
    const std::filesystem::path temp = folder / temporaryName();
    const PresetResult stored = storeImage(temp, image);
    if (!stored.ok()) {
        saved.message = "cannot keep a snapshot in " + native::utf8Name(folder) + ": " +
                        (stored.reason.empty() ? stored.message : stored.reason);
        return saved;
    }
    // For a second write in the same millisecond, number 1 meets file_exists and number 2 gives
    // "…Z-write-2"; a read in that millisecond would then get 3.
    for (int sequence = 1; sequence <= kMaxSameStamp; ++sequence) {
        // One sequence number per stamp, whatever the kind, so that the listing keeps the order
        // in which they were taken.
        if (takenByAnotherKind(folder, stamp, kind, sequence)) {
            continue;
        }
        const std::filesystem::path target = folder / fileNameFor(stamp, kind, sequence);
        error = native::moveWithoutReplacing(temp, target);
        if (!error) {
            saved.ok = true;
            saved.file = target;
            return saved;
        }
        // Another number helps only against a name already in use; any other failure would meet
        // the next one too.
        if (error != std::errc::file_exists) {
            break;
        }
    }
    std::filesystem::remove(temp, error);
    saved.message = "cannot keep a snapshot in " + native::utf8Name(folder) + ": " +
                    (error ? native::reasonText(error) : std::string("no free name"));
    return saved;
}

std::vector<Snapshot> SnapshotStore::list(std::string_view device) const {
    struct Entry {
        ParsedName name;
        std::filesystem::path file;
    };
    std::vector<Entry> entries;
    std::error_code error;
    // If the folder cannot be opened the loop does not run and the list is empty; an error while
    // advancing ends it with the entries found so far.
    for (std::filesystem::directory_iterator it(folderFor(device), error), end; !error && it != end;
         it.increment(error)) {
        // A link is no snapshot of this folder, whatever its name: it may point anywhere.
        if (it->symlink_status(error).type() != std::filesystem::file_type::regular) {
            continue;
        }
        if (auto parsed = parseFileName(native::utf8Name(it->path().filename()))) {
            entries.push_back({std::move(*parsed), it->path()});
        }
    }
    // Newest first, which save relies on. The sequence is compared as a number, so 10 ranks above
    // 9, which text order would reverse.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.name.stamp != b.name.stamp) {
            return a.name.stamp > b.name.stamp;
        }
        return a.name.sequence > b.name.sequence;
    });
    std::vector<Snapshot> snapshots;
    snapshots.reserve(entries.size());
    for (const Entry& e : entries) {
        const auto seen = seenStamp(e.file);
        const std::string time = readableTime(e.name.stamp);
        // Stamps are compared before they are made readable; a missing or older sighting falls
        // back to the snapshot's own time, so lastSeen is not earlier than time.
        snapshots.push_back(
            {time, seen && *seen > e.name.stamp ? readableTime(*seen) : time, e.name.kind, e.file});
    }
    return snapshots;
}

} // namespace mivo
