#pragma once

#include "server/HttpResponse.h"
#include "server/ServerApi.h"

#include <QObject>
#include <QThreadPool>

#include <functional>

namespace mivo {

// Runs the hash check of each login on a thread of its own, so that the event loop serves
// every other request meanwhile, and answers in the loop's thread. One check at a time: a flood
// of logins costs one core and one check's memory (64 MiB), and checks end in the order they
// began, as they did on the loop.
class LoginChecks : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(HttpResponse)>;

    explicit LoginChecks(ServerApi& api, QObject* parent = nullptr);
    // Waits for the check under way; answers not yet given are dropped.
    ~LoginChecks() override;

    // Answers `request` (POST /api/login) through `answer`: at once when no check is needed,
    // otherwise once its check has run.
    void submit(const HttpRequest& request, const std::string& client, Answer answer);

private:
    ServerApi& api_;
    QThreadPool pool_;
};

} // namespace mivo
