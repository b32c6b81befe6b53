/*
 * Builds the menu bar once and keeps its items in step with the session. Items call the session,
 * the undo stack or the tuning actions directly, while history, ports, venue and compare go out as
 * signals for others to handle. sync() finds the items again by object name and sets what is
 * enabled whenever the undo index or the editor state changes. The recent presets live in the
 * settings, and their submenu is rebuilt from there when one is added.
 */
#include "app/MainMenus.h"

#include "app/CMivoView.h"
#include "app/EditHistory.h"
#include "app/TuningActions.h"
#include "link/LinkSequencer.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QUndoStack>

namespace mivo {
namespace {

// Settings key of the recent list; under another name the lists users already have would no longer
// be found.
constexpr const char* kRecentKey = "recentPresets";

// Menu titles and items, each with its mnemonic.
constexpr const char* kFileMenu = QT_TRANSLATE_NOOP("mivo::MainMenus", "文件(&F)");
constexpr const char* kEditMenu = QT_TRANSLATE_NOOP("mivo::MainMenus", "编辑(&E)");
constexpr const char* kDeviceMenu = QT_TRANSLATE_NOOP("mivo::MainMenus", "设备(&D)");
constexpr const char* kViewMenu = QT_TRANSLATE_NOOP("mivo::MainMenus", "视图(&V)");
constexpr const char* kHelpMenu = QT_TRANSLATE_NOOP("mivo::MainMenus", "帮助(&H)");
constexpr const char* kOpenItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "打开配置文件(&O)…");
constexpr const char* kSaveItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "保存配置文件(&S)");
constexpr const char* kSaveAsItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "配置文件另存为(&A)…");
constexpr const char* kRecentItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "最近的配置文件(&R)");
constexpr const char* kNoRecent = QT_TRANSLATE_NOOP("mivo::MainMenus", "(无)");
constexpr const char* kQuitItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "退出(&Q)");
constexpr const char* kUndoItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "撤销(&U)");
constexpr const char* kRedoItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "重做(&R)");
// %1 the step, as the undo history names it.
constexpr const char* kUndoNamed = QT_TRANSLATE_NOOP("mivo::MainMenus", "撤销 %1(&U)");
constexpr const char* kRedoNamed = QT_TRANSLATE_NOOP("mivo::MainMenus", "重做 %1(&R)");
constexpr const char* kReadItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "从设备读取(&R)");
constexpr const char* kWriteItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "向设备写配置(&W)");
constexpr const char* kDisconnectItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "断开联接(&D)");
constexpr const char* kHistoryItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "历史记录(&H)…");
constexpr const char* kPortsItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "端口(&P)…");
constexpr const char* kVenueItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "场所(&V)…");
constexpr const char* kCompareItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "比较(&C)…");
constexpr const char* kImportEqItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "导入均衡(&I)…");
constexpr const char* kExportEqItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "导出均衡(&X)");
constexpr const char* kMeasurementItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "测量曲线(&M)…");
constexpr const char* kClearMeasurementItem =
    QT_TRANSLATE_NOOP("mivo::MainMenus", "清除测量曲线(&L)");
constexpr const char* kAboutItem = QT_TRANSLATE_NOOP("mivo::MainMenus", "关于(&A)");
constexpr const char* kAboutCaption = QT_TRANSLATE_NOOP("mivo::MainMenus", "关于 Mivo 控制台");
// %1 the console's version, %2 Qt's.
constexpr const char* kAboutText = QT_TRANSLATE_NOOP(
    "mivo::MainMenus", "<p><b>Mivo 控制台</b> %1</p><p>卡拉OK数字音频处理器的电脑控制台。</p>"
                       "<p>基于 Qt %2。</p><p>MIT 许可证发布。</p>");

} // namespace

