// A set: each change by the rules of the page that owns the field, its frames on the room's
// line, the audit line and the events; with ?verify=1 the room read back.
#include "server/ServerApi.h"

#include "access/Roles.h"
#include "cli/ShownTexts.h"
#include "edit/FieldEditor.h"
#include "edit/FieldValue.h"
#include "model/NearestNames.h"

#include "model/FieldTable.h"
#include "server/FieldListing.h"
#include "server/JsonAnswers.h"
#include "server/RoomRouteSupport.h"
#include "venue/RoomReport.h"
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace mivo {

using SystemClock = std::chrono::system_clock;

// Answers through reply exactly once, either at once when the room has no linked line or from the
// queued job. The changes come from readChanges, so rights and single-field rules are already
// settled; what is left here are the rules that need the room's current values.
void ServerApi::set(const HttpRequest& request, const Caller& caller, const VenueRoom& room,
                    std::vector<Change> changes, Reply reply) {
    RoomDesk& d = desk(room);
    if (d.line == nullptr || d.line->state() != LineState::Linked) {
        reply(notLinked(room.name));
        return;
    }
    const bool verify = queryValue(request, "verify").value_or("") == "1";
    const Language language = requestLanguage(request);
    // Counts the set from the moment it is queued, so a waiting one counts too. Each way out of
    // the job has to go through end, or the counter stays up and finished is never called.
    ++d.changing;
    d.queue.run([this, &d, caller, changes = std::move(changes), verify, language,
                 reply](RoomQueue::Finished finished) {
        // Copied into the later callbacks, and so carries reply and finished along. finished comes
        // last, when the counter is down and the answer is out.
        const auto end = [&d, reply, finished](HttpResponse response) {
            --d.changing;
            reply(std::move(response));
            finished();
        };
        RoomLine& line = *d.line;
        const std::string& name = d.room->name;
        // Asked again because the line may have dropped while the job waited its turn. The mirror
        // is needed too: without the room's values there is nothing to edit.
        if (line.state() != LineState::Linked || !line.mirror()) {
            end(notLinked(name));
            return;
        }
        // Every change by the page's rules, in the order given, before any frame goes out: a
        // refused one stops them all.
        const ParameterImage before = *line.mirror();
        // The editor works on this image in place, and the callbacks below read it after this
        // function has returned; hence the shared pointer. before stays as it was for comparison.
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
            frames.insert(frames.end(), edit.frames.begin(), edit.frames.end());
            // Setting one field can move others tied to it. Their offsets are noted as well, so
            // that the audit line and the events can cover fields the caller did not name.
            touched.push_back(c.field->offset);
            touched.insert(touched.end(), edit.tied.begin(), edit.tied.end());
        }
        const std::vector<const FieldInfo*> changed = changedFields(touched, before, *expected);
        line.sendLive(
            frames, *expected,
            [this, &d, caller, changes, changed, before, expected, verify, language,
             end](bool sent) {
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
                // The frames have been handed to the line by now, so this error speaks of the
                // trail and does not mean the room is unchanged. No change events go out in that
                // case.
                if (auto failed = audit(entry)) {
                    end(*failed);
                    return;
                }
                // Stands before the test of sent: after a failed send some frames may still have
                // arrived, so listeners are told the expected codes then too.
                publishChanges(d, changed, *expected, caller.user->name, now);
                if (!sent) {
                    end(jsonError(502, "line failed",
                                  "the line of '" + d.room->name +
                                      "' failed while the frames went out: they may not have "
                                      "arrived"));
                    return;
                }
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
                        // When the read brought no extension block, the bytes there say nothing
                        // about the room, so such a field counts as not held whatever they
                        // contain.
                        const bool held = (read.extension || !inExtension(*c.field)) &&
                                          back[c.field->offset] == (*expected)[c.field->offset];
                        holds.insert(qs(c.field->name), held);
                        all = all && held;
                    }
                    // One field that does not hold turns the status to differs, and holds tells
                    // which. Unlike a mismatch in writeImage, this goes out as an ordinary answer.
                    end(jsonAnswer({{"room", qs(d.room->name)},
                                    {"status", all ? "verified" : "differs"},
                                    {"fields", fields},
                                    {"holds", holds}}));
                });
            });
    });
}

