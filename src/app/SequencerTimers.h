#pragma once

#include <functional>
#include <map>
#include <utility>

class QObject;
class QTimer;

namespace mivo {

// A link sequencer's one-shot timers as Qt timers owned by `owner`, one for each timer id.
class SequencerTimers {
public:
    SequencerTimers(QObject& owner, std::function<void(int)> fired)
        : owner_(owner), fired_(std::move(fired)) {}

    void arm(int id, int ms);

private:
    QObject& owner_;
    std::function<void(int)> fired_;
    std::map<int, QTimer*> timers_;
};

} // namespace mivo
