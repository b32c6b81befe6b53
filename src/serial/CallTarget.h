#pragma once

#include <QObject>

#include <functional>

class QEvent;

namespace mivo {

// Runs functions posted from any thread on the thread this object lives in, in posting order.
// Calls still queued when the object is destroyed are dropped.
class CallTarget : public QObject {
public:
    using QObject::QObject;

    // Any thread.
    void post(std::function<void()> call);

protected:
    bool event(QEvent* event) override;
};

} // namespace mivo
