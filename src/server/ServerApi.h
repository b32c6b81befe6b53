#pragma once

#include "access/AccessPolicy.h"
#include "access/AuditTrail.h"
#include "access/LoginGuard.h"
#include "access/TokenStore.h"
#include "access/UsersFile.h"
#include "server/HttpRequest.h"
#include "server/HttpResponse.h"
#include "venue/VenueFile.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace mivo {

// The venue server's answers to requests, apart from the network. Rights are decided before
// anything else is looked at, so a refused request learns nothing and changes nothing.
class ServerApi {
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        bool loopbackOnly = true; // /metrics is open to the machine itself only then
        std::string metricsToken; // empty: the venue file names none
    };

    ServerApi(Venue venue, UsersFile users, Options options);

    // Opens the audit trail; false with the reason.
    bool openAudit(const std::filesystem::path& file, std::string& error);
    // Steady time for tokens and lockouts; tests step it.
    void setClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

    HttpResponse handle(const HttpRequest& request, const std::string& client);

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
    // The state of every room `token`'s user may reach, one event each, for a new events client.
    std::vector<std::string> roomStateEvents(const HttpRequest& request);

    // Every answer sent, by status, for /metrics.
    void countResponse(int status) { ++responses_[status]; }

private:
    struct Caller {
        const UserEntry* user = nullptr;
        std::string token;
    };

    std::optional<HttpResponse> authenticate(const HttpRequest& request, Caller& caller);
    const VenueRoom* findRoom(const std::string& name) const;
    HttpResponse login(const HttpRequest& request, const std::string& client);
    std::optional<HttpResponse> refuseLockedOut(const std::string& name, const std::string& client);
    HttpResponse logout(const HttpRequest& request);
    HttpResponse metrics(const HttpRequest& request);
    HttpResponse rooms(const HttpRequest& request);
    HttpResponse roomRoute(const HttpRequest& request, const std::string& rawRoom,
                           const std::string& action);
    HttpResponse refuseSet(const HttpRequest& request, const UserEntry& user,
                           const std::string& room);
    std::optional<HttpResponse> audit(const AuditEntry& entry);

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
};

} // namespace mivo
