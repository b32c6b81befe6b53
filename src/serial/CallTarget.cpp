#include "serial/CallTarget.h"

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <cstdint>

namespace mivo {
namespace {

// Qt's event queue already orders a post before its delivery, but inside Qt, where a thread
// sanitizer cannot see it; this counter states the same ordering where it can.
std::atomic<std::uint64_t> postings{0};

QEvent::Type callEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class CallEvent final : public QEvent {
public:
    explicit CallEvent(std::function<void()> c) : QEvent(callEventType()), call(std::move(c)) {}
    // Also destroyed undelivered, on the target's thread, when the target goes first.
    ~CallEvent() override { postings.load(std::memory_order_acquire); }

    std::function<void()> call;
};

} // namespace

void CallTarget::post(std::function<void()> call) {
    auto* event = new CallEvent(std::move(call));
    postings.fetch_add(1, std::memory_order_acq_rel);
    QCoreApplication::postEvent(this, event);
}

bool CallTarget::event(QEvent* event) {
    postings.load(std::memory_order_acquire);
    if (event->type() != callEventType()) {
        return QObject::event(event);
    }
    static_cast<CallEvent*>(event)->call();
    return true;
}

} // namespace mivo
