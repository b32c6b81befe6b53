#pragma once

#include "app/ConsoleSession.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <map>

class QPushButton;

namespace mivo {

class ChangeMark;
class CHoverButton;
class ParameterPage;

// Everything the user sees below the title: six command buttons, four page buttons and the
// four parameter pages, one visible at a time, over the console's session: the buttons give its
// commands, and the view shows what it reports.
class CMivoView : public QWidget {
    Q_OBJECT
public:
    enum Page { EffectPage = 0, MicPage = 1, MusicPage = 2, OutputPage = 3 };
    static constexpr int kPageCount = 4;

    explicit CMivoView(ConsoleSession& session, QWidget* parent = nullptr);
    ~CMivoView() override;

    ConsoleSession& session() const { return session_; }

    void RefreshAllPages();
    void SelectPage(int page);

    ParameterPage* page(int page) const { return pages_.at(static_cast<std::size_t>(page)); }
    int visiblePage() const;
    QPushButton* commandButton(int id) const;
    CHoverButton* pageButton(int page) const {
        return pageButtons_.at(static_cast<std::size_t>(page));
    }
    // The page buttons' marks, for tests.
    bool pageButtonMarked(int page) const;
    void refreshChangeMarks();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Tab on the view, after a box handed it the focus, goes on from that box.
    bool focusNextPrevChild(bool next) override;

private:
    // The microphone page enables its tone bands as the extension block came or went.
    void refreshMicPage();
    void createCommandButtons();
    void createPageButtons();
    // Tab order, Enter on buttons and the focus frame.
    void setUpKeyboard();
    void paintPageButtons(int selected);

    ConsoleSession& session_;
    std::array<ChangeMark*, kPageCount> pageMarks_{};
    std::map<int, QPushButton*> commandButtons_;
    std::array<CHoverButton*, kPageCount> pageButtons_{};
    std::array<ParameterPage*, kPageCount> pages_{};
    // The control that last handed the focus to the view (a box on Enter or Escape).
    QPointer<QWidget> handedFocus_;
};

} // namespace mivo
