#pragma once

#include "link/ConsoleState.h"
#include "link/LinkInterfaces.h"
#include "link/LinkSequencer.h"

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mivo::fakes {

// A port driver without a line: records every call; the test feeds replies into rxLine.
class FakePort : public SerialPortInterface {
public:
    std::set<int> existing;  // numbers PortExists reports
    std::set<int> openable;  // numbers OpenPort opens; the others are held elsewhere
    std::set<int> networked; // numbers that reach their device across a network
    std::set<int> deferred;  // numbers whose opening goes on until the test calls endOpen
    std::vector<std::string> notes;

    std::vector<int> probed;
    std::vector<std::string> calls; // "open 3", "open 4 refused", "start", "write ...", "close"
    std::vector<std::string> writes;
    std::vector<PortSettings> settings;
    int openPort = 0; // 0 when none is open

    bool PortExists(int n) override {
        probed.push_back(n);
        return existing.contains(n);
    }
    bool OpenPort(int n, const PortSettings& s) override {
        settings.push_back(s);
        openPort = 0; // an opening closes the previous port first
        pendingPort = 0;
        if (!openable.contains(n)) {
            calls.push_back("open " + std::to_string(n) + " refused");
            return false;
        }
        const bool pending = deferred.contains(n);
        (pending ? pendingPort : openPort) = n;
        calls.push_back("open " + std::to_string(n) + (pending ? " pending" : ""));
        return true;
    }
    bool openPending() const override { return pendingPort != 0; }
    void setOpenListener(PortOpenListener* l) override { listener = l; }
    void forgetOpenListener(PortOpenListener* l) override {
        if (listener == l) {
            listener = nullptr;
        }
    }
    // The opening that goes on ends, as the event loop would tell it.
    void endOpen(bool opened) {
        if (pendingPort == 0) {
            return; // closed or opened anew since: nothing is told
        }
        openPort = opened ? pendingPort : 0;
        pendingPort = 0;
        calls.push_back(opened ? "opened" : "open failed");
        if (listener != nullptr) {
            listener->portOpenEnded(opened);
        }
    }
    PortOpenListener* listener = nullptr;
    int pendingPort = 0; // the number whose opening goes on
    bool StartMonitor() override {
        calls.emplace_back("start");
        return true;
    }
    void Write(std::string_view frame) override {
        writes.emplace_back(frame);
        calls.push_back("write " + std::string(frame));
    }
    void ClosePort() override {
        openPort = 0;
        pendingPort = 0;
        calls.emplace_back("close");
    }
    bool hasNetworkDelay() const override { return networked.contains(openPort); }
    void logNote(std::string_view text) override { notes.emplace_back(text); }
};

// Records each arming; the test fires timers itself and moves the clock on with `elapse`.
class FakeTimers : public LinkTimers {
public:
    std::vector<std::pair<int, int>> armed; // id, ms
    std::chrono::milliseconds clock{0};
    void arm(int id, int ms) override {
        armed.emplace_back(id, ms);
        due_[id] = ms;
    }
    std::chrono::milliseconds now() const override { return clock; }
    // The time the timer `id` was last armed for passes, as when it fires on time.
    void elapse(int id) { clock += std::chrono::milliseconds(due_[id]); }

private:
    std::map<int, int> due_;
};

// Button states start as the view creates them.
class FakeUi : public LinkUi {
public:
    explicit FakeUi(const ConsoleState& console) : console_(console) {}

    std::map<int, bool> enabled{{button::kOpenPreset, true}, {button::kSavePreset, true},
                                {button::kRead, true},       {button::kWrite, true},
                                {button::kMode, true},       {button::kDisconnect, false}};
    std::vector<std::pair<int, bool>> buttonCalls;
    std::vector<std::string> messages;
    std::vector<ParameterImage> imagesShown; // the image at each refresh of all pages
    std::vector<bool> micRefreshes;          // extensionEnabled at each microphone refresh
    std::vector<bool> ended;

    void setButtonEnabled(int id, bool on) override {
        enabled[id] = on;
        buttonCalls.emplace_back(id, on);
    }
    void showMessage(std::string_view text) override { messages.emplace_back(text); }
    void refreshAllPages() override { imagesShown.push_back(console_.image); }
    void refreshMicPage() override { micRefreshes.push_back(console_.extensionEnabled); }
    void sequenceEnded(bool succeeded) override { ended.push_back(succeeded); }
    void portSilent(int portNumber) override { silent.push_back(portNumber); }
    void portNoisy(int portNumber) override { noisy.push_back(portNumber); }
    std::vector<int> silent;
    std::vector<int> noisy;

private:
    const ConsoleState& console_;
};

} // namespace mivo::fakes
