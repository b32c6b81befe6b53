// The routes that need a room's line: set, check, write-preset, restore, and the history the
// writes keep.
#include "server/ServerApi.h"

#include "cli/ShownTexts.h"
#include "edit/FieldEditor.h"
#include "history/SnapshotStore.h"
#include "model/FieldTable.h"
#include "presets/PresetFile.h"
#include "server/FieldListing.h"
#include "server/JsonAnswers.h"
#include "venue/RoomReport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <memory>

namespace mivo {
namespace {

using SystemClock = std::chrono::system_clock;

// The user of the audit lines the drift watch writes.
constexpr const char* kDriftWatch = "drift watch";

// Given both before a job is queued and again when it runs, since the line can drop while the job
// waits its turn.
HttpResponse notLinked(const std::string& room) {
    return jsonError(409, "not linked", "the server does not hold the line of '" + room + "'");
}

// The console's own texts go into the audit trail, whatever language the caller reads.
std::string ownText(const FieldInfo& field, std::uint8_t code) {
    return cli::shownFieldText(field, code, Language::Chinese);
}

// Fields from this offset up need a processor with the extension block, so callers refuse them or
// count them as unconfirmed when the block is absent.
bool inExtension(const FieldInfo& field) {
    return field.offset >= layout::kExtensionBlockOffset;
}

std::string firstLine(const std::string& text) {
    // A text with no newline comes back whole, because find then gives npos. Link messages are cut
    // this way to fit the JSON errors and the audit detail.
    return text.substr(0, text.find('\n'));
}

// The fields among `offsets` whose code differs between `before` and `after`, each once, in
// the order given.
std::vector<const FieldInfo*> changedFields(const std::vector<std::size_t>& offsets,
                                            const ParameterImage& before,
                                            const ParameterImage& after) {
    std::vector<const FieldInfo*> out;
    for (const std::size_t at : offsets) {
        const FieldInfo* field = &fieldAt(at);
        // Only the two end states are compared, so an offset that returned to its old code is
        // dropped. The linear search keeps a field reached by several offsets from being listed
        // twice and preserves the order.
        if (before[at] != after[at] && std::find(out.begin(), out.end(), field) == out.end()) {
            out.push_back(field);
        }
    }
    return out;
}

// The image passed as `before` sets the direction of the audit rows: writes pass the old setting
// and then the new one, drift checks pass the preset and then the device.
std::vector<AuditedField> audited(const std::vector<const FieldInfo*>& fields,
                                  const ParameterImage& before, const ParameterImage& after) {
    std::vector<AuditedField> out;
    for (const FieldInfo* f : fields) {
        out.push_back({f->name, before[f->offset], ownText(*f, before[f->offset]), after[f->offset],
                       ownText(*f, after[f->offset])});
    }
    return out;
}

// A bridge's host, or the device itself: rooms behind one bridge are read one at a time.
std::string bridgeOf(const std::string& port) {
    // Cuts at the last colon: "host:4001" and "host:4002" both give "host" and so share a group,
    // while "COM3" has no colon and stays whole.
    const std::size_t colon = port.rfind(':');
    return colon == std::string::npos ? port : port.substr(0, colon);
}

} // namespace

// Works the changes out on a copy of the mirror, sends the resulting frames as live edits from the
// room's queue, then audits, publishes and answers. When verification is asked for, the room is
// read back before the reply.
void ServerApi::set(const HttpRequest& request, const Caller& caller, const VenueRoom& room,
                    std::vector<Change> changes, Reply reply) {
    RoomDesk& d = desk(room);
    // Turned away here, a room without a linked line gets neither a queue entry nor a raised
    // `changing`.
    if (d.line == nullptr || d.line->state() != LineState::Linked) {
        reply(notLinked(room.name));
        return;
    }
    // Only the exact value "1" asks for the read-back; a missing parameter or "true" leaves it
    // off.
    const bool verify = queryValue(request, "verify").value_or("") == "1";
    const Language language = requestLanguage(request);
    // Raised before queuing, so that the drift watch already passes over the room while this
    // request waits. It is lowered again in `end`.
    ++d.changing;
    // The job may run after this call has returned, so it copies the caller and the reply and owns
    // the changes. The desk is held by reference and must stay at the same address until the job
    // has finished.
    d.queue.run([this, &d, caller, changes = std::move(changes), verify, language,
                 reply](RoomQueue::Finished finished) {
        // Each way out of the job has to pass through here exactly once. A missed call would leave
        // `changing` raised, which keeps the drift watch off this room, and the queue would not
        // hear that the job is done.
        const auto end = [&d, reply, finished](HttpResponse response) {
            --d.changing;
            reply(std::move(response));
            finished();
        };
        RoomLine& line = *d.line;
        const std::string& name = d.room->name;
        // The line may have changed state while the job was queued. The mirror is needed too, as
        // the edits are worked out from it.
        if (line.state() != LineState::Linked || !line.mirror()) {
            end(notLinked(name));
            return;
        }
        // Every change by the page's rules, in the order given, before any frame goes out: a
        // refused one stops them all.
        const ParameterImage before = *line.mirror();
        // Shared, because the callbacks below still need the image after this closure has
        // returned. The editor works on this same image, so a later change in the list is judged
        // with the earlier ones already applied.
        auto expected = std::make_shared<ParameterImage>(before);
        FieldEditor editor(*expected);
        std::vector<std::string> frames;
        std::vector<std::size_t> touched;
        for (const Change& c : changes) {
            if (!line.extension() && inExtension(*c.field)) {
                end(jsonError(422, "refused",
                              c.field->name +
                                  ": the processor has no extension block, so the other values "
                                  "of the band are unknown; nothing was sent"));
                return;
            }
            const EditOutcome edit = editor.set(c.field->offset, c.code);
            if (!edit.accepted) {
                end(jsonError(422, "refused",
                              c.field->name + " " + std::to_string(c.code) + ": " + edit.refusal +
                                  "; nothing was sent"));
                return;
            }
            // One edit can give several frames and also move other fields, whose offsets come back
            // as `tied`. Collecting those as well lets tied fields reach the audit trail and the
            // events.
            frames.insert(frames.end(), edit.frames.begin(), edit.frames.end());
            touched.push_back(c.field->offset);
            touched.insert(touched.end(), edit.tied.begin(), edit.tied.end());
        }
        // Compares the first image with the last, not step by step. If a request takes a field
        // from 3 to 5 and back to 3, the frames of both edits are sent, yet the field is not
        // listed as changed.
        const std::vector<const FieldInfo*> changed = changedFields(touched, before, *expected);
        line.sendLive(
            frames, *expected,
            [this, &d, caller, changes, changed, before, expected, verify, language,
             end](bool sent) {
                // Taken once, so that lastChange and all events of this request carry the same
                // time.
                const SystemClock::time_point now = SystemClock::now();
                AuditEntry entry{caller.user->name,
                                 caller.client,
                                 d.room->name,
                                 "set",
                                 audited(changed, before, *expected),
                                 {},
                                 {},
                                 {}};
                if (!sent) {
                    // Live frames get no reply: any of them may have gone before the line did.
                    entry.detail = "the line failed while sending: the frames may not have arrived";
                }
                // The trail comes before the desk's state and the events: if audit hands back a
                // response, that becomes the reply and the steps below are left out. The entry is
                // written even when no field changed.
                if (auto failed = audit(entry)) {
                    end(*failed);
                    return;
                }
                if (!changed.empty()) {
                    d.lastChange = now;
                    d.lastChangeBy = caller.user->name;
                }
                // Tied fields get an event too, though the reply below names only the fields asked
                // for. Code and text come from the final image, so a field changed twice gives one
                // event.
                for (const FieldInfo* f : changed) {
                    if (publish_) {
                        publish_(d.room->name,
                                 compactJson({{"event", "change"},
                                              {"room", qs(d.room->name)},
                                              {"field", qs(f->name)},
                                              {"code", int((*expected)[f->offset])},
                                              {"text", qs(ownText(*f, (*expected)[f->offset]))},
                                              {"user", qs(caller.user->name)},
                                              {"time", isoTime(now)}}));
                    }
                }
                if (!sent) {
                    end(jsonError(502, "line failed",
                                  "the line of '" + d.room->name +
                                      "' failed while the frames went out: they may not have "
                                      "arrived"));
                    return;
                }
                // Reports the codes left after all changes: a field asked for as 3 and then as 5
                // appears once, with 5, since both inserts use the same key and the same final
                // image.
                QJsonObject fields;
                for (const Change& c : changes) {
                    fields.insert(qs(c.field->name),
                                  codeAndText(*c.field, (*expected)[c.field->offset], language));
                }
                if (!verify) {
                    end(jsonAnswer(
                        {{"room", qs(d.room->name)}, {"status", "sent"}, {"fields", fields}}));
                    return;
                }
                // Still inside the same queue job: `finished` is called only after the read-back
                // has been judged.
                d.line->reread([&d, changes, expected, fields, end](const LinkResult& read) {
                    if (!read.ok || !d.line->mirror()) {
                        end(jsonError(502, "not verified",
                                      "sent, but reading the room back failed: " +
                                          firstLine(read.message)));
                        return;
                    }
                    const ParameterImage& back = *d.line->mirror();
                    QJsonObject holds;
                    bool all = true;
                    for (const Change& c : changes) {
                        // A read that brought no extension block cannot confirm an extension
                        // field, so such a field counts as not held whatever the mirror contains.
                        const bool held = (read.extension || !inExtension(*c.field)) &&
                                          back[c.field->offset] == (*expected)[c.field->offset];
                        holds.insert(qs(c.field->name), held);
                        all = all && held;
                    }
                    // A mismatch is an ordinary answer here, unlike a failed read. With two
                    // changes of which one held, the status is "differs" and `holds` has true for
                    // one field and false for the other.
                    end(jsonAnswer({{"room", qs(d.room->name)},
                                    {"status", all ? "verified" : "differs"},
                                    {"fields", fields},
                                    {"holds", holds}}));
                });
            });
    });
}

// Rereads the room and, if that worked and there is a preset, keeps a snapshot and renews drift
// and lastCheck before `done` runs. After a failed read `done` runs as well, with the old drift
// still in place, so callers must look at the result first. Both callers use it from within the
// room's queue.
void ServerApi::readAndCompare(RoomDesk& d, std::function<void(const LinkResult&)> done) {
    d.line->reread([this, &d, done](const LinkResult& read) {
        if (read.ok && d.line->mirror() && d.room->presetImage) {
            const ParameterImage device = *d.line->mirror();
            SnapshotStore(historyFolder()).save(d.room->name, SnapshotKind::Read, device);
            // Drift is the number of differing fields. The extension block counts only if both
            // this read and the preset have it; otherwise there would be nothing to compare it
            // with.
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
    // Both optionals are dereferenced below, so nothing is published until a comparison has filled
    // them.
    if (publish_ && d.drift && d.lastCheck) {
        publish_(d.room->name, compactJson({{"event", "check"},
                                            {"room", qs(d.room->name)},
                                            {"drift", *d.drift},
                                            {"time", isoTime(*d.lastCheck)}}));
    }
}

// Reads the room and answers with the fields that differ from its preset. The preset is asked for
// before the line, so a room with neither gets "no preset".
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
            // readAndCompare stores only the count, so the fields themselves are worked out here
            // from the same fresh mirror. The extension rule must match the one used there, or the
            // answer and the stored drift would disagree.
            const std::vector<FieldDifference> differences =
                differingFields(device, preset, read.extension && d.room->presetHasExtension);
            if (!differences.empty()) {
                std::vector<const FieldInfo*> fields;
                for (const FieldDifference& diff : differences) {
                    fields.push_back(diff.field);
                }
                // The preset is the before side and the device the after side: a field with 4 in
                // the preset and 6 on the device is recorded as 4 to 6. A requested check records
                // drift each time it finds some, even if it has not moved since the last check.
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
                // By now readAndCompare has already stored and published the drift; an audit
                // failure only replaces the list of differences in the reply.
                if (auto failed = audit(entry)) {
                    reply(*failed);
                    finished();
                    return;
                }
            }
            // Without differences this stays empty, and the answer has a drift of 0 with no audit
            // entry behind it.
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

// Writes a whole image in a fixed order within one queue job: read, keep the old setting, write,
// read back, compare, audit, answer. `action` is more than a label for the trail: "write preset"
// changes how the read-back is compared, and "restore" adds the snapshot's name to the answer.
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
        // As in `set`, each path must end here once, or `changing` stays raised and the queue
        // waits for `finished`.
        const auto end = [&d, reply, finished](HttpResponse response) {
            --d.changing;
            reply(std::move(response));
            finished();
        };
        const std::string name = d.room->name;
        if (d.line->state() != LineState::Linked) {
            end(notLinked(name));
            return;
        }
        // Copied into the nested closures, which can run after this one has returned.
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
            // A copy, because the read-back renews the mirror while the old codes are still needed
            // for the audit rows.
            const ParameterImage before = *d.line->mirror();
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
                // Only a write that succeeded leaves a snapshot of kind Write. If saving that one
                // fails, `after` stays empty and the request goes on, since the processor already
                // has the new setting.
                if (written.ok) {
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
                    // Empty unless the read-back worked; the steps below use this to tell a real
                    // reading from an assumed one.
                    std::optional<ParameterImage> holds;
                    if (back.ok && d.line->mirror()) {
                        holds = *d.line->mirror();
                        store.save(name, SnapshotKind::Read, *holds);
                        // A preset without an extension block says nothing about those fields, so
                        // after "write preset" they are then not compared. For other actions they
                        // count whenever the read-back includes them.
                        const bool extension = back.extension && (action != "write preset" ||
                                                                  d.room->presetHasExtension);
                        differences = differingFields(*holds, image, extension);
                    }
                    // The earliest failure is the one reported: a failed write is named as such
                    // even if the read-back then fails too or shows differences.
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
                    // A whole write has no list of touched fields, so the offset of each field in
                    // the table is offered and changedFields keeps those that moved.
                    std::vector<std::size_t> offsets;
                    for (const FieldInfo& f : FieldTable()) {
                        offsets.push_back(f.offset);
                    }
                    // If the read-back failed, the image meant for the processor stands in, and
                    // the codes recorded below are the intended ones. With a reading, only real
                    // movement counts: a field at 2 before, 7 in the image and 2 read back is a
                    // difference from the image but not a change.
                    const ParameterImage now = holds.value_or(image);
                    const std::vector<const FieldInfo*> changed =
                        changedFields(offsets, before, now);
                    // Failed writes get an entry as well, with the problem as its detail. The
                    // entry also names the snapshot kept before the write, the setting that can be
                    // restored.
                    AuditEntry entry{caller.user->name,
                                     caller.client,
                                     name,
                                     action,
                                     audited(changed, before, now),
                                     kept.file,
                                     after,
                                     problem.empty() ? "verified" : problem};
                    // Only the file name goes into the trail, and nothing is added when the image
                    // came without a source.
                    if (!source.empty()) {
                        entry.detail += "; from " + source.filename().string();
                    }
                    if (auto failed = audit(entry)) {
                        end(*failed);
                        return;
                    }
                    const SystemClock::time_point when = SystemClock::now();
                    if (!changed.empty()) {
                        d.lastChange = when;
                        d.lastChangeBy = caller.user->name;
                    }
                    // Drift is measured against the room's preset, not against `image`: a restored
                    // snapshot can verify completely and still leave drift. Without a reading the
                    // earlier figure stands.
                    if (holds && d.room->presetImage) {
                        d.drift = static_cast<int>(
                            differingFields(*holds, *d.room->presetImage,
                                            back.extension && d.room->presetHasExtension)
                                .size());
                        d.lastCheck = when;
                        publishCheck(d);
                    }
                    // Events follow what moved, not whether the write verified, so listeners hear
                    // of the fields a partial write did change.
                    for (const FieldInfo* f : changed) {
                        if (publish_) {
                            publish_(name, compactJson({{"event", "change"},
                                                        {"room", qs(name)},
                                                        {"field", qs(f->name)},
                                                        {"code", int(now[f->offset])},
                                                        {"text", qs(ownText(*f, now[f->offset]))},
                                                        {"user", qs(caller.user->name)},
                                                        {"time", isoTime(when)}}));
                        }
                    }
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

// Works from the history folder alone, with neither the line nor the queue, so it also answers for
// a room that is not linked.
HttpResponse ServerApi::history(const VenueRoom& room) {
    QJsonArray list;
    for (const Snapshot& s : SnapshotStore(historyFolder()).list(room.name)) {
        // "2026-12-16 13:52:20.123" in UTC
        QString time = qs(s.time);
        // With the "Z" added below, the example becomes "2026-12-16T13:52:20.123Z".
        time.replace(' ', 'T');
        list.append(QJsonObject{{"snapshot", qs(s.file.filename().string())},
                                {"time", time + "Z"},
                                {"kind", qs(std::string(snapshotKindName(s.kind)))}});
    }
    return jsonAnswer({{"room", qs(room.name)}, {"snapshots", list}});
}

// Settles the body, the name and the file before handing over to writeImage, which checks the
// line. A bad request therefore gets its 400, 404 or 422 even if the room is not linked.
void ServerApi::restore(const HttpRequest& request, const Caller& caller, const VenueRoom& room,
                        Reply reply) {
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    // A missing key yields an undefined value, which is not a string, so {} is refused just like
    // {"snapshot": 5}.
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
        // Compared with the bare file name of each listed snapshot, so a text with a folder in it
        // matches nothing.
        if (s.file.filename().string() == wanted) {
            file = s.file;
        }
    }
    if (file.empty()) {
        reply(jsonError(404, "no such snapshot",
                        "the history of '" + room.name + "' holds no snapshot '" + wanted + "'"));
        return;
    }
    ParameterImage image;
    const PresetResult loaded = loadPreset(file, image);
    // Whatever loadPreset objects to stops the restore here, before a job is queued or anything is
    // sent.
    if (!loaded.ok()) {
        reply(jsonError(422, "refused", wanted + ": " + loaded.message));
        return;
    }
    // The file travels along as the source; its name ends up in the audit detail and in the
    // answer.
    writeImage(caller, room, image, "restore", file, std::move(reply));
}

// Starts one round of the drift watch. Rooms fit for a check are grouped by bridge, and each group
// runs as its own chain of queued jobs, so a slow bridge does not hold up the others.
void ServerApi::checkDrift() {
    std::map<std::string, std::shared_ptr<std::vector<RoomDesk*>>> bridges;
    for (const VenueRoom& room : venue_.rooms) {
        RoomDesk& d = desk(room);
        // A room a client is changing is left for the next round.
        if (d.line == nullptr || !d.pausedBy.empty() || d.line->state() != LineState::Linked ||
            !room.presetImage || d.changing > 0 || d.checking) {
            continue;
        }
        auto& list = bridges[bridgeOf(room.port)];
        if (!list) {
            // Shared, because the chain of callbacks goes on using the list after this function
            // and its map are gone.
            list = std::make_shared<std::vector<RoomDesk*>>();
        }
        list->push_back(&d);
        // Stays set until the room's turn is over, so a round that starts before this one has
        // ended does not queue the room twice.
        d.checking = true;
    }
    for (auto& [bridge, rooms] : bridges) {
        // Rooms A, B, C are stored as C, B, A, and pop_back then gives A first.
        std::reverse(rooms->begin(), rooms->end()); // taken from the back, in the venue's order
        checkNextOnBridge(rooms);
    }
}

// Checks one room in its own queue and calls itself for the next only when that one is done, so a
// round has one read at a time on a bridge. An empty list ends the chain.
void ServerApi::checkNextOnBridge(std::shared_ptr<std::vector<RoomDesk*>> rooms) {
    if (rooms->empty()) {
        return;
    }
    RoomDesk& d = *rooms->back();
    rooms->pop_back();
    d.queue.run([this, &d, rooms](RoomQueue::Finished finished) {
        // Each path of the job has to end here: otherwise the room would stay marked as checking,
        // later rounds would skip it, and the remaining rooms of the bridge would not get their
        // turn. The room's queue is released before the next room is started.
        const auto next = [this, &d, rooms, finished] {
            d.checking = false;
            finished();
            checkNextOnBridge(rooms);
        };
        // The tests of checkDrift are repeated, since a client may have queued a change or the
        // line may have dropped in the meantime. The room is passed over and the chain goes on.
        if (d.line->state() != LineState::Linked || d.changing > 0 || !d.pausedBy.empty()) {
            next();
            return;
        }
        // Taken before the read, because readAndCompare overwrites d.drift.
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
            // Reached after a failed read too, so one room that does not answer does not stop
            // those behind the same bridge.
            next();
        });
    });
}

} // namespace mivo
