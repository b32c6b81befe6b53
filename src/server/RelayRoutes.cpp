/*
 * Lends a room's line to an installer and takes it back afterwards. openRelay() checks the caller,
 * the room and the right to relay, marks the desk through pausedBy and queues a job that saves the
 * mirror, lends the port and opens a RoomRelay on it. The job's `finished` is handed on to
 * relayEnded(), so the room's queue stands still for as long as the relay lasts. relayEnded()
 * links the server again, compares the room with what it held before, writes the audit entry and
 * only then frees the desk and the queue.
 */
#include "server/ServerApi.h"

#include "edit/ImageDifference.h"
#include "history/SnapshotStore.h"
#include "model/FieldTable.h"
#include "serial/CSerialPort.h"
#include "serial/PortTransport.h"
#include "server/JsonAnswers.h"
#include "server/RoomRelay.h"
#include "server/RoomRouteSupport.h"

#include <QJsonObject>

namespace mivo {
namespace {

constexpr std::string_view kRoomsPrefix = "/api/rooms/";
constexpr std::string_view kLineSuffix = "/line";
} // namespace

std::optional<std::string> ServerApi::lineRoute(const std::string& target) {
    const std::string path = target.substr(0, target.find('?'));
    // The size test refuses an empty name, and also "/api/rooms/line", where prefix and suffix
    // share a slash: 15 characters against 11 + 5, which would make the length taken below wrap
    // around.
    if (!path.starts_with(kRoomsPrefix) || !path.ends_with(kLineSuffix) ||
        path.size() <= kRoomsPrefix.size() + kLineSuffix.size()) {
        return std::nullopt;
    }
    const std::string room =
        path.substr(kRoomsPrefix.size(), path.size() - kRoomsPrefix.size() - kLineSuffix.size());
    // The name is still percent-encoded here, so a slash that belongs to a room's name, written
    // %2F, passes this test.
    if (room.find('/') != std::string::npos) {
        return std::nullopt;
    }
    return room;
}

std::optional<HttpResponse> ServerApi::refuseWhilePaused(const RoomDesk& d) const {
    if (d.pausedBy.empty()) {
        return std::nullopt;
    }
    return jsonError(409, "paused",
                     "installer " + d.pausedBy + " has the line of '" + d.room->name +
                         "' for their own console; nothing was sent");
}

// `ready` gets either a refusal with a null relay, or no refusal and the open relay.
void ServerApi::openRelay(const HttpRequest& request, const std::string& client, RelayReady ready) {
    Caller caller;
    caller.client = client;
    if (auto refusal = authenticate(request, caller)) {
        ready(refusal, nullptr);
        return;
    }
    std::string name;
    const auto raw = lineRoute(request.target);
    if (!raw || !percentDecode(*raw, name)) {
        ready(jsonError(400, "bad room name",
                        "a % in the room name is not followed by two hex digits"),
              nullptr);
        return;
    }
    const VenueRoom* room = findRoom(name);
    const std::string noRoom = "no room '" + name + "'";
    if (room == nullptr) {
        ready(jsonError(404, "no such room", noRoom), nullptr);
        return;
    }
    // A NoSuchRoom refusal gets the same 404 and text as a name that is not found, so the answer
    // does not tell the two apart.
    if (auto refusal = policy_.mayAct(*caller.user, room->name, RoomAction::Relay)) {
        ready(refusal->kind == AccessRefusal::Kind::NoSuchRoom
                  ? jsonError(404, "no such room", noRoom)
                  : jsonError(403, "not allowed", refusal->detail),
              nullptr);
        return;
    }
    RoomDesk& d = desk(*room);
    // An installer's next command follows their relay that is still being read back.
    const bool ownEnding =
        d.pausedBy == caller.user->name && (d.relay == nullptr || d.relay->over());
    // While the installer's own relay is being read back the line is not Linked yet, so that test
    // is skipped too; the queued job makes it again once its turn comes.
    if (!ownEnding) {
        if (auto paused = refuseWhilePaused(d)) {
            ready(paused, nullptr);
            return;
        }
        if (d.line == nullptr || d.line->state() != LineState::Linked) {
            ready(notLinked(room->name), nullptr);
            return;
        }
    }
    // From here on no one else's change is taken; those queued before go first.
    d.pausedBy = caller.user->name;
    publishState(*room);
    d.queue.run([this, &d, caller, ready](RoomQueue::Finished finished) {
        if (d.line->state() != LineState::Linked) {
            d.pausedBy.clear();
            publishState(*d.room);
            ready(notLinked(d.room->name), nullptr);
            finished();
            return;
        }
        // The end of the installer's previous relay may have cleared the mark after this job was
        // queued, so it is set again.
        if (d.pausedBy != caller.user->name) {
            d.pausedBy = caller.user->name;
            publishState(*d.room);
        }
        // Copied before lending, because the mirror holds nothing while the line is not linked.
        std::optional<ParameterImage> before = d.line->mirror();
        std::filesystem::path beforeFile;
        if (before) {
            const SnapshotSaved kept =
                SnapshotStore(historyFolder()).save(d.room->name, SnapshotKind::Read, *before);
            beforeFile = kept.ok ? kept.file : std::filesystem::path{};
        }
        d.line->lend([this, &d, caller, ready, finished, before, beforeFile](bool lent) {
            if (!lent) {
                d.pausedBy.clear();
                publishState(*d.room);
                ready(
                    jsonError(409, "not linked",
                              "the server could not let go of the line of '" + d.room->name + "'"),
                    nullptr);
                finished();
                return;
            }
            auto relay =
                std::make_shared<RoomRelay>(transportFor(d.line->device()), relayIdleLimit_);
            // The desk owns the relay; the plain pointer given to `ready` is good until
            // relayEnded() resets this one.
            d.relay = relay;
            relay->setEnded([this, &d, caller, finished, before, beforeFile] {
                relayEnded(d, caller, before, beforeFile, {}, finished);
            });
            relay->open([this, &d, caller, ready, finished, before,
                         beforeFile](bool ok, const std::string& reason) {
                if (ok) {
                    ready(std::nullopt, d.relay.get());
                    return;
                }
                ready(jsonError(502, "line failed",
                                "the line of '" + d.room->name + "' did not open: " + reason),
                      nullptr);
                // A failed open does not call the ended callback, so the line is taken back from
                // here.
                relayEnded(d, caller, before, beforeFile, "the line did not open: " + reason,
                           finished);
            });
        });
    });
}

void ServerApi::relayEnded(RoomDesk& d, const Caller& caller,
                           const std::optional<ParameterImage>& before,
                           const std::filesystem::path& beforeFile, const std::string& why,
                           std::function<void()> finished) {
    d.line->takeBack([this, &d, caller, before, beforeFile, why, finished](const LinkResult& read) {
        // RoomLine's completions come from the event loop, never from inside takeBack(), so the
        // relay is not destroyed within its own ended callback.
        d.relay.reset();
        AuditEntry entry{
            caller.user->name, caller.client, d.room->name, "relay", {}, beforeFile, {}, {}};
        entry.detail = why;
        if (!read.ok || !d.line->mirror()) {
            entry.detail += std::string(entry.detail.empty() ? "" : "; ") +
                            "the room could not be read after the relay";
        } else {
            const ParameterImage after = *d.line->mirror();
            const SnapshotSaved kept =
                SnapshotStore(historyFolder()).save(d.room->name, SnapshotKind::Read, after);
            if (kept.ok) {
                entry.snapshotAfter = kept.file;
            }
            if (before) {
                for (const std::size_t offset : differingFields(*before, after)) {
                    const FieldInfo& f = fieldAt(offset);
                    entry.fields.push_back({f.name, (*before)[offset],
                                            ownText(f, (*before)[offset]), after[offset],
                                            ownText(f, after[offset])});
                }
            } else {
                entry.detail += std::string(entry.detail.empty() ? "" : "; ") +
                                "what the room held before the relay was not known";
            }
        }
        audit(entry);
        // Only fields seen to differ count as a change; a failed read or an unknown earlier state
        // leaves the last change as it was.
        if (!entry.fields.empty()) {
            d.lastChange = std::chrono::system_clock::now();
            d.lastChangeBy = caller.user->name;
        }
        // Cleared before finished(), which may start the next job at once; clearing it afterwards
        // would wipe the mark that job sets for its own relay.
        d.pausedBy.clear();
        publishState(*d.room);
        finished();
    });
}

} // namespace mivo
