#include "app/CMivoView.h"

#include "app/Dialogs.h"
#include "edit/FieldEditor.h"
#include "model/DisplayTexts.h"
#include "pages/CEffectPage.h"
#include "pages/CMicPage.h"
#include "pages/CMusicPage.h"
#include "pages/COutputPage.h"
#include "pages/CoreTexts.h"
#include "presets/PresetFile.h"
#include "widgets/CHoverButton.h"

#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

namespace mivo {
namespace {

// The file a dialog's name denotes. Windows names are UTF-16: a narrow string would go
// through the ANSI code page and lose every character outside it.
std::filesystem::path filePath(const QString& name) {
#ifdef Q_OS_WIN
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

struct CommandButton {
    int id;
    const char* caption;
};
// Open preset, save preset, read from device, write to device, mode, disconnect.
constexpr std::array<CommandButton, 6> kCommandButtons = {
    {{button::kOpenPreset, QT_TRANSLATE_NOOP("mivo::CMivoView", "打开配置文件")},
     {button::kSavePreset, QT_TRANSLATE_NOOP("mivo::CMivoView", "保存配置文件")},
     {button::kRead, QT_TRANSLATE_NOOP("mivo::CMivoView", "从设备读取")},
     {button::kWrite, QT_TRANSLATE_NOOP("mivo::CMivoView", "向设备写配置")},
     {button::kMode, QT_TRANSLATE_NOOP("mivo::CMivoView", "简易模式")},
     {button::kDisconnect, QT_TRANSLATE_NOOP("mivo::CMivoView", "断开联接")}}};
constexpr int kCommandLeft = 4;
constexpr int kCommandStep = 168;
constexpr int kCommandTop = 10;
constexpr int kCommandWidth = 162;
constexpr int kRowHeight = 30;

struct PageButton {
    int id;
    const char* caption;
    int left;
    int width;
};
// Effect, microphone, music, system (the output page).
constexpr std::array<PageButton, CMivoView::kPageCount> kPageButtons = {
    {{1207, QT_TRANSLATE_NOOP("mivo::CMivoView", "效果"), 4, 250},
     {1208, QT_TRANSLATE_NOOP("mivo::CMivoView", "话筒"), 260, 250},
     {1209, QT_TRANSLATE_NOOP("mivo::CMivoView", "音乐"), 516, 250},
     {1210, QT_TRANSLATE_NOOP("mivo::CMivoView", "系统"), 772, 235}}};
constexpr int kPageRowTop = 50;
constexpr int kPageLeft = 3;
constexpr int kPageTop = 90;

const QColor kSelectedFace(192, 192, 0);
const QColor kUnselectedFace(100, 100, 100);
const QColor kSelectedText(0, 0, 255);
const QColor kUnselectedText(255, 255, 255);

const QColor kFrameGreen(0, 255, 0);
const QColor kSeparatorYellow(255, 255, 0);
constexpr int kViewWidth = 1024;
constexpr std::array<int, 3> kHorizontalLines = {5, 45, 85};
constexpr std::array<int, 2> kVerticalLines = {0, 1012};
constexpr std::array<int, 5> kCommandSeparators = {169, 337, 505, 673, 841};
constexpr std::array<int, 3> kPageSeparators = {257, 513, 769};

constexpr const char* kApplicationErrorCaption = kSerialErrorCaption;

} // namespace

CMivoView::CMivoView(ConsoleState& console, SerialPortInterface& port, Dialogs& dialogs,
                     QWidget* parent)
    : QWidget(parent), console_(console), port_(port), dialogs_(dialogs),
      sequencer_(console, port, *this, *this) {
    // The view takes the focus that the filtered edits hand back on Enter and Escape.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);

    createCommandButtons();
    createPageButtons();
    paintPageButtons(EffectPage);

    console_.image.ResetToDefaults();

    pages_[EffectPage] = new CEffectPage(console_, port_, this);
    pages_[MicPage] = new CMicPage(console_, port_, this);
    pages_[MusicPage] = new CMusicPage(console_, port_, this);
    pages_[OutputPage] = new COutputPage(console_, port_, this);
    for (ParameterPage* p : pages_) {
        p->move(kPageLeft, kPageTop);
        p->raise();
        p->setVisible(p == pages_[EffectPage]);
    }
    RefreshAllPages();
}

CMivoView::~CMivoView() {
    sequencer_.viewDestroyed();
}

void CMivoView::createCommandButtons() {
    for (std::size_t i = 0; i < kCommandButtons.size(); ++i) {
        const CommandButton& b = kCommandButtons[i];
        auto* button = new QPushButton(tr(b.caption), this);
        button->setObjectName(QString::number(b.id));
        button->setGeometry(kCommandLeft + kCommandStep * static_cast<int>(i), kCommandTop,
                            kCommandWidth, kRowHeight);
        commandButtons_[b.id] = button;
    }
    commandButtons_[button::kDisconnect]->setEnabled(false);

    connect(commandButton(button::kOpenPreset), &QPushButton::clicked, this,
            &CMivoView::OpenPreset);
    connect(commandButton(button::kSavePreset), &QPushButton::clicked, this,
            &CMivoView::SavePreset);
    connect(commandButton(button::kRead), &QPushButton::clicked, this,
            [this] { sequencer_.readButton(); });
    connect(commandButton(button::kWrite), &QPushButton::clicked, this,
            [this] { sequencer_.writeButton(); });
    connect(commandButton(button::kMode), &QPushButton::clicked, this, &CMivoView::ModeButton);
    connect(commandButton(button::kDisconnect), &QPushButton::clicked, this,
            [this] { sequencer_.disconnectButton(); });
}

void CMivoView::createPageButtons() {
    for (std::size_t i = 0; i < kPageButtons.size(); ++i) {
        const PageButton& b = kPageButtons[i];
        auto* button = new CHoverButton(tr(b.caption), this);
        button->setObjectName(QString::number(b.id));
        button->setGeometry(b.left, kPageRowTop, b.width, kRowHeight);
        pageButtons_[i] = button;
        connect(button, &QPushButton::clicked, this,
                [this, i] { SelectPage(static_cast<int>(i)); });
    }
}

QPushButton* CMivoView::commandButton(int id) const {
    const auto it = commandButtons_.find(id);
    return it == commandButtons_.end() ? nullptr : it->second;
}

void CMivoView::paintPageButtons(int selected) {
    for (int i = 0; i < kPageCount; ++i) {
        CHoverButton* b = pageButtons_[static_cast<std::size_t>(i)];
        b->SetFaceColour(i == selected ? kSelectedFace : kUnselectedFace);
        b->SetTextColour(i == selected ? kSelectedText : kUnselectedText);
    }
}

int CMivoView::visiblePage() const {
    for (int i = 0; i < kPageCount; ++i) {
        if (!pages_[static_cast<std::size_t>(i)]->isHidden()) {
            return i;
        }
    }
    return -1;
}

void CMivoView::SelectPage(int index) {
    if (index < 0 || index >= kPageCount) {
        return;
    }
    paintPageButtons(index);
    ParameterPage* target = page(index);
    if (!target->isHidden()) {
        return;
    }
    for (ParameterPage* p : pages_) {
        p->hide();
    }
    // The output page's restriction step refills its controls itself.
    if (index != OutputPage) {
        target->PageRefresh();
    }
    target->redrawGraph();
    target->EditRestriction();
    target->show();
}

void CMivoView::RefreshAllPages() {
    for (ParameterPage* p : pages_) {
        p->PageRefresh();
        p->redrawGraph();
    }
    for (ParameterPage* p : pages_) {
        if (!p->isHidden()) {
            p->PageRefresh();
            p->redrawGraph();
        }
    }
    const int mode = console_.image[layout::kHdrFullFunction];
    if (mode == 0 || mode == 1) {
        commandButton(button::kMode)->setText(shownText(fullFunctionCaption(mode)));
    }
    for (ParameterPage* p : pages_) {
        p->EditRestriction();
    }
}

void CMivoView::ModeButton() {
    // A code from a file or the device above 1 is not toggled and sends nothing.
    const EditOutcome edit = FieldEditor(console_.image).toggleFullFunction();
    RefreshAllPages();
    sendWhileLinked(console_, port_, edit);
}

void CMivoView::OpenPreset() {
    const auto path = dialogs_.openPresetPath();
    if (path) {
        const PresetResult result = loadPreset(filePath(*path), console_.image);
        if (!result.ok()) {
            dialogs_.message(shownText(result.caption), shownText(result.message),
                             Dialogs::Icon::Error);
            if (result.status == PresetStatus::OpenFailed) {
                return; // nothing was read: the pages stay as they are
            }
        }
    }
    RefreshAllPages();
}

void CMivoView::SavePreset() {
    const auto path = dialogs_.savePresetPath();
    if (!path) {
        return;
    }
    const PresetResult result = savePreset(filePath(*path), console_.image);
    if (!result.ok()) {
        dialogs_.message(shownText(result.caption), shownText(result.message),
                         Dialogs::Icon::Error);
    }
}

void CMivoView::serialChar(std::uint8_t byte, int) {
    console_.rxLine.feed(static_cast<char>(byte));
}

void CMivoView::serialError(const std::string& text) {
    // The driver's own box: it may come while any window is up.
    dialogs_.detachedMessage(shownText(kApplicationErrorCaption), QString::fromStdString(text),
                             Dialogs::Icon::Error);
}

void CMivoView::portLost() {
    sequencer_.portLost();
}

void CMivoView::openFailed(const OpenProblem& problem) {
    openProblems_.push_back(problem);
}

void CMivoView::portSilent(int portNumber) {
    OpenProblem problem;
    problem.kind = OpenProblem::Kind::Unreachable;
    problem.device = (portNames_ ? portNames_(portNumber) : std::nullopt)
                         .value_or("port " + std::to_string(portNumber));
    problem.reason = "no answer within 3 s";
    openProblems_.push_back(problem);
}

// After the sequencer's own message, a failed link says which devices were refused or busy.
bool CMivoView::closeAfterWrite() {
    const auto state = sequencer_.state();
    closeWhenDone_ = state == LinkSequencer::State::WritingMain ||
                     state == LinkSequencer::State::WritingExtension;
    return closeWhenDone_;
}

void CMivoView::sequenceEnded(bool succeeded) {
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        // After the handler: the window goes once the sequencer is at rest.
        QTimer::singleShot(0, window(), &QWidget::close);
    }
    const std::vector<OpenProblem> problems = std::move(openProblems_);
    openProblems_.clear();
    if (!succeeded && !problems.empty()) {
        dialogs_.message(shownText(linktext::kCaption),
                         QString::fromStdString(explainOpenProblems(problems)),
                         Dialogs::Icon::Error);
    }
}

void CMivoView::setButtonEnabled(int id, bool enabled) {
    if (QPushButton* b = commandButton(id)) {
        b->setEnabled(enabled);
    }
}

void CMivoView::showMessage(std::string_view text) {
    dialogs_.message(shownText(linktext::kCaption), shownText(text), Dialogs::Icon::Information);
}

void CMivoView::refreshMicPage() {
    // The restriction follows every refresh: a refresh enables what the types allow.
    ParameterPage* mic = page(MicPage);
    mic->PageRefresh();
    mic->EditRestriction();
}

void CMivoView::arm(int id, int ms) {
    QTimer*& timer = timers_[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        // The protocol's waits are exact; a coarse timer may fire 5 % early.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, id] { sequencer_.timerFired(id); });
    }
    timer->start(ms);
}

void CMivoView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setPen(QPen(kFrameGreen, 1));
    for (const int y : kHorizontalLines) {
        p.drawLine(0, y, kViewWidth, y);
    }
    for (const int x : kVerticalLines) {
        p.drawLine(x, kHorizontalLines[0], x, kHorizontalLines[2]);
    }
    p.setPen(QPen(kSeparatorYellow, 2));
    for (const int x : kCommandSeparators) {
        p.drawLine(x, kHorizontalLines[0], x, kHorizontalLines[1]);
    }
    for (const int x : kPageSeparators) {
        p.drawLine(x, kHorizontalLines[1], x, kHorizontalLines[2]);
    }
}

} // namespace mivo
