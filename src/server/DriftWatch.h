#pragma once

#include <QTimer>

#include <chrono>

namespace mivo {

class ServerApi;

// Compares every linked room with its preset every `every` (the venue file's check_every);
// never when it is zero.
class DriftWatch {
public:
    DriftWatch(ServerApi& api, std::chrono::milliseconds every);

private:
    QTimer timer_;
};

} // namespace mivo
