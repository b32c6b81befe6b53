#include "server/LoginChecks.h"

#include <QMetaObject>

#include <memory>
#include <utility>
#include <variant>

namespace mivo {

LoginChecks::LoginChecks(ServerApi& api, QObject* parent) : QObject(parent), api_(api) {
    pool_.setMaxThreadCount(1);
    // The stand-in hash of unknown users is made before the first login, so that the first
    // unknown name does not cost a hash more than a known one.
    pool_.start([] { ServerApi::checkLogin({}); });
}

LoginChecks::~LoginChecks() {
    pool_.clear();
    pool_.waitForDone();
}

void LoginChecks::submit(const HttpRequest& request, const std::string& client, Answer answer) {
    std::variant<HttpResponse, ServerApi::LoginCheck> begun = api_.beginLogin(request, client);
    if (auto* now = std::get_if<HttpResponse>(&begun)) {
        answer(std::move(*now));
        return;
    }
    auto check =
        std::make_shared<ServerApi::LoginCheck>(std::move(std::get<ServerApi::LoginCheck>(begun)));
    pool_.start([this, check, answer = std::move(answer)]() mutable {
        const bool matches = ServerApi::checkLogin(*check);
        // Queued to this object: dropped unanswered if it goes first (the destructor waits for
        // this thread, so `this` is alive here).
        QMetaObject::invokeMethod(
            this,
            [this, check, matches, answer = std::move(answer)] {
                answer(api_.finishLogin(*check, matches));
            },
            Qt::QueuedConnection);
    });
}

} // namespace mivo
