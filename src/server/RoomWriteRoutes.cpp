// Whole writes of a room: its preset, or a snapshot of its history restored; and the history.
#include "server/ServerApi.h"

#include "history/SnapshotStore.h"
#include "model/FieldTable.h"
#include "presets/PresetFile.h"
#include "server/FieldListing.h"
#include "server/JsonAnswers.h"
#include "server/RoomRouteSupport.h"
#include "venue/RoomReport.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace mivo {
namespace {

using SystemClock = std::chrono::system_clock;

} // namespace

// Runs as one job in the room's queue, each step started from the callback of the one before:
// read, keep, write, read back, audit, publish, answer. roomRoute calls it for a preset and
// restore for a snapshot. action is more than a label: it decides below which blocks are compared
// and whether the answer names the snapshot.
void ServerApi::writeImage(const Caller& caller, const VenueRoom& room, const ParameterImage& image,
                           const std::string& action, const std::filesystem::path& source,
                           Reply reply) {
    RoomDesk& d = desk(room);
    if (d.line == nullptr || d.line->state() != LineState::Linked) {
        reply(notLinked(room.name));
        return;
    }
    ++d.changing;
    d.queue.run([this, &d, caller, image, action, source, reply](RoomQueue::Finished finished) {
        const auto end = [&d, reply, finished](HttpResponse response) {
            --d.changing;
            reply(std::move(response));
            finished();
        };
        const std::string name = d.room->name;
        // The line may have dropped while the job waited in the queue.
        if (d.line->state() != LineState::Linked) {
            end(notLinked(name));
            return;
        }
        const SnapshotStore store(historyFolder());
        // The setting it replaces is read and kept first: nothing is written that cannot come back.
        d.line->reread([this, &d, caller, image, action, source, end, store,
                        name](const LinkResult& first) {
            if (!first.ok || !d.line->mirror()) {
                end(jsonError(502, "read failed",
                              "the read before the write failed (nothing was written): " +
                                  firstLine(first.message)));
                return;
            }
            const ParameterImage before = *d.line->mirror();
            // Has to succeed before writeWhole starts; its file goes into the audit entry as the
            // setting to return to.
            const SnapshotSaved kept = store.save(name, SnapshotKind::BeforeWrite, before);
            if (!kept.ok) {
                end(jsonError(500, "not kept",
                              "the setting before the write could not be kept (" + kept.message +
                                  "); nothing was written"));
                return;
            }
            d.line->writeWhole(image, [this, &d, caller, image, action, source, end, store, name,
                                       before, kept](const LinkResult& written) {
                std::filesystem::path after;
                if (written.ok) {
                    // Kept only for a write that succeeded. If saving fails, after stays empty and
                    // the job goes on, so the audit entry then names no file for it.
                    const SnapshotSaved saved = store.save(name, SnapshotKind::Write, image);
                    if (saved.ok) {
                        after = saved.file;
                    }
                }
                // Even after a failed write: what the processor holds now is read and kept.
                d.line->reread([this, &d, caller, image, action, source, end, store, name, before,
                                kept, after, written](const LinkResult& back) {
                    std::string problem;
                    std::vector<FieldDifference> differences;
                    std::optional<ParameterImage> holds;
                    if (back.ok && d.line->mirror()) {
                        holds = *d.line->mirror();
                        store.save(name, SnapshotKind::Read, *holds);
                        // A preset without an extension block has no values there to hold the room
                        // to, so the block is left out of the comparison. For a restore only the
                        // read-back decides.
                        const bool extension = back.extension && (action != "write preset" ||
                                                                  d.room->presetHasExtension);
                        differences = differingFields(*holds, image, extension);
                    }
                    // The first trouble wins: a failed write is reported even if the read-back
                    // worked, and differences count only when both went through. With three
                    // differing fields the text says 3 and names the first.
                    if (!written.ok) {
                        problem = "the write failed: " + firstLine(written.message);
                    } else if (!back.ok) {
                        problem = "written, but the read-back failed: " + firstLine(back.message) +
                                  "; the processor may hold part of it";
                    } else if (!differences.empty()) {
                        problem = "written, but " + std::to_string(differences.size()) +
                                  " fields read back differently, " + differences[0].field->name +
                                  " first";
                    }
                    // A whole write can move any field, so every offset in the table is compared,
                    // where set passes only those it touched.
                    std::vector<std::size_t> offsets;
                    for (const FieldInfo& f : FieldTable()) {
                        offsets.push_back(f.offset);
                    }
                    // Without a read-back the image to be written takes the place of the room's
                    // values, so the audit entry and the events then show what was meant and not
                    // what was seen.
                    const ParameterImage now = holds.value_or(image);
                    const std::vector<const FieldInfo*> changed =
                        changedFields(offsets, before, now);
                    AuditEntry entry{caller.user->name,
                                     caller.client,
                                     name,
                                     action,
                                     audited(changed, before, now),
                                     kept.file,
                                     after,
                                     problem.empty() ? "verified" : problem};
                    // Only the file name goes into the trail, not its folder.
                    if (!source.empty()) {
                        entry.detail += "; from " + source.filename().string();
                    }
                    // Must come before the drift and the events: if the entry cannot be written,
                    // neither is touched and the caller gets the audit error as the answer.
                    if (auto failed = audit(entry)) {
                        end(*failed);
                        return;
                    }
                    const SystemClock::time_point when = SystemClock::now();
                    // Drift is how many fields differ from the room's preset, so it needs real
                    // values from the read-back and a preset. Restoring a snapshot that differs
                    // from the preset in 4 fields leaves a drift of 4, although the restore itself
                    // verified.
                    if (holds && d.room->presetImage) {
                        d.drift = static_cast<int>(
                            differingFields(*holds, *d.room->presetImage,
                                            back.extension && d.room->presetHasExtension)
                                .size());
                        d.lastCheck = when;
                        publishCheck(d);
                    }
                    // Published even when there was a problem, since a failed or partial write may
                    // have changed fields all the same.
                    publishChanges(d, changed, now, caller.user->name, when);
                    if (!problem.empty()) {
                        // Never success for a room that did not verify.
                        end(jsonError(502, "not verified", problem));
                        return;
                    }
                    QJsonObject answer{{"room", qs(name)}, {"status", "verified"}};
                    if (action == "restore") {
                        answer.insert("snapshot", qs(source.filename().string()));
                    }
                    end(jsonAnswer(answer));
                });
            });
        });
    });
}

