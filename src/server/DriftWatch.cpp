/*
 * Lets a repeating timer call the server's drift check; `api` must outlive the watch.
 */
#include "server/DriftWatch.h"

#include "server/ServerApi.h"

namespace mivo {

DriftWatch::DriftWatch(ServerApi& api, std::chrono::milliseconds every) {
    if (every.count() <= 0) {
        return;
    }
    QObject::connect(&timer_, &QTimer::timeout, [&api] { api.checkDrift(); });
    timer_.start(every);
}

} // namespace mivo
