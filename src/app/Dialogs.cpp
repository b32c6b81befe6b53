/*
 * Puts the console's messages and questions on screen as modal Qt boxes and dialogs, and turns the
 * user's reply into a plain value the caller can branch on: a path, a choice, a yes or no, a
 * login. Each call waits in its own event loop and returns once its box is closed. Backing out
 * gives the answer that changes nothing: no path, Cancel, false or no login. The open and save
 * dialogs share one remembered folder, which moves only when a file has been chosen. Captions and
 * labels are kept as marked source texts and translated when a box is built.
 */
#include "app/Dialogs.h"

#include "app/LastFolder.h"
#include "pages/CoreTexts.h"
#include "presets/PresetFile.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace mivo {
namespace {
// Shared by the open and the save dialog, so that both offer the same kinds of file.
QString filter() {
    return shownText(preset::kDialogFilter);
}
} // namespace

namespace {
// Must stay equal to the context in the QT_TRANSLATE_NOOP marks below: Qt looks a text up by
// context and source together, and a mismatch would show the source text untranslated.
constexpr const char* kContext = "mivo::Dialogs";
// Unsaved changes.
constexpr const char* kUnsavedCaption = QT_TRANSLATE_NOOP("mivo::Dialogs", "未保存的修改");
constexpr const char* kUnsavedText =
    QT_TRANSLATE_NOOP("mivo::Dialogs", "控制台的设置有修改，尚未保存到配置文件，也未写入设备。");
constexpr const char* kWriteChoice = QT_TRANSLATE_NOOP("mivo::Dialogs", "写入设备(&W)");
// Write to device while not linked.
constexpr const char* kWriteCaption = QT_TRANSLATE_NOOP("mivo::Dialogs", "向设备写配置");
// Logging in to a venue server: %1 the server.
constexpr const char* kLoginCaption = QT_TRANSLATE_NOOP("mivo::Dialogs", "登录场所服务器");
constexpr const char* kLoginText = QT_TRANSLATE_NOOP("mivo::Dialogs", "登录到 %1 以连接其房间：");
// The letter after the ampersand is the shortcut: the form layout ties the label to its field, so
// Alt+U moves the focus there.
constexpr const char* kUserLabel = QT_TRANSLATE_NOOP("mivo::Dialogs", "用户(&U)：");
constexpr const char* kPasswordLabel = QT_TRANSLATE_NOOP("mivo::Dialogs", "密码(&P)：");

// Looks the text up at each call, not at start-up, so a translator installed later still takes
// effect.
QString translated(const char* text) {
    return QCoreApplication::translate(kContext, text);
}

// Without a parent the box keeps no modality of its own, and exec() then makes it block the whole
// application instead of one window.
void showBox(QWidget* parent, const QString& caption, const QString& text, Dialogs::Icon icon,
             const QString& informative) {
    const QMessageBox::Icon shown = icon == Dialogs::Icon::Error     ? QMessageBox::Critical
                                    : icon == Dialogs::Icon::Warning ? QMessageBox::Warning
                                                                     : QMessageBox::Information;
    QMessageBox box(shown, caption, text, QMessageBox::Ok, parent);
    // An empty text adds no second paragraph, so callers without an explanation need no case of
    // their own.
    box.setInformativeText(informative);
    if (parent != nullptr) {
        // Blocks its own window only, as an owned message box does; Qt centres it on that.
        box.setWindowModality(Qt::WindowModal);
    }
    box.exec();
}
} // namespace

void QtDialogs::message(const QString& caption, const QString& text, Icon icon,
                        const QString& informative) {
    showBox(parent_, caption, text, icon, informative);
}

void QtDialogs::detachedMessage(const QString& caption, const QString& text, Icon icon,
                                const QString& informative) {
    showBox(nullptr, caption, text, icon, informative);
}

std::optional<QString> QtDialogs::openPresetPath() {
    const QString path = QFileDialog::getOpenFileName(parent_, QString(), lastFolder(), filter());
    // Cancelling gives an empty path. Leaving here keeps the remembered folder as it was.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    rememberFolderOf(path);
    return path;
}

std::optional<QString> QtDialogs::savePresetPath() {
    QFileDialog dialog(parent_, QString(), lastFolder(), filter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt wants the suffix without its dot, so the first character is dropped: ".abc" is passed as
    // "abc" with length 3. The length goes along because a string view need not end in a null. The
    // suffix is added only to a name typed without one.
    dialog.setDefaultSuffix(
        QString::fromUtf8(preset::kExtension.substr(1).data(), int(preset::kExtension.size() - 1)));
    // QFileDialog asks before an existing file is replaced.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    rememberFolderOf(dialog.selectedFiles().front());
    return dialog.selectedFiles().front();
}

Dialogs::Unsaved QtDialogs::askUnsaved(bool linked) {
    QMessageBox box(QMessageBox::Warning, translated(kUnsavedCaption), translated(kUnsavedText),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
    // Stays null when not linked, which the test after exec() relies on.
    QPushButton* write =
        linked ? box.addButton(translated(kWriteChoice), QMessageBox::AcceptRole) : nullptr;
    // Enter pressed without thought then keeps the changes and stops the action that asked.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // The added button is no standard button: standardButton() would give NoButton for it and the
    // switch would end in Cancel. It is therefore compared by pointer first.
    if (write != nullptr && box.clickedButton() == write) {
        return Unsaved::Write;
    }
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Save:
        return Unsaved::Save;
    case QMessageBox::Discard:
        return Unsaved::Discard;
    // Escape and the window's close button end here too, as Cancel.
    default:
        return Unsaved::Cancel;
    }
}

bool QtDialogs::confirmWrite(const QString& question) {
    QMessageBox box(QMessageBox::Question, translated(kWriteCaption), question,
                    QMessageBox::Yes | QMessageBox::No, parent_);
    box.setDefaultButton(QMessageBox::No);
    // Escape or closing the box counts as No, so only a click on Yes or its key lets the write go
    // on.
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::confirm(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent_);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// The dialog lives on the stack and owns the widgets made here, so they go with it on return and
// the texts must be copied out before that. Empty fields are not refused: Ok returns them as empty
// strings.
std::optional<LoginAnswer> QtDialogs::askLogin(const QString& server) {
    QDialog dialog(parent_);
    dialog.setWindowTitle(translated(kLoginCaption));
    auto* layout = new QFormLayout(&dialog);
    layout->addRow(new QLabel(translated(kLoginText).arg(server), &dialog));
    auto* user = new QLineEdit(&dialog);
    auto* password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    layout->addRow(translated(kUserLabel), user);
    layout->addRow(translated(kPasswordLabel), password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Copied before the field is cleared. Clearing empties the field only, and the answer keeps
    // its own text.
    LoginAnswer answer{user->text(), password->text()};
    password->clear();
    return answer;
}

} // namespace mivo
