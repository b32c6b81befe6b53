/*
 * Lays out the console's main view at fixed pixel positions: a row of command buttons, a row of
 * page buttons, and four overlaid pages of which one is unhidden at a time. Button clicks go
 * straight to the session's slots; the session answers with signals, and the view then reloads
 * pages, marks or button states from the session's image and history. The `Page` values index the
 * page, button and mark arrays and the tables below alike, so their orders must agree. A page's
 * restriction is applied after its refresh.
 */
#include "app/CMivoView.h"

#include "app/EditHistory.h"
#include "edit/ImageDifference.h"
#include "model/DisplayTexts.h"
#include "pages/CEffectPage.h"
#include "pages/CMicPage.h"
#include "pages/CMusicPage.h"
#include "pages/COutputPage.h"
#include "pages/ChangeMarks.h"
#include "pages/CoreTexts.h"
#include "widgets/CHoverButton.h"

#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace mivo {
namespace {

// The id is the key in `commandButtons_` and the number `buttonChanged` reports. The caption stays
// untranslated here and goes through tr() when the button is built.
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
// Step less width leaves a gap of 6 pixels: the first button ends at 4 + 162 = 166, the second
// starts at 172, and the separator at 169 runs midway. A change to either number must move
// kCommandSeparators as well.
constexpr int kCommandStep = 168;
constexpr int kCommandTop = 10;
constexpr int kCommandWidth = 162;
// Serves both rows: 10 + 30 = 40 stays above the line at 45, and 50 + 30 = 80 above the line at
// 85.
constexpr int kRowHeight = 30;

struct PageButton {
    int id;
    const char* caption;
    // Given for each button instead of by a step, as the last one is narrower: 772 + 235 = 1007
    // stays inside the frame line at 1012.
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

// The mode button's tooltips: what each mode allows and how to leave it.
constexpr const char* kRestrictedTip = QT_TRANSLATE_NOOP(
    "mivo::CMivoView",
    "简易模式：只能调整增益和电平，滤波器类型、频率和Q值已锁定。按此按钮切换到全功能模式。");
constexpr const char* kFullFunctionTip = QT_TRANSLATE_NOOP(
    "mivo::CMivoView",
    "全功能模式：所有参数都可调整。按此按钮切换到简易模式，锁定滤波器类型、频率和Q值。");

// The field pages in the view's page order.
constexpr std::array<FieldPage, CMivoView::kPageCount> kFieldPages = {
    FieldPage::Effect, FieldPage::Mic, FieldPage::Music, FieldPage::Output};

} // namespace

// The order matters: the pages and marks must exist before the signals are connected, and
// RefreshAllPages() comes last because it goes through those arrays without null checks. The
// widgets have the view as parent, so Qt deletes them with it. The session is only referenced and
// must outlive the view.
CMivoView::CMivoView(ConsoleSession& session, QWidget* parent)
    : QWidget(parent), session_(session) {
    // The view takes the focus that the filtered edits hand back on Enter and Escape; Tab
    // passes it by, as there is nothing to operate on the view itself.
    setFocusPolicy(Qt::ClickFocus);
    // paintEvent() covers the whole rectangle itself, so Qt need not fill it first.
    setAutoFillBackground(false);

    createCommandButtons();
    createPageButtons();
    paintPageButtons(EffectPage);

    ConsoleState& console = session_.console();
    SerialPortInterface& port = session_.linkPort();
    pages_[EffectPage] = new CEffectPage(console, port, this);
    pages_[MicPage] = new CMicPage(console, port, this);
    pages_[MusicPage] = new CMusicPage(console, port, this);
    pages_[OutputPage] = new COutputPage(console, port, this);
    // The pages share one position. setVisible(true) clears the effect page's hidden flag even
    // while the window is not yet shown, and visiblePage() depends on that flag.
    for (ParameterPage* p : pages_) {
        p->move(kPageLeft, kPageTop);
        p->raise();
        p->setVisible(p == pages_[EffectPage]);
    }
    EditHistory& history = session_.history();
    for (ParameterPage* p : pages_) {
        p->setEditObserver([&history](const EditOutcome& edit) { history.recordEdit(edit); });
        // A drag opens a history group when it starts and closes it when it ends, so the edits
        // recorded in between belong together.
        p->setDragObserver(
            [&history](bool started) { started ? history.beginGroup() : history.endGroup(); });
    }
    for (std::size_t i = 0; i < pageButtons_.size(); ++i) {
        auto* mark = new ChangeMark(pageButtons_[i]);
        // Top right corner of the button, 3 pixels from either edge; it needs the width
        // createPageButtons() has set.
        mark->move(pageButtons_[i]->width() - ChangeMark::kSize - 3, 3);
        mark->hide();
        pageMarks_[i] = mark;
    }
    connect(&session_, &ConsoleSession::pagesChanged, this, &CMivoView::RefreshAllPages);
    connect(&session_, &ConsoleSession::micPageChanged, this, &CMivoView::refreshMicPage);
    connect(&session_, &ConsoleSession::referenceChanged, this, &CMivoView::refreshChangeMarks);
    connect(&session_, &ConsoleSession::buttonChanged, this, [this](int id, bool enabled) {
        if (QPushButton* b = commandButton(id)) {
            b->setEnabled(enabled);
        }
    });
    // window() is looked up when the signal arrives, not now: the view may be put into its frame
    // only after construction.
    connect(&session_, &ConsoleSession::closeRequested, this, [this] {
        // After the handler: the window goes once the sequencer is at rest.
        QTimer::singleShot(0, window(), &QWidget::close);
    });
    setUpKeyboard();
    RefreshAllPages();
}

CMivoView::~CMivoView() {
    // Nothing of the session reaches a view whose pages are going.
    disconnect(&session_, nullptr, this, nullptr);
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
    // `buttonChanged` tells of changes only, so the state at the start has to be asked for.
    for (const auto& [id, b] : commandButtons_) {
        b->setEnabled(session_.buttonEnabled(id));
    }

    ConsoleSession* s = &session_;
    connect(commandButton(button::kOpenPreset), &QPushButton::clicked, s,
            &ConsoleSession::OpenPreset);
    connect(commandButton(button::kSavePreset), &QPushButton::clicked, s,
            &ConsoleSession::SavePreset);
    connect(commandButton(button::kRead), &QPushButton::clicked, s, &ConsoleSession::ReadButton);
    connect(commandButton(button::kWrite), &QPushButton::clicked, s, &ConsoleSession::WriteButton);
    connect(commandButton(button::kMode), &QPushButton::clicked, s, &ConsoleSession::ModeButton);
    connect(commandButton(button::kDisconnect), &QPushButton::clicked, s,
            &ConsoleSession::DisconnectButton);
}

void CMivoView::createPageButtons() {
    for (std::size_t i = 0; i < kPageButtons.size(); ++i) {
        const PageButton& b = kPageButtons[i];
        auto* button = new CHoverButton(tr(b.caption), this);
        button->setObjectName(QString::number(b.id));
        button->setGeometry(b.left, kPageRowTop, b.width, kRowHeight);
        pageButtons_[i] = button;
        // The index is captured by value, as the loop variable is gone by the time of a click.
        connect(button, &QPushButton::clicked, this,
                [this, i] { SelectPage(static_cast<int>(i)); });
    }
}

// Null for an id without a button, which lets the `buttonChanged` handler pass over ids it does
// not know.
QPushButton* CMivoView::commandButton(int id) const {
    const auto it = commandButtons_.find(id);
    return it == commandButtons_.end() ? nullptr : it->second;
}

// Colours all the buttons on each call, so the one selected before loses its highlight without
// being remembered.
void CMivoView::paintPageButtons(int selected) {
    for (int i = 0; i < kPageCount; ++i) {
        CHoverButton* b = pageButtons_[static_cast<std::size_t>(i)];
        b->SetFaceColour(i == selected ? kSelectedFace : kUnselectedFace);
        b->SetTextColour(i == selected ? kSelectedText : kUnselectedText);
    }
}

// Asks isHidden() and not isVisible(), which would be false for every page until the window itself
// is shown. Gives -1 when no page is unhidden.
int CMivoView::visiblePage() const {
    for (int i = 0; i < kPageCount; ++i) {
        if (!pages_[static_cast<std::size_t>(i)]->isHidden()) {
            return i;
        }
    }
    return -1;
}

// An index outside 0 to 3 changes nothing. Choosing the page already on show only repaints the
// buttons; any other page is refilled and restricted while still hidden, so it appears with
// current values.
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

// Brings the whole view in line with the session's image. The restrictions wait until the
// refreshes are done; applied earlier, they would be undone by the controls a refresh enables.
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
    const int mode = session_.console().image[layout::kHdrFullFunction];
    // Any value but 0 or 1 leaves the caption and the tooltip as they were.
    if (mode == 0 || mode == 1) {
        commandButton(button::kMode)->setText(shownText(fullFunctionCaption(mode)));
        commandButton(button::kMode)->setToolTip(tr(mode == 0 ? kRestrictedTip : kFullFunctionTip));
    }
    for (ParameterPage* p : pages_) {
        p->EditRestriction();
    }
    refreshChangeMarks();
}

bool CMivoView::pageButtonMarked(int page) const {
    return !pageMarks_.at(static_cast<std::size_t>(page))->isHidden();
}

// Marks differences from the history's reference at two levels: the page marks its own controls,
// and its button shows a mark when any field of that page differs.
void CMivoView::refreshChangeMarks() {
    const ParameterImage& reference = session_.history().reference();
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        pages_[i]->updateChangeMarks(reference);
        pageMarks_[i]->setVisible(pageDiffers(kFieldPages[i], session_.console().image, reference));
    }
}

void CMivoView::refreshMicPage() {
    // The restriction follows every refresh: a refresh enables what the types allow.
    ParameterPage* mic = page(MicPage);
    mic->PageRefresh();
    mic->EditRestriction();
}

void CMivoView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setPen(QPen(kFrameGreen, 1));
    for (const int y : kHorizontalLines) {
        p.drawLine(0, y, kViewWidth, y);
    }
    // These run from y 5 to y 85 only, so they frame the two button rows and not the pages below.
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
