#include "app/SequencerTimers.h"

#include <QTimer>

namespace mivo {

void SequencerTimers::arm(int id, int ms) {
    QTimer*& timer = timers_[id];
    if (timer == nullptr) {
        timer = new QTimer(&owner_);
        timer->setSingleShot(true);
        // The protocol's waits are exact; a coarse timer may fire 5 % early.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, &owner_, [this, id] { fired_(id); });
    }
    timer->start(ms);
}

} // namespace mivo
