#include "app/Dialogs.h"

#include "pages/CoreTexts.h"
#include "presets/PresetFile.h"

#include <QFileDialog>
#include <QMessageBox>

namespace mivo {
namespace {
QString filter() {
    return shownText(preset::kDialogFilter);
}
} // namespace

namespace {
void showBox(QWidget* parent, const QString& caption, const QString& text, Dialogs::Icon icon) {
    QMessageBox box(icon == Dialogs::Icon::Error ? QMessageBox::Critical : QMessageBox::Information,
                    caption, text, QMessageBox::Ok, parent);
    if (parent != nullptr) {
        // Blocks its own window only, as an owned message box does; Qt centres it on that.
        box.setWindowModality(Qt::WindowModal);
    }
    box.exec();
}
} // namespace

void QtDialogs::message(const QString& caption, const QString& text, Icon icon) {
    showBox(parent_, caption, text, icon);
}

void QtDialogs::detachedMessage(const QString& caption, const QString& text, Icon icon) {
    showBox(nullptr, caption, text, icon);
}

std::optional<QString> QtDialogs::openPresetPath() {
    const QString path = QFileDialog::getOpenFileName(parent_, QString(), QString(), filter());
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

std::optional<QString> QtDialogs::savePresetPath() {
    QFileDialog dialog(parent_, QString(), QString(), filter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(
        QString::fromUtf8(preset::kExtension.substr(1).data(), int(preset::kExtension.size() - 1)));
    // QFileDialog asks before an existing file is replaced.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

} // namespace mivo