// Shared by set and writeImage, which call it after the audit line is written. It stamps the desk
// with who changed the room and when, then sends one event per field.
void ServerApi::publishChanges(RoomDesk& d, const std::vector<const FieldInfo*>& fields,
                               const ParameterImage& image, const std::string& user,
                               SystemClock::time_point when) {
    if (fields.empty()) {
        return;
    }
    d.lastChange = when;
    d.lastChangeBy = user;
    for (const FieldInfo* f : fields) {
        if (publish_) {
            publish_(d.room->name,
                     compactJson({{"event", "change"},
                                  {"room", qs(d.room->name)},
                                  {"field", qs(f->name)},
                                  {"code", int(image[f->offset])},
                                  {"text", qs(ownText(*f, image[f->offset]))},
                                  {"user", qs(user)},
                                  {"time", isoTime(when)}}),
                     false);
        }
    }
}

// Every change is checked against the caller's rights and the field's rules before the room's
// line is asked for.
std::optional<HttpResponse> ServerApi::readChanges(const HttpRequest& request,
                                                   const UserEntry& user, const std::string& room,
                                                   std::vector<Change>& changes) {
    // On a refusal changes may already hold the entries that passed before it; roomRoute drops the
    // whole list then, so no part of a set goes through.
    QJsonObject object;
    std::string detail;
    if (!parseObject(request.body, object, detail)) {
        return jsonError(400, "bad JSON", detail);
    }
    if (object.isEmpty()) {
        return jsonError(400, "bad JSON", "name at least one field to set");
    }
    // QJsonObject keeps its keys sorted, so the changes come out in key order and not in the order
    // of the body. set applies them in this order.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string name = it.key().toStdString();
        const FieldInfo* field = findField(name);
        if (field == nullptr) {
            std::string nearest;
            for (const std::string& candidate : nearestFieldNames(name)) {
                nearest += (nearest.empty() ? "" : ", ") + candidate;
            }
            return jsonError(400, "unknown field",
                             "no field '" + name + "'" +
                                 (nearest.empty() ? "" : "; nearest: " + nearest));
        }
        const QJsonValue value = it.value();
        std::optional<int> code;
        if (value.isObject() && value.toObject().value("text").isString()) {
            // The field must be one the user may set at all before its text is looked at.
            if (policy_.settable(user).count(name) == 0) {
                return jsonError(403, "not allowed",
                                 "a " + std::string(roleName(user.role)) + " may not set " + name);
            }
            std::string error;
            // A text of either language, as mivo-cli set --text takes it.
            code = parseFieldValue(field->offset,
                                   value.toObject().value("text").toString().toStdString(), true,
                                   error, cli::englishTexts());
            if (!code) {
                return jsonError(422, "refused", name + ": " + error);
            }
        } else {
            // The range is tested before the cast, which is undefined for a double outside the
            // range of int. The comparison then rejects fractions: 12.5 becomes 12, which differs,
            // while 12.0 passes as 12.
            const double number = value.toDouble(-1);
            if (!value.isDouble() || number < 0 || number > 255 ||
                number != static_cast<int>(number)) {
                return jsonError(400, "bad JSON",
                                 name + " takes a code from 0 to 255 or {\"text\": TEXT}");
            }
            code = static_cast<int>(number);
        }
        // Can only fail for a text, as a number was tested above. It has to come before the cast
        // to std::uint8_t below, where 256 would turn into 0 and be judged as another code.
        if (*code < 0 || *code > 255) {
            return jsonError(422, "refused", name + ": no code " + std::to_string(*code));
        }
        if (auto refusal = policy_.maySet(user, room, *field, static_cast<std::uint8_t>(*code))) {
            return refusal->kind == AccessRefusal::Kind::NoSuchRoom
                       ? jsonError(404, "no such room", "no room '" + room + "'")
                       : jsonError(403, "not allowed", refusal->detail);
        }
        // Comes after the rights, so someone who may not set the field hears that first. Rules
        // that depend on the room's other values wait for the editor in set.
        if (const std::string why = fieldRefusal(field->offset, *code); !why.empty()) {
            return jsonError(422, "refused", name + " " + std::to_string(*code) + ": " + why);
        }
        changes.push_back({field, *code});
    }
    return std::nullopt;
}

} // namespace mivo
