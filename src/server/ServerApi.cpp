/*
 * Sorts each HTTP request to its answer and keeps what the answers share: logins, tokens, the
 * audit trail and one desk per room. handle sends room paths to roomRoute, which checks token,
 * room name, rights and line in turn before it starts an action; everything else goes to
 * answerAtOnce. A login runs in three steps, beginLogin, checkLogin and finishLogin. State changes
 * of a line reach listeners through publishState, and mayReceive decides who may hear of a room. A
 * desk has no line until attachLine gives it one, and openAudit also settles where the history
 * lies.
 */
#include "server/ServerApi.h"

#include "access/Roles.h"
#include "access/Secrets.h"
#include "access/Sha256.h"
#include "history/SnapshotStore.h"
#include "model/FieldTable.h"
#include "server/FieldListing.h"
#include "server/JsonAnswers.h"
#include "server/StaticFiles.h"
#include "venue/VenueMetrics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>
#include <vector>

namespace mivo {
namespace {

// Turns the tables of the venue file, keyed by role name, into those the policy takes. A name that
// parseRole does not know is skipped and adds no rights.
std::map<Role, RoleFields> policyRoles(const std::map<std::string, VenueRoleFields>& venueRoles) {
    std::map<Role, RoleFields> roles;
    for (const auto& [name, table] : venueRoles) {
        const std::optional<Role> role = parseRole(name);
        if (!role) {
            continue; // the venue file admits staff and manager tables only
        }
        RoleFields& out = roles[*role];
        for (const auto& [field, range] : table.fields) {
            out.fields[field] = RoleFields::Range{range.min, range.max};
        }
    }
    return roles;
}

// Always gives at least one part, so handle may look at parts[0]: an empty path gives one empty
// part, Bar/set gives Bar and set, and Bar/ gives Bar and an empty second part.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = path.find('/', start);
        parts.push_back(
            path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

HttpResponse methodNotAllowed(const char* allowed) {
    HttpResponse response = jsonError(405, "method not allowed", std::string("use ") + allowed);
    response.headers.emplace_back("Allow", allowed);
    return response;
}

} // namespace

// policy_ is built from venue_.roles, not from the parameter, which has been moved from by then.
// This needs venue_ declared before policy_, since members are initialised in order of
// declaration.
ServerApi::ServerApi(Venue venue, UsersFile users, Options options)
    : venue_(std::move(venue)), users_(std::move(users)), options_(std::move(options)),
      policy_(policyRoles(venue_.roles)) {
    for (const VenueRoom& room : venue_.rooms) {
        // Each desk points into venue_.rooms, so that vector must not grow or be replaced while
        // the server runs.
        desks_[room.name].room = &room;
    }
}

// Keeps only the address of the line, here and in the observer, so the caller still owns it and
// has to keep it alive as long as it may be used. A name the venue does not know is ignored.
void ServerApi::attachLine(const std::string& room, RoomLine& line) {
    const auto found = desks_.find(room);
    if (found == desks_.end()) {
        return;
    }
    found->second.line = &line;
    const VenueRoom* venueRoom = found->second.room;
    line.setStateObserver([this, venueRoom, &line] {
        // Every link begins with a read, kept as the window keeps its reads.
        if (line.state() == LineState::Linked && line.mirror() && audit_.file().has_parent_path()) {
            // The history lies beside the audit file, so without a folder there the read is not
            // kept.
            SnapshotStore(historyFolder())
                .save(venueRoom->name, SnapshotKind::Read, *line.mirror());
        }
        // Runs on every state change, not only on a link. The desk already holds the line by now,
        // which stateOf relies on.
        publishState(*venueRoom);
    });
}

ServerApi::RoomDesk& ServerApi::desk(const VenueRoom& room) {
    return desks_.at(room.name);
}

// A room that was never given a line counts as unreachable, so callers need no null check of their
// own.
LineState ServerApi::stateOf(const VenueRoom& room) const {
    const RoomLine* line = desks_.at(room.name).line;
    return line != nullptr ? line->state() : LineState::Unreachable;
}

std::filesystem::path ServerApi::historyFolder() const {
    return audit_.file().parent_path();
}

bool ServerApi::openAudit(const std::filesystem::path& file, std::string& error) {
    return audit_.open(file, error);
}

// Returns nothing when the entry is written, otherwise the error the caller has to send in place
// of its own answer.
std::optional<HttpResponse> ServerApi::audit(const AuditEntry& entry) {
    std::string error;
    if (!audit_.append(entry, std::chrono::system_clock::now(), error)) {
        // Nothing is answered as done that the trail does not hold.
        return jsonError(500, "audit trail not written", error);
    }
    return std::nullopt;
}

const VenueRoom* ServerApi::findRoom(const std::string& name) const {
    for (const VenueRoom& room : venue_.rooms) {
        if (room.name == name) {
            return &room;
        }
    }
    return nullptr;
}

namespace {

// A state event or room entry names the installer who holds a paused room.
QJsonObject withPausedBy(QJsonObject object, const std::string& pausedBy) {
    if (!pausedBy.empty()) {
        object.insert("pausedBy", QString::fromStdString(pausedBy));
    }
    return object;
}

// The token of Authorization: Bearer TOKEN; empty without one.
std::string bearerToken(const HttpRequest& request) {
    const std::string header = request.header("authorization");
    static const std::string kBearer = "bearer ";
    // Only the scheme is lowered, as HTTP ignores its case while the token's case matters: BEARER
    // aB3 gives aB3. A header shorter than the scheme simply fails the comparison.
    std::string scheme = header.substr(0, kBearer.size());
    for (char& c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme == kBearer ? header.substr(kBearer.size()) : std::string();
}

} // namespace

std::string ServerApi::eventsToken(const HttpRequest& request) {
    std::string token = bearerToken(request);
    // A browser cannot give a WebSocket a header of its own.
    if (token.empty()) {
        token = queryValue(request, "token").value_or("");
    }
    return token;
}

std::optional<HttpResponse> ServerApi::authenticate(const HttpRequest& request, Caller& caller) {
    // A token in the query counts only for the events path; elsewhere it has to come in the
    // header.
    const bool events = request.target.substr(0, request.target.find('?')) == "/api/events";
    caller.token = events ? eventsToken(request) : bearerToken(request);
    if (caller.token.empty()) {
        HttpResponse response =
            jsonError(401, "not logged in", "send Authorization: Bearer TOKEN from /api/login");
        response.headers.emplace_back("WWW-Authenticate", "Bearer");
        return response;
    }
    // The user is looked up afresh on every request, and a token whose user is not in the list is
    // refused like an expired one. After success caller.user is not null, which the routes rely
    // on.
    const std::optional<std::string> name = tokens_.userOf(caller.token, clock_());
    caller.user = name ? users_.find(*name) : nullptr;
    if (caller.user == nullptr) {
        HttpResponse response =
            jsonError(401, "not logged in", "the token has expired or was never issued");
        // invalid_token tells the client to log in again, where the answer above only says that
        // credentials are missing.
        response.headers.emplace_back("WWW-Authenticate", "Bearer error=\"invalid_token\"");
        return response;
    }
    return std::nullopt;
}

void ServerApi::handle(const HttpRequest& request, const std::string& client, Reply reply) {
    static const std::string kRooms = "/api/rooms/";
    const std::string path = request.target.substr(0, request.target.find('?'));
    if (path.rfind(kRooms, 0) == 0) {
        // Split before decoding, so a %2F inside a room name does not cut it in two; roomRoute
        // decodes the part afterwards.
        const std::vector<std::string> parts = split(path.substr(kRooms.size()));
        const bool get = request.method == "GET" || request.method == "HEAD";
        const bool post = request.method == "POST";
        if (parts.size() == 1) {
            if (!get) {
                reply(methodNotAllowed("GET"));
                return;
            }
            roomRoute(request, client, parts[0], "", std::move(reply));
            return;
        }
        static const std::set<std::string> kPostActions = {"set", "check", "write-preset",
                                                           "restore"};
        if (parts.size() == 2 && (parts[1] == "history" || kPostActions.count(parts[1]) != 0)) {
            const bool wantsGet = parts[1] == "history";
            // The wrong method on a known action is a 405. An unknown action or a third part is
            // not caught here and falls to answerAtOnce.
            if (wantsGet ? !get : !post) {
                reply(methodNotAllowed(wantsGet ? "GET" : "POST"));
                return;
            }
            roomRoute(request, client, parts[0], parts[1], std::move(reply));
            return;
        }
    }
    reply(answerAtOnce(request, client));
}

HttpResponse ServerApi::answerAtOnce(const HttpRequest& request, const std::string& client) {
    const std::size_t query = request.target.find('?');
    const std::string path = request.target.substr(0, query);
    const bool get = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";

    if (path == "/api/login") {
        return post ? login(request, client) : methodNotAllowed("POST");
    }
    if (path == "/api/logout") {
        return post ? logout(request) : methodNotAllowed("POST");
    }
    if (path == "/metrics") {
        return get ? metrics(request) : methodNotAllowed("GET");
    }
    if (path == "/api/rooms") {
        return get ? rooms(request) : methodNotAllowed("GET");
    }
    if (path == "/api/events") {
        if (!get) {
            return methodNotAllowed("GET");
        }
        if (auto refusal = refuseEvents(request)) {
            return *refusal;
        }
        return jsonError(400, "not a WebSocket", "GET /api/events needs a WebSocket upgrade");
    }
    if (get) {
        // Comes after the API paths, so no file can take the place of one of them.
        if (auto file = staticFile(path)) {
            return *file;
        }
    }
    return jsonError(404, "not found", "no such resource");
}

bool ServerApi::isLogin(const HttpRequest& request) {
    return request.method == "POST" &&
           request.target.substr(0, request.target.find('?')) == "/api/login";
}

// Does the three steps in one go. checkLogin needs nothing but the LoginCheck, while the steps
// around it touch the guard, the trail and the tokens.
HttpResponse ServerApi::login(const HttpRequest& request, const std::string& client) {
    std::variant<HttpResponse, LoginCheck> begun = beginLogin(request, client);
    if (auto* answer = std::get_if<HttpResponse>(&begun)) {
        return std::move(*answer);
    }
    const LoginCheck& check = std::get<LoginCheck>(begun);
    return finishLogin(check, checkLogin(check));
}

// Gives either a finished refusal or what checkLogin needs, with the hash copied in. No secret is
// compared yet.
std::variant<HttpResponse, ServerApi::LoginCheck> ServerApi::beginLogin(const HttpRequest& request,
                                                                        const std::string& client) {
    QJsonObject object;
    std::string detail;
    if (!parseObject(request.body, object, detail)) {
        return jsonError(400, "bad JSON", detail);
    }
    if (!object.value("user").isString() || !object.value("pin").isString()) {
        return jsonError(400, "bad JSON", "a login is {\"user\": NAME, \"pin\": PIN}");
    }
    const std::string name = object.value("user").toString().toStdString();
    if (const std::string problem = userNameProblem(name); !problem.empty()) {
        return jsonError(400, "bad user name", problem);
    }
    if (auto locked = refuseLockedOut(name, client)) {
        return std::move(*locked);
    }
    const UserEntry* user = users_.find(name);
    // An unknown user goes on with an empty hash and fails only in finishLogin, the same way as a
    // wrong PIN.
    return LoginCheck{name, object.value("pin").toString().toStdString(),
                      user != nullptr ? user->hash : "", client};
}

bool ServerApi::checkLogin(const LoginCheck& check) {
    // An unknown user costs the same hash check as a known one, so the time of the answer does
    // not tell which names exist.
    static const std::string unknownUserHash = hashSecret("no such user").value_or("");
    const bool matches =
        secretMatches(check.hash.empty() ? unknownUserHash : check.hash, check.secret);
    // The empty hash still has to fail: a PIN that happens to fit unknownUserHash must not log in
    // a user who does not exist.
    return matches && !check.hash.empty();
}

std::optional<HttpResponse> ServerApi::refuseLockedOut(const std::string& name,
                                                       const std::string& client) {
    const std::chrono::seconds locked = guard_.lockedFor(name, clock_());
    if (locked.count() <= 0) {
        return std::nullopt;
    }
    // Counts as a failed login in the metrics and the trail, but guard_.failed is not called:
    // trying again while locked out is not reported to the guard as another failure.
    ++loginFailures_;
    if (auto failed = audit({name, client, "", "login failed", {}, {}, {}, "locked out"})) {
        return failed;
    }
    HttpResponse response =
        jsonError(429, "locked out",
                  "too many failed logins: try again in " + std::to_string(locked.count()) + " s");
    response.headers.emplace_back("Retry-After", std::to_string(locked.count()));
    return response;
}

// matches has to come from checkLogin for this same check. Lockout, failure count, trail and token
// are all settled here.
HttpResponse ServerApi::finishLogin(const LoginCheck& check, bool matches) {
    const std::string& name = check.user;
    // Checks run while others end: a lockout that came about meanwhile holds, whatever this
    // one's PIN, so that checks begun together buy no more guesses than checks one by one.
    if (auto locked = refuseLockedOut(name, check.client)) {
        return std::move(*locked);
    }
    const Clock::time_point now = clock_();
    const UserEntry* user = users_.find(name);
    AuditEntry entry{name, check.client, "", "login failed", {}, {}, {}, {}};
    if (user == nullptr || !matches) {
        ++loginFailures_;
        // Unknown names are counted as well, so they lock like known ones and the lockout tells
        // nothing about who exists.
        const bool locks = guard_.failed(name, now);
        // The trail gets the true reason, the caller only the common answer below.
        entry.detail =
            user == nullptr ? "no such user" : "wrong " + std::string(secretWord(user->role));
        if (locks) {
            entry.detail += "; locked out";
        }
        if (auto failed = audit(entry)) {
            return *failed;
        }
        // One answer whether the user exists or not.
        return jsonError(401, "login failed", "no such user, or a wrong PIN or password");
    }

    guard_.succeeded(name);
    entry.action = "login";
    // Written before the token is issued: a login the trail cannot hold gives out no token.
    if (auto failed = audit(entry)) {
        return *failed;
    }
    const std::string token = tokens_.issue(name, now);
    // expires is wall-clock time, while the token itself runs on clock_. expiresIn gives the
    // lifetime in seconds, 3600 if it were one hour, and does not depend on the client's clock
    // being right.
    return jsonAnswer(
        {{"token", qs(token)},
         {"user", qs(name)},
         {"role", qs(std::string(roleName(user->role)))},
         {"expires", isoTime(std::chrono::system_clock::now() + TokenStore::kLifetime)},
         {"expiresIn", static_cast<qint64>(std::chrono::seconds(TokenStore::kLifetime).count())}});
}

// Revokes just the token the request came with. A token that no longer holds is refused by
// authenticate, so a second logout with the same one gets 401.
HttpResponse ServerApi::logout(const HttpRequest& request) {
    Caller caller;
    if (auto refusal = authenticate(request, caller)) {
        return *refusal;
    }
    tokens_.revoke(caller.token);
    return jsonAnswer({{"loggedOut", true}});
}

HttpResponse ServerApi::metrics(const HttpRequest& request) {
    // With loopbackOnly set no token is asked for. Otherwise the metrics need a token of their
    // own, not one from /api/login, and if none is configured every request is refused.
    if (!options_.loopbackOnly) {
        const std::string header = request.header("authorization");
        const std::string given = header.rfind("Bearer ", 0) == 0 ? header.substr(7) : "";
        // Compared as hashes, so the time taken tells nothing of the token.
        if (options_.metricsToken.empty() || given.empty() ||
            sha256Hex(given) != sha256Hex(options_.metricsToken)) {
            HttpResponse response = jsonError(
                401, "not allowed",
                options_.metricsToken.empty()
                    ? "the server listens beyond this machine and the venue file names no "
                      "metrics_token_file"
                    : "send Authorization: Bearer with the token of metrics_token_file");
            response.headers.emplace_back("WWW-Authenticate", "Bearer");
            return response;
        }
    }
    // Prometheus takes times as seconds since the epoch; 1500 ms becomes 1.5.
    const auto seconds = [](std::chrono::system_clock::time_point when) {
        return std::chrono::duration<double>(when.time_since_epoch()).count();
    };
    VenueMetrics metrics;
    for (const VenueRoom& room : venue_.rooms) {
        const RoomDesk& d = desk(room);
        RoomMetrics m;
        m.room = room.name;
        m.linked = stateOf(room) == LineState::Linked;
        m.up = m.linked;
        m.driftFields = d.drift;
        if (d.lastCheck) {
            m.lastCheck = seconds(*d.lastCheck);
        }
        if (d.lastChange) {
            m.lastChange = seconds(*d.lastChange);
        }
        metrics.rooms.push_back(m);
    }
    metrics.loginFailures = loginFailures_;
    metrics.httpRequests = responses_;
    HttpResponse response;
    // The content type Prometheus knows its text format by.
    response.contentType = "text/plain; version=0.0.4; charset=utf-8";
    response.body = prometheusText(metrics);
    return response;
}

HttpResponse ServerApi::rooms(const HttpRequest& request) {
    Caller caller;
    if (auto refusal = authenticate(request, caller)) {
        return *refusal;
    }
    QJsonArray list;
    for (const VenueRoom& room : venue_.rooms) {
        // Rooms out of reach are left out silently, in line with the 404 roomRoute gives for them.
        if (!caller.user->mayReach(room.name)) {
            continue;
        }
        const RoomDesk& d = desk(room);
        QJsonObject entry{{"name", qs(room.name)},
                          {"port", qs(room.port)},
                          {"state", qs(std::string(lineStateName(stateOf(room))))}};
        if (!d.pausedBy.empty()) {
            entry.insert("pausedBy", qs(d.pausedBy));
        }
        // null stands both for a drift not yet known and for one this user may not see; 0 means
        // compared and equal to the preset.
        entry.insert("drift",
                     seesDrift(*caller.user) && d.drift ? QJsonValue(*d.drift) : QJsonValue());
        entry.insert("lastCheck", d.lastCheck ? QJsonValue(isoTime(*d.lastCheck)) : QJsonValue());
        entry.insert("lastChange", d.lastChange
                                       ? QJsonValue(QJsonObject{{"time", isoTime(*d.lastChange)},
                                                                {"user", qs(d.lastChangeBy)}})
                                       : QJsonValue());
        list.append(entry);
    }
    return jsonAnswer({{"rooms", list}});
}

std::optional<HttpResponse> ServerApi::refuseEvents(const HttpRequest& request) {
    Caller caller;
    return authenticate(request, caller);
}

// Gives a new listener the present state of each room it may hear of, in the shape publishState
// uses later on. A token that no longer holds gives an empty list.
std::vector<std::string> ServerApi::roomStateEvents(const std::string& token) {
    std::vector<std::string> events;
    for (const VenueRoom& room : venue_.rooms) {
        if (mayReceive(token, room.name)) {
            events.push_back(
                compactJson(withPausedBy({{"event", "state"},
                                          {"room", qs(room.name)},
                                          {"state", qs(std::string(lineStateName(stateOf(room))))}},
                                         desks_.at(room.name).pausedBy)));
        }
    }
    return events;
}

bool ServerApi::seesDrift(const UserEntry& user) {
    return user.role == Role::Manager || user.role == Role::Installer;
}

// Asks the token store each time, so the answer turns to no once the token expires or is revoked,
// even if a connection opened with it is still there. With drift set, the role must be one
// seesDrift admits.
bool ServerApi::mayReceive(const std::string& token, const std::string& room, bool drift) {
    const std::optional<std::string> name = tokens_.userOf(token, clock_());
    const UserEntry* user = name ? users_.find(*name) : nullptr;
    return user != nullptr && user->mayReach(room) && (!drift || seesDrift(*user));
}

bool ServerApi::loggedIn(const std::string& token) {
    const std::optional<std::string> name = tokens_.userOf(token, clock_());
    return name && users_.find(*name) != nullptr;
}

void ServerApi::publishState(const VenueRoom& room) {
    if (publish_) {
        publish_(
            room.name,
            compactJson(withPausedBy({{"event", "state"},
                                      {"room", qs(room.name)},
                                      {"state", qs(std::string(lineStateName(stateOf(room))))}},
                                     desks_.at(room.name).pausedBy)),
            false);
    }
}

// The order of checks matters: token, name, action, room, rights, pause, link. Each refusal
// replies and returns, so reply is used once, and no one learns about a room's pause or line
// before the rights are settled.
void ServerApi::roomRoute(const HttpRequest& request, const std::string& client,
                          const std::string& rawRoom, const std::string& action, Reply reply) {
    Caller caller;
    caller.client = client;
    if (auto refusal = authenticate(request, caller)) {
        reply(*refusal);
        return;
    }
    std::string name;
    if (!percentDecode(rawRoom, name)) {
        reply(jsonError(400, "bad room name",
                        "a % in the room name is not followed by two hex digits"));
        return;
    }
    const VenueRoom* room = findRoom(name);
    static const std::map<std::string, RoomAction> kActions = {
        {"", RoomAction::View},           {"set", RoomAction::Set},
        {"check", RoomAction::Check},     {"write-preset", RoomAction::WritePreset},
        {"restore", RoomAction::Restore}, {"history", RoomAction::History},
        {"line", RoomAction::Relay},
    };
    const auto known = kActions.find(action);
    if (known == kActions.end()) {
        reply(jsonError(404, "not found", "no such resource"));
        return;
    }
    // A room the user may not reach is not told apart from one that does not exist.
    const std::string noRoom = "no room '" + name + "'";
    if (room == nullptr) {
        reply(jsonError(404, "no such room", noRoom));
        return;
    }
    // NoSuchRoom gets the very text used above for an unknown name; another wording would give the
    // room away.
    if (auto refusal = policy_.mayAct(*caller.user, room->name, known->second)) {
        reply(refusal->kind == AccessRefusal::Kind::NoSuchRoom
                  ? jsonError(404, "no such room", noRoom)
                  : jsonError(403, "not allowed", refusal->detail));
        return;
    }
    // View and History also work without a line: one shows no fields then, the other reads stored
    // files.
    const bool needsLine = known->second == RoomAction::Set || known->second == RoomAction::Check ||
                           known->second == RoomAction::WritePreset ||
                           known->second == RoomAction::Restore;
    if (needsLine) {
        if (auto paused = refuseWhilePaused(desk(*room))) {
            reply(*paused);
            return;
        }
    }
    // Set is excepted because set makes this check itself. Its body is read first, so a bad field
    // is reported even when the line is down.
    if (needsLine && known->second != RoomAction::Set && stateOf(*room) != LineState::Linked) {
        reply(jsonError(409, "not linked",
                        "the server does not hold the line of '" + room->name + "'"));
        return;
    }
    switch (known->second) {
    case RoomAction::View:
        reply(viewRoom(request, *caller.user, *room));
        return;
    case RoomAction::History:
        reply(history(*room));
        return;
    case RoomAction::Set: {
        std::vector<Change> changes;
        if (auto refusal = readChanges(request, *caller.user, room->name, changes)) {
            reply(*refusal);
            return;
        }
        set(request, caller, *room, std::move(changes), std::move(reply));
        return;
    }
    case RoomAction::Check:
        check(caller, *room, std::move(reply));
        return;
    case RoomAction::WritePreset:
        if (!room->presetImage) {
            reply(jsonError(409, "no preset",
                            "the venue file names no preset for '" + room->name + "'"));
            return;
        }
        // The action text is compared in writeImage, so it has to be changed in both places.
        writeImage(caller, *room, *room->presetImage, "write preset", room->preset,
                   std::move(reply));
        return;
    case RoomAction::Restore:
        restore(request, caller, *room, std::move(reply));
        return;
    case RoomAction::Relay:
        reply(jsonError(400, "bad request", "a room's line is a WebSocket: ask for an upgrade"));
        return;
    }
    // Each case above returns; this answers an action put into kActions without a case of its own.
    reply(jsonError(404, "not found", "no such resource"));
}

HttpResponse ServerApi::viewRoom(const HttpRequest& request, const UserEntry& user,
                                 const VenueRoom& room) {
    const Language language = requestLanguage(request);
    const RoomLine* line = desk(room).line;
    QJsonArray fields;
    // Values are shown only while the line is linked; otherwise fields is an empty array instead
    // of values that may be out of date.
    if (line != nullptr && line->state() == LineState::Linked && line->mirror()) {
        const ParameterImage& image = *line->mirror();
        for (const FieldInfo* field : fieldsInPageOrder()) {
            if (!line->extension() && field->offset >= layout::kExtensionBlockOffset) {
                continue; // never read from this processor
            }
            QJsonObject entry = codeAndText(*field, image[field->offset], language);
            entry.insert("name", qs(field->name));
            entry.insert("title", fieldTitleText(field->name, language));
            fields.append(entry);
        }
    }
    QJsonObject settable;
    // What the user may set, sent whatever the line's state; each code is still judged anew in
    // readChanges and set.
    for (const auto& [field, range] : policy_.settable(user)) {
        settable.insert(qs(field), QJsonObject{{"min", range.min}, {"max", range.max}});
    }
    return jsonAnswer({{"name", qs(room.name)},
                       {"port", qs(room.port)},
                       {"state", qs(std::string(lineStateName(stateOf(room))))},
                       {"fields", fields},
                       {"settable", settable}});
}

} // namespace mivo
