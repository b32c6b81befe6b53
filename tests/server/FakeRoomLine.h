/*
 * Keeps two parameter images, one standing for the processor and one for what the line knows of
 * it, and carries bytes between them as sends, rereads and whole writes ask. Each of these settles
 * its outcome during the call but reports it later through the event loop, or not before release()
 * while completions are held. A failure flag or drop() makes the line unreachable, and nothing
 * here links it again.
 */
#pragma once

// A room's line without a processor, for the server's own decisions: what it sends, what it
// answers when the line fails. Lives and is driven in the server's thread.
#include "edit/DeviceMirror.h"
#include "server/RoomLine.h"

#include <QTimer>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace mivo::test {

class FakeRoomLine final : public RoomLine {
public:
    FakeRoomLine() {
        device_.ResetToDefaults();
        mirror_ = device_;
    }

    LineState state() const override { return state_; }
    const std::optional<ParameterImage>& mirror() const override { return mirror_; }
    bool extension() const override { return true; }

    // Runs the frames through a DeviceMirror begun from the present mirror, so a send that is to
    // succeed needs mirror_ to hold an image; drop() leaves it empty.
    void sendLive(const std::vector<std::string>& frames, const ParameterImage& builtFrom,
                  Sent done) override {
        const bool ok = !failSends;
        if (ok) {
            DeviceMirror mirror;
            mirror.reset(*mirror_);
            for (const std::string& frame : frames) {
                mirror.frameSent(frame, builtFrom);
            }
            mirror_ = mirror.image();
            device_ = *mirror_;
            const std::lock_guard lock(mutex_);
            frames_.insert(frames_.end(), frames.begin(), frames.end());
        } else {
            drop();
        }
        complete([done, ok] { done(ok); });
    }
    void reread(Read done) override {
        const bool ok = state_ == LineState::Linked;
        if (ok) {
            // Only here does a byte set by setDeviceByte() reach the mirror.
            mirror_ = device_;
        }
        // Counts failed rereads as well.
        ++reads;
        complete([done, ok] { done(LinkResult{ok, ok ? "" : "lost", true, false, {}}); });
    }
    void writeWhole(const ParameterImage& image, Read done) override {
        const bool ok = !failWrites;
        if (ok) {
            device_ = image;
            mirror_ = image;
        } else {
            drop();
        }
        complete([done, ok] { done(LinkResult{ok, ok ? "" : "lost", true, ok, {}}); });
    }

    // What a change behind the server's back leaves in the processor.
    void setDeviceByte(std::size_t at, std::uint8_t code) { device_.set(at, code); }
    void drop() {
        state_ = LineState::Unreachable;
        mirror_.reset();
        // Comes last, so that whoever it reaches finds the state and the mirror already changed.
        stateChanged();
    }
    // Holds every completion from now on until release().
    void holdCompletions() { hold_ = true; }
    void release() {
        hold_ = false;
        // held_ is emptied first, and the completions go to the loop in the order they were held.
        for (auto& completion : std::exchange(held_, {})) {
            QTimer::singleShot(0, completion);
        }
    }
    std::vector<std::string> frames() const {
        const std::lock_guard lock(mutex_);
        return frames_;
    }

    bool failSends = false;
    bool failWrites = false;
    int reads = 0;

private:
    // Never runs the completion inside the call: the caller gets control back first, and the
    // thread's event loop must run for the callback to come.
    void complete(std::function<void()> completion) {
        if (hold_) {
            held_.push_back(std::move(completion));
        } else {
            QTimer::singleShot(0, completion);
        }
    }

    bool hold_ = false;
    std::vector<std::function<void()>> held_;
    LineState state_ = LineState::Linked;
    ParameterImage device_;
    std::optional<ParameterImage> mirror_;
    // Guards frames_ alone; mutable because frames() is const.
    mutable std::mutex mutex_;
    std::vector<std::string> frames_;
};

} // namespace mivo::test
