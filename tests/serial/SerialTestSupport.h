#pragma once

#include "serial/SerialOwner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mivo::test {

// One QCoreApplication for the whole test process, on the main thread.
inline void ensureApp() {
    static int argc = 1;
    static char name[] = "mivo_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        static QCoreApplication app(argc, argv);
    }
}

// Processes events until `done` holds or `limit` passes; returns `done()`.
inline bool spinUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limit.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return done();
}

inline void spinFor(std::chrono::milliseconds span) {
    spinUntil([] { return false; }, span);
}

// Aborts the test process when a step that must never hang has not finished in time: a hang
// shows as a failure with a name rather than as a ctest timeout.
class Watchdog {
public:
    Watchdog(const char* what, std::chrono::seconds limit) : what_(what) {
        thread_ = std::thread([this, limit] {
            std::unique_lock lock(mutex_);
            if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
                std::fprintf(stderr, "watchdog: '%s' hung\n", what_);
                std::abort();
            }
        });
    }
    ~Watchdog() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    const char* what_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// Records what the driver tells its owner.
struct RecordingOwner : SerialOwner {
    void serialChar(std::uint8_t byte, int portNumber) override {
        bytes.push_back(byte);
        ports.push_back(portNumber);
        threadsOk = threadsOk && QThread::currentThread() == QCoreApplication::instance()->thread();
        if (onChar) {
            onChar(byte);
        }
    }
    void serialError(const std::string& text) override { errors.push_back(text); }
    void portLost() override { ++lost; }

    std::vector<std::uint8_t> bytes;
    std::vector<int> ports;
    std::vector<std::string> errors;
    int lost = 0;
    bool threadsOk = true;
    std::function<void(std::uint8_t)> onChar;
};

} // namespace mivo::test