HttpResponse ServerApi::history(const VenueRoom& room) {
    QJsonArray list;
    for (const Snapshot& s : SnapshotStore(historyFolder()).list(room.name)) {
        // "2026-12-16 13:52:20.123" in UTC
        QString time = qs(s.time);
        // The stored time has a space and no zone; the answer makes it ISO 8601, here
        // 2026-12-16T13:52:20.123Z.
        time.replace(' ', 'T');
        list.append(QJsonObject{{"snapshot", qs(s.file.filename().string())},
                                {"time", time + "Z"},
                                {"kind", qs(std::string(snapshotKindName(s.kind)))}});
    }
    return jsonAnswer({{"room", qs(room.name)}, {"snapshots", list}});
}

// Answers by itself for a bad body, an unlisted name or an unreadable file. Past these checks,
// reply moves on to writeImage, which answers from then on.
void ServerApi::restore(const HttpRequest& request, const Caller& caller, const VenueRoom& room,
                        Reply reply) {
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject() ||
        !document.object().value("snapshot").isString()) {
        reply(
            jsonError(400, "bad JSON", "a restore is {\"snapshot\": FILE-NAME} from its history"));
        return;
    }
    const std::string wanted = document.object().value("snapshot").toString().toStdString();
    // Only a snapshot the room's history lists: a name is never made into a path of its own.
    std::filesystem::path file;
    for (const Snapshot& s : SnapshotStore(historyFolder()).list(room.name)) {
        if (s.file.filename().string() == wanted) {
            file = s.file;
        }
    }
    if (file.empty()) {
        reply(jsonError(404, "no such snapshot",
                        "the history of '" + room.name + "' holds no snapshot '" + wanted + "'"));
        return;
    }
    // Loaded before anything is queued, so a file that cannot be read costs the room no traffic.
    // Snapshots go through the same reader as presets.
    ParameterImage image;
    const PresetResult loaded = loadPreset(file, image);
    if (!loaded.ok()) {
        reply(jsonError(422, "refused", wanted + ": " + loaded.message));
        return;
    }
    // The file goes along as the source, from which writeImage takes the name for the trail and
    // the answer.
    writeImage(caller, room, image, "restore", file, std::move(reply));
}

} // namespace mivo
