#pragma once

#include "edit/FieldEditor.h"
#include "link/ConsoleState.h"
#include "link/LinkInterfaces.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <string>
#include <vector>

namespace mivo {

// Paces the frames of a drag: the image, the boxes and the curve follow every move, but a frame
// goes out at most every kIntervalMs so that a fast drag does not flood a 38400-baud line. A
// frame held back goes out when the interval is over, and the last one at the latest when the
// drag ends. A drag edits one band, whose frame carries the whole band, so the newest held
// frames stand for every older one.
class FrameThrottle : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 50;

    FrameThrottle(const ConsoleState& console, FrameSink& sink, QObject* parent = nullptr);

    void start();
    bool holding() const { return holding_; }
    // Sends the edit's frames now if the interval allows, else keeps them for later.
    void offer(const EditOutcome& edit);
    // Sends what is held at once and stops pacing.
    void finish();

private:
    void flush();
    void send(const std::vector<std::string>& frames);

    const ConsoleState& console_;
    FrameSink& sink_;
    QTimer timer_;
    QElapsedTimer sinceSent_;
    std::vector<std::string> held_;
    bool holding_ = false;
};

} // namespace mivo
