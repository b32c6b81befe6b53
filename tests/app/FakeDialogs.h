#pragma once

#include "app/Dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace mivo::fakes {

// Answers the view's dialogs from queues and records every message box.
class FakeDialogs : public Dialogs {
public:
    struct Shown {
        QString caption;
        QString text;
        Icon icon;
        bool detached = false; // owned by no window
        QString informative;   // beneath the text
    };
    std::vector<Shown> shown;
    // A null QString answers "cancelled".
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    // Yes/No questions asked, and the answers given in turn (Yes once they run out).
    std::vector<Shown> asked;
    std::deque<bool> confirmAnswers;
    std::deque<QString> venueAnswers;
    // The rooms a write was asked for, and the answer each gets.
    std::vector<QString> roomWritesAsked;
    bool confirmRoomWrites = true;
    // The questions asked before a write that is not linked, and the answer each gets.
    std::vector<QString> writeQuestions;
    bool confirmWrites = true;
    // The servers a login was asked for, and the answers given in turn (cancelled once they
    // run out).
    std::vector<QString> loginsAsked;
    std::deque<LoginAnswer> loginAnswers;

    // Runs as each box is shown, while it would be up.
    std::function<void()> whileShown;

    void message(const QString& caption, const QString& text, Icon icon,
                 const QString& informative = {}) override {
        shown.push_back({caption, text, icon, false, informative});
        if (whileShown) {
            whileShown();
        }
    }
    void detachedMessage(const QString& caption, const QString& text, Icon icon,
                         const QString& informative = {}) override {
        shown.push_back({caption, text, icon, true, informative});
    }
    std::optional<QString> openPresetPath() override { return next(openAnswers); }
    std::optional<QString> savePresetPath() override { return next(saveAnswers); }
    bool confirm(const QString& caption, const QString& text) override {
        asked.push_back({caption, text, Icon::Warning, false, {}});
        if (confirmAnswers.empty()) {
            return true;
        }
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    bool confirmWrite(const QString& question) override {
        writeQuestions.push_back(question);
        return confirmWrites;
    }
    std::optional<QString> openVenuePath() override { return next(venueAnswers); }
    bool confirmRoomWrite(const QString& room) override {
        roomWritesAsked.push_back(room);
        return confirmRoomWrites;
    }
    std::optional<LoginAnswer> askLogin(const QString& server) override {
        loginsAsked.push_back(server);
        if (loginAnswers.empty()) {
            return std::nullopt;
        }
        const LoginAnswer answer = loginAnswers.front();
        loginAnswers.pop_front();
        return answer;
    }

private:
    static std::optional<QString> next(std::deque<QString>& answers) {
        if (answers.empty() || answers.front().isNull()) {
            if (!answers.empty()) {
                answers.pop_front();
            }
            return std::nullopt;
        }
        const QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace mivo::fakes
