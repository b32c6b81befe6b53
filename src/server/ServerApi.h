#pragma once

#include "access/AccessPolicy.h"
#include "access/AuditTrail.h"
#include "access/LoginGuard.h"
#include "access/TokenStore.h"
#include "access/UsersFile.h"
#include "server/HttpRequest.h"
#include "server/HttpResponse.h"
#include "server/RoomLine.h"
#include "server/RoomQueue.h"
#include "venue/VenueFile.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

class QJsonObject;

namespace mivo {

struct FieldInfo;
class RoomRelay;

// The venue server's answers to requests, apart from the network. Rights are decided before
// anything else is looked at, so a refused request learns nothing and changes nothing.
class ServerApi {
public:
    using Clock = std::chrono::steady_clock;
    using Reply = std::function<void(HttpResponse)>;
    // An event for every events client that may reach `room`; with `drift`, only for those
    // whose role sees drift (a check's result).
    using Publish =
        std::function<void(const std::string& room, const std::string& message, bool drift)>;

    struct Options {
        bool loopbackOnly = true; // /metrics is open to the machine itself only then
        std::string metricsToken; // empty: the venue file names none
    };

    ServerApi(Venue venue, UsersFile users, Options options);

    // Opens the audit trail; false with the reason.
    bool openAudit(const std::filesystem::path& file, std::string& error);
    // Steady time for tokens and lockouts; tests step it.
    void setClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

    // The line of a room of the venue, kept by the caller for as long as the API lives. A room
    // without one is unreachable.
    void attachLine(const std::string& room, RoomLine& line);
    void setPublisher(Publish publish) { publish_ = std::move(publish); }

    // Answers through `reply`, at once or, for a request that needs a room's line, once the
    // line has done its part (always from the event loop then).
    void handle(const HttpRequest& request, const std::string& client, Reply reply);

    // A login in three steps, so that its hash check (a tenth of a second) runs away from the
    // event loop: beginLogin answers at once what needs no check (bad JSON, locked out) or
    // gives the check; checkLogin may run on any thread; finishLogin counts, audits and answers.
    struct LoginCheck {
        std::string user;
        std::string secret;
        std::string hash; // empty for an unknown user, who costs the same check
        std::string client;
    };
    static bool isLogin(const HttpRequest& request);
    std::variant<HttpResponse, LoginCheck> beginLogin(const HttpRequest& request,
                                                      const std::string& client);
    static bool checkLogin(const LoginCheck& check);
    HttpResponse finishLogin(const LoginCheck& check, bool matches);
    // For GET /api/events: the refusal, or nothing when the request may become a WebSocket.
    std::optional<HttpResponse> refuseEvents(const HttpRequest& request);
    // The token of an events request: the Authorization header's or the ?token= of its target.
    static std::string eventsToken(const HttpRequest& request);
    // The state of every room `token`'s user may reach, one event each, for a new events client.
    std::vector<std::string> roomStateEvents(const std::string& token);
    // Whether the events client of `token` is still logged in and may reach `room`.
    bool mayReceive(const std::string& token, const std::string& room, bool drift = false);
    bool loggedIn(const std::string& token);

    // For GET /api/rooms/{room}/line, a WebSocket upgrade: `ready` hears the refusal, or the
    // room's raw line opened for the installer once the server's own link of it has ended;
    // the room is paused for everyone else until the relay ends, then read again and audited.
    using RelayReady = std::function<void(std::optional<HttpResponse> refusal, RoomRelay* relay)>;
    void openRelay(const HttpRequest& request, const std::string& client, RelayReady ready);
    // The room of a request for its line, still encoded; none for any other target.
    static std::optional<std::string> lineRoute(const std::string& target);
    // How long a relay lasts without a byte either way; tests shorten it.
    void setRelayIdleLimit(std::chrono::milliseconds limit) { relayIdleLimit_ = limit; }

    // One round of the drift watch: every linked room no client is changing is read and
    // compared with its preset, one at a time per bridge.
    void checkDrift();