// The order matters: addEqualiserItems() creates tuning_, which addMeasurementItems() connects to,
// and sync() comes last because it dereferences the actions it looks up by name.
MainMenus::MainMenus(QMainWindow& window, CMivoView& view)
    : QObject(&window), window_(window), view_(view), session_(view.session()) {
    QMenuBar* bar = window.menuBar();
    ConsoleSession& session = session_;

    QMenu* file = bar->addMenu(tr(kFileMenu));
    QAction* open = add(file, "actionOpenPreset", kOpenItem);
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, &session, &ConsoleSession::OpenPreset);
    QAction* save = add(file, "actionSavePreset", kSaveItem);
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, &session, [&session] { session.saveToOpenPreset(); });
    QAction* saveAs = add(file, "actionSavePresetAs", kSaveAsItem);
    // Windows has no standard key for it.
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(saveAs, &QAction::triggered, &session, [&session] { session.SavePreset(); });
    recentMenu_ = file->addMenu(tr(kRecentItem));
    recentMenu_->setObjectName("menuRecentPresets");
    file->addSeparator();
    addEqualiserItems(file);
    file->addSeparator();
    QAction* quit = add(file, "actionQuit", kQuitItem);
    quit->setShortcut(QKeySequence::Quit);
    // Set outright, since Qt otherwise guesses the role from the item's text; on macOS the role
    // moves the item into the application menu.
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, &window, &QMainWindow::close);

    QMenu* edit = bar->addMenu(tr(kEditMenu));
    QUndoStack& stack = session.history().stack();
    QAction* undo = add(edit, "actionUndo", kUndoItem);
    undo->setShortcut(QKeySequence::Undo);
    connect(undo, &QAction::triggered, &stack, &QUndoStack::undo);
    QAction* redo = add(edit, "actionRedo", kRedoItem);
    // Ctrl+Y as well, where the platform's redo key is another: what Windows users reach for.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y))) {
        redoKeys.append(QKeySequence(Qt::CTRL | Qt::Key_Y));
    }
    redo->setShortcuts(redoKeys);
    connect(redo, &QAction::triggered, &stack, &QUndoStack::redo);

    QMenu* device = bar->addMenu(tr(kDeviceMenu));
    connect(add(device, "actionRead", kReadItem), &QAction::triggered, &session,
            &ConsoleSession::ReadButton);
    connect(add(device, "actionWrite", kWriteItem), &QAction::triggered, &session,
            &ConsoleSession::WriteButton);
    connect(add(device, "actionDisconnect", kDisconnectItem), &QAction::triggered, &session,
            &ConsoleSession::DisconnectButton);
    device->addSeparator();
    connect(add(device, "actionHistory", kHistoryItem), &QAction::triggered, this,
            &MainMenus::historyRequested);
    device->addSeparator();
    connect(add(device, "actionPorts", kPortsItem), &QAction::triggered, this,
            &MainMenus::portsRequested);
    connect(add(device, "actionVenue", kVenueItem), &QAction::triggered, this,
            &MainMenus::venueRequested);

    QMenu* viewMenu = bar->addMenu(tr(kViewMenu));
    viewMenu_ = viewMenu;
    connect(add(viewMenu, "actionCompare", kCompareItem), &QAction::triggered, this,
            &MainMenus::compareRequested);
    addMeasurementItems(viewMenu);

    QMenu* help = bar->addMenu(tr(kHelpMenu));
    QAction* about = add(help, "actionAbout", kAboutItem);
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, &MainMenus::about);

    // indexChanged comes after a push, an undo and a redo, so the step named in the Undo and Redo
    // items stays current.
    connect(&stack, &QUndoStack::indexChanged, this, &MainMenus::sync);
    connect(&session, &ConsoleSession::editorStateChanged, this, &MainMenus::sync);
    fillRecent();
    sync();
}

// Defined here because the header only forward-declares QtTuningDialogs, and unique_ptr needs the
// full type to delete it.
MainMenus::~MainMenus() = default;

void MainMenus::addEqualiserItems(QMenu* file) {
    tuningDialogs_ = std::make_unique<QtTuningDialogs>(&window_);
    tuning_ = new TuningActions(view_, *tuningDialogs_, this);
    connect(add(file, "actionImportEq", kImportEqItem), &QAction::triggered, tuning_,
            &TuningActions::importEqualiser);
    QMenu* exportMenu = file->addMenu(tr(kExportEqItem));
    exportMenu->setObjectName("menuExportEq");
    // Section names are shown untranslated and also end the object name, so "actionExportEq:" plus
    // the name finds the item in either language.
    for (const tuning::EqSection& section : tuning::eqSections()) {
        const QString name =
            QString::fromUtf8(section.name.data(), static_cast<qsizetype>(section.name.size()));
        QAction* a = exportMenu->addAction(name + QStringLiteral("…"));
        a->setObjectName(QStringLiteral("actionExportEq:") + name);
        // The lambda holds a reference to the section, so the elements of eqSections() must
        // outlive the menu.
        connect(a, &QAction::triggered, tuning_,
                [this, &section] { tuning_->exportEqualiser(section); });
    }
}

void MainMenus::addMeasurementItems(QMenu* viewMenu) {
    connect(add(viewMenu, "actionMeasurement", kMeasurementItem), &QAction::triggered, tuning_,
            &TuningActions::loadMeasurement);
    QAction* clear = add(viewMenu, "actionClearMeasurement", kClearMeasurementItem);
    connect(clear, &QAction::triggered, tuning_, &TuningActions::clearMeasurement);
    // Each page keeps its own measurement: the item follows the page shown when the menu opens.
    connect(viewMenu, &QMenu::aboutToShow, this,
            [this, clear] { clear->setEnabled(tuning_->shownPageHasMeasurement()); });
}

