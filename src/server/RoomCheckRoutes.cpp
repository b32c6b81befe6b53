// Comparing rooms with their presets: a manager's check and the drift watch.
#include "server/ServerApi.h"

#include "history/SnapshotStore.h"
#include "model/FieldTable.h"
#include "server/FieldListing.h"
#include "server/JsonAnswers.h"
#include "server/RoomRouteSupport.h"
#include "venue/RoomReport.h"

#include <QJsonArray>

#include <algorithm>
#include <map>
#include <memory>

namespace mivo {
namespace {

using SystemClock = std::chrono::system_clock;

// The user of the audit lines the drift watch writes.
constexpr const char* kDriftWatch = "drift watch";

} // namespace

// Must run inside a job of the room's queue, since the line takes one operation at a time. `done`
// is called whether or not the read succeeded; after a failed read, drift and lastCheck keep their
// earlier values.
void ServerApi::readAndCompare(RoomDesk& d, std::function<void(const LinkResult&)> done) {
    d.line->reread([this, &d, done](const LinkResult& read) {
        if (read.ok && d.line->mirror() && d.room->presetImage) {
            const ParameterImage device = *d.line->mirror();
            SnapshotStore(historyFolder()).save(d.room->name, SnapshotKind::Read, device);
            // The last argument is true only when the read and the preset both have the extension.
            d.drift = static_cast<int>(differingFields(device, *d.room->presetImage,
                                                       read.extension && d.room->presetHasExtension)
                                           .size());
            d.lastCheck = SystemClock::now();
            publishCheck(d);
        }
        done(read);
    });
}

void ServerApi::publishCheck(const RoomDesk& d) {
    // The optionals are tested, not the number in them, so a drift of 0 is published as well.
    if (publish_ && d.drift && d.lastCheck) {
        publish_(d.room->name,
                 compactJson({{"event", "check"},
                              {"room", qs(d.room->name)},
                              {"drift", *d.drift},
                              {"time", isoTime(*d.lastCheck)}}),
                 true);
    }
}

// A missing preset or an unlinked line is answered at once, without queuing. Once the job has
// started, each path replies and then calls finished(); a path that left it out would hold up the
// room's later jobs.
void ServerApi::check(const Caller& caller, const VenueRoom& room, Reply reply) {
    RoomDesk& d = desk(room);
    if (!room.presetImage) {
        reply(
            jsonError(409, "no preset", "the venue file names no preset for '" + room.name + "'"));
        return;
    }
    if (d.line == nullptr || d.line->state() != LineState::Linked) {
        reply(notLinked(room.name));
        return;
    }
    d.queue.run([this, &d, caller, reply](RoomQueue::Finished finished) {
        // The line may have dropped while this job waited behind others.
        if (d.line->state() != LineState::Linked) {
            reply(notLinked(d.room->name));
            finished();
            return;
        }
        readAndCompare(d, [this, &d, caller, reply, finished](const LinkResult& read) {
            if (!read.ok || !d.line->mirror()) {
                reply(
                    jsonError(502, "read failed",
                              "reading '" + d.room->name + "' failed: " + firstLine(read.message)));
                finished();
                return;
            }
            const ParameterImage& device = *d.line->mirror();
            const ParameterImage& preset = *d.room->presetImage;
            const std::vector<FieldDifference> differences =
                differingFields(device, preset, read.extension && d.room->presetHasExtension);
            // A room that matches its preset leaves no audit entry. When the entry cannot be
            // written, that error is the answer and the differences are not sent.
            if (!differences.empty()) {
                std::vector<const FieldInfo*> fields;
                for (const FieldDifference& diff : differences) {
                    fields.push_back(diff.field);
                }
                AuditEntry entry{caller.user->name,
                                 caller.client,
                                 d.room->name,
                                 "drift",
                                 audited(fields, preset, device),
                                 {},
                                 {},
                                 {}};
                entry.detail =
                    std::to_string(differences.size()) + " fields differ from the preset";
                if (auto failed = audit(entry)) {
                    reply(*failed);
                    finished();
                    return;
                }
            }
            QJsonArray differs;
            for (const FieldDifference& diff : differences) {
                differs.append(QJsonObject{
                    {"field", qs(diff.field->name)},
                    {"title", fieldTitleText(diff.field->name, Language::Chinese)},
                    {"device", codeAndText(*diff.field, diff.device, Language::Chinese)},
                    {"preset", codeAndText(*diff.field, diff.preset, Language::Chinese)}});
            }
            reply(jsonAnswer({{"room", qs(d.room->name)},
                              {"drift", static_cast<int>(differences.size())},
                              {"differs", differs}}));
            finished();
        });
    });
}

// Groups the rooms that can be checked by the bridge of their port. Rooms on one bridge are read
// one after another, while the bridges run side by side: with A and B on one bridge and C on
// another, A and C are begun in this call and B follows A.
void ServerApi::checkDrift() {
    std::map<std::string, std::shared_ptr<std::vector<RoomDesk*>>> bridges;
    for (const VenueRoom& room : venue_.rooms) {
        RoomDesk& d = desk(room);
        // A room a client is changing is left for the next round.
        // A bridge whose last round still runs is left for the next.
        const std::string bridge = bridgeOf(room.port);
        if (d.line == nullptr || !d.pausedBy.empty() || d.line->state() != LineState::Linked ||
            !room.presetImage || d.changing > 0 || d.checking ||
            bridgesChecked_.count(bridge) != 0) {
            continue;
        }
        auto& list = bridges[bridge];
        if (!list) {
            // Shared, because the chain of callbacks goes on using the list after this function
            // has returned.
            list = std::make_shared<std::vector<RoomDesk*>>();
        }
        list->push_back(&d);
        d.checking = true;
    }
    for (auto& [bridge, rooms] : bridges) {
        // Marked before the chain starts, because the chain takes the mark away at its end.
        bridgesChecked_.insert(bridge);
        std::reverse(rooms->begin(), rooms->end()); // taken from the back, in the venue's order
        checkNextOnBridge(bridge, rooms);
    }
}

// Takes one room off the list and calls itself again when that room is done; the empty list ends
// the chain and frees the bridge for a later round. Jobs already in a room's queue also hold up
// the rooms behind it on the bridge.
void ServerApi::checkNextOnBridge(const std::string& bridge,
                                  std::shared_ptr<std::vector<RoomDesk*>> rooms) {
    if (rooms->empty()) {
        bridgesChecked_.erase(bridge);
        return;
    }
    RoomDesk& d = *rooms->back();
    rooms->pop_back();
    d.queue.run([this, &d, bridge, rooms](RoomQueue::Finished finished) {
        // The room's queue is released before the next room is begun, so a room does not stay
        // blocked for the rest of the bridge.
        const auto next = [this, &d, bridge, rooms, finished] {
            d.checking = false;
            finished();
            checkNextOnBridge(bridge, rooms);
        };
        // Tested again, since a change or a relay may have begun, or the line dropped, while the
        // room waited for its turn.
        if (d.line->state() != LineState::Linked || d.changing > 0 || !d.pausedBy.empty()) {
            next();
            return;
        }
        // Taken first, because readAndCompare() overwrites d.drift.
        const std::optional<int> before = d.drift;
        readAndCompare(d, [this, &d, before, next](const LinkResult& read) {
            // Drift found, or grown or shrunk, is kept in the trail; the same drift again is not.
            if (read.ok && d.drift && *d.drift > 0 && d.drift != before && d.line->mirror()) {
                const ParameterImage& device = *d.line->mirror();
                const ParameterImage& preset = *d.room->presetImage;
                std::vector<const FieldInfo*> fields;
                for (const FieldDifference& diff : differingFields(
                         device, preset, read.extension && d.room->presetHasExtension)) {
                    fields.push_back(diff.field);
                }
                AuditEntry entry{
                    kDriftWatch, "", d.room->name, "drift", audited(fields, preset, device), {},
                    {},          {}};
                entry.detail = std::to_string(*d.drift) + " fields differ from the preset";
                audit(entry);
            }
            next();
        });
    });
}

} // namespace mivo