    // Every answer sent, by status, for /metrics.
    void countResponse(int status) { ++responses_[status]; }

private:
    struct Caller {
        const UserEntry* user = nullptr;
        std::string token;
        std::string client;
    };
    // What the server knows of one room beside its line.
    struct RoomDesk {
        const VenueRoom* room = nullptr;
        RoomLine* line = nullptr;
        RoomQueue queue;
        int changing = 0; // clients' changes queued or under way
        std::optional<int> drift;
        std::optional<std::chrono::system_clock::time_point> lastCheck;
        std::optional<std::chrono::system_clock::time_point> lastChange;
        std::string lastChangeBy;
        bool checking = false; // the drift watch has it queued or under way
        std::string pausedBy;  // the installer whose relay holds the line
        std::shared_ptr<RoomRelay> relay;
    };
    // One change of a set, parsed and allowed.
    struct Change {
        const FieldInfo* field = nullptr;
        int code = 0;
    };

    std::optional<HttpResponse> authenticate(const HttpRequest& request, Caller& caller);
    const VenueRoom* findRoom(const std::string& name) const;
    RoomDesk& desk(const VenueRoom& room);
    LineState stateOf(const VenueRoom& room) const;
    HttpResponse answerAtOnce(const HttpRequest& request, const std::string& client);
    HttpResponse login(const HttpRequest& request, const std::string& client);
    std::optional<HttpResponse> refuseLockedOut(const std::string& name, const std::string& client);
    // Drift is a manager's business: a check is theirs to run.
    static bool seesDrift(const UserEntry& user);
    HttpResponse logout(const HttpRequest& request);
    HttpResponse metrics(const HttpRequest& request);
    HttpResponse rooms(const HttpRequest& request);
    void roomRoute(const HttpRequest& request, const std::string& client,
                   const std::string& rawRoom, const std::string& action, Reply reply);
    HttpResponse viewRoom(const HttpRequest& request, const UserEntry& user, const VenueRoom& room);
    HttpResponse history(const VenueRoom& room);
    // The changes of a set's body, each allowed to the user; or the refusal.
    std::optional<HttpResponse> readChanges(const HttpRequest& request, const UserEntry& user,
                                            const std::string& room, std::vector<Change>& changes);
    void set(const HttpRequest& request, const Caller& caller, const VenueRoom& room,
             std::vector<Change> changes, Reply reply);
    void check(const Caller& caller, const VenueRoom& room, Reply reply);
    // A preset write or a restore: before-write snapshot, the write, the read back.
    void writeImage(const Caller& caller, const VenueRoom& room, const ParameterImage& image,
                    const std::string& action, const std::filesystem::path& source, Reply reply);
    void restore(const HttpRequest& request, const Caller& caller, const VenueRoom& room,
                 Reply reply);
    // Reads the room and records its drift; `done` with the read's result.
    void readAndCompare(RoomDesk& desk, std::function<void(const LinkResult&)> done);
    void checkNextOnBridge(const std::string& bridge,
                           std::shared_ptr<std::vector<RoomDesk*>> rooms);
    void publishState(const VenueRoom& room);
    // The refusal of a change while an installer's relay holds the room.
    std::optional<HttpResponse> refuseWhilePaused(const RoomDesk& desk) const;
    void relayEnded(RoomDesk& desk, const Caller& caller,
                    const std::optional<ParameterImage>& before,
                    const std::filesystem::path& beforeFile, const std::string& why,
                    std::function<void()> finished);
    void publishCheck(const RoomDesk& desk);
    // A change event for each of `fields`, with what `image` holds, and the room's last change.
    void publishChanges(RoomDesk& desk, const std::vector<const FieldInfo*>& fields,
                        const ParameterImage& image, const std::string& user,
                        std::chrono::system_clock::time_point when);
    std::optional<HttpResponse> audit(const AuditEntry& entry);
    std::filesystem::path historyFolder() const;

    Venue venue_;
    UsersFile users_;
    Options options_;
    AccessPolicy policy_;
    LoginGuard guard_;
    TokenStore tokens_;
    AuditTrail audit_;
    std::function<Clock::time_point()> clock_ = [] { return Clock::now(); };
    std::uint64_t loginFailures_ = 0;
    std::map<int, std::uint64_t> responses_;
    std::map<std::string, RoomDesk> desks_; // by room name
    std::set<std::string> bridgesChecked_;  // whose drift watch round is under way
    Publish publish_;
    std::chrono::milliseconds relayIdleLimit_ = std::chrono::minutes(30);
};

} // namespace mivo