// The name is what action() searches for, so it must be unique below the window. The text is
// translated once, here, so the language has to be installed before the menus are built.
QAction* MainMenus::add(QMenu* menu, const char* name, const char* text) {
    QAction* a = menu->addAction(tr(text));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// QMenu does not take ownership of an action added this way; the caller keeps it alive.
void MainMenus::addViewItem(QAction* item) {
    viewMenu_->addAction(item);
}

// Searches the whole tree below the window. An unknown name gives null, and sync() uses the result
// unchecked, so a renamed item must be renamed there too.
QAction* MainMenus::action(const char* objectName) const {
    return window_.findChild<QAction*>(QString::fromLatin1(objectName));
}

// Opening, undo, redo, read, compare and import also need an idle session, while save, write and
// disconnect follow commandAvailable() alone, even when the session is busy.
void MainMenus::sync() {
    const auto buttonWorks = [this](int id) { return session_.commandAvailable(id); };
    const bool idle = !session_.busy();
    const QUndoStack& stack = session_.history().stack();
    action("actionOpenPreset")->setEnabled(buttonWorks(button::kOpenPreset) && idle);
    action("actionSavePreset")->setEnabled(buttonWorks(button::kSavePreset));
    action("actionSavePresetAs")->setEnabled(buttonWorks(button::kSavePreset));
    recentMenu_->setEnabled(buttonWorks(button::kOpenPreset) && idle);
    action("actionUndo")->setEnabled(stack.canUndo() && idle);
    action("actionRedo")->setEnabled(stack.canRedo() && idle);
    // With a step to undo, its name fills the text: a step called "Gain" gives "撤销 Gain(&U)" in
    // Chinese. Otherwise the plain item text returns.
    action("actionUndo")
        ->setText(stack.canUndo() ? tr(kUndoNamed).arg(stack.undoText()) : tr(kUndoItem));
    action("actionRedo")
        ->setText(stack.canRedo() ? tr(kRedoNamed).arg(stack.redoText()) : tr(kRedoItem));
    action("actionRead")->setEnabled(buttonWorks(button::kRead) && idle);
    action("actionWrite")->setEnabled(buttonWorks(button::kWrite));
    action("actionDisconnect")->setEnabled(buttonWorks(button::kDisconnect));
    action("actionCompare")->setEnabled(idle);
    action("actionImportEq")->setEnabled(idle);
    // Calling an empty std::function throws, so it is tested first: the item stays disabled until
    // setHistoryAvailable() supplies the check.
    action("actionHistory")->setEnabled(historyAvailable_ && historyAvailable_());
}

// An absent key gives an empty list. QSettings() finds its storage by the application's
// organisation and name, which must be set before.
QStringList MainMenus::recent() const {
    return QSettings().value(kRecentKey).toStringList();
}

// Stores the absolute path, so a file given relatively and absolutely counts once. Removing it
// before prepending moves a known file to the top without lengthening the list; a ninth file
// pushes the last one out. An empty path changes nothing.
void MainMenus::addRecent(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    QStringList list = recent();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    list.removeAll(absolute);
    list.prepend(absolute);
    while (list.size() > kMaxRecent) {
        list.removeLast();
    }
    QSettings().setValue(kRecentKey, list);
    fillRecent();
}

void MainMenus::fillRecent() {
    // clear() deletes the actions this menu owns, so no pointer to a recent item may be kept
    // across a refill.
    recentMenu_->clear();
    const QStringList list = recent();
    if (list.isEmpty()) {
        recentMenu_->addAction(tr(kNoRecent))->setEnabled(false);
        return;
    }
    // The number is the mnemonic: the first entry reads "&1" and the file's name. With kMaxRecent
    // at 8 it stays one digit; a tenth entry would share the key 1 with the first.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString path = list[i];
        QAction* a = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
            QDir::toNativeSeparators(QFileInfo(path).fileName())));
        a->setToolTip(QDir::toNativeSeparators(path));
        // The path is captured by value: the list is gone when the item is chosen, and the item's
        // text holds the bare file name.
        connect(a, &QAction::triggered, &session_, [this, path] { session_.openPresetFile(path); });
    }
}

// MIVO_VERSION must be a string literal for QStringLiteral. qVersion() names the Qt library
// running, which can be newer than the one built against.
void MainMenus::about() {
    QMessageBox::about(
        &window_, tr(kAboutCaption),
        tr(kAboutText).arg(QStringLiteral(MIVO_VERSION), QString::fromLatin1(qVersion())));
}

} // namespace mivo
